/*
 * Converts a buffer of samples to the model's rate, into a new array for the caller, and keeps the
 * converter in the recogniser so that the next call continues the same stream.
 */
#include "recog/recognizer/recognizer.h"
#include "runtime/base/fixed_point.h"
#include "runtime/objects/session.h"
#include "tools/resample/sample_converter.h"
#include "zyn/audio.h"

using namespace zyn;

int zynRecogSampleConvert(zynSession_t* session, zynRecog* recog, uint32_t inputRate, const int16_t* samples,
                          uint32_t sampleCount, int16_t** output, uint32_t* outputCount) {
    if (!recog) return 0;

    // The recogniser gets its converter back only on success.
    HeapPtr<SampleConvertState> converter(static_cast<SampleConvertState*>(recog->converter.release()));
    if (!session || inputRate == 0 || !output || !outputCount) return 0;
    // A flush, with a count of 0, needs a non-null pointer too.
    if (!samples) return fail(session, "zynRecogSampleConvert failed: invalid input buffer");
    if (!converter || converter->inRate() != inputRate) {
        converter = SampleConvertState::create(inputRate, recog->model.sampleRate);
        if (!converter) return 0;
    }

    *outputCount = saturate<uint32_t>(converter->pending(sampleCount));
    *output = newArray<int16_t>(*outputCount);
    // The count had to be taken before this call, which moves the history on.
    converter->convert({samples, sampleCount}, {*output, *outputCount});
    recog->converter = std::move(converter);
    return 1;
}
