// The public calls of zyn/noise.h.
#include "runtime/records/record.h"
#include "speaker/noise/convolution.h"
#include "speaker/noise/mixing.h"

using namespace zyn;

namespace {

constexpr int kMaxLog2Size = 27;  // more doubles do not fit a block of the heap

// Null means failure, so an empty signal gets a block too.
int16_t* handOut(std::span<const int16_t> signal) {
    return signal.empty() ? newArray<int16_t>(1) : newArrayFrom(signal);
}

}  // namespace

int16_t* addNoiseAtSNR(const int16_t* samples, uint32_t sampleCount, const int16_t* noise, uint32_t noiseCount,
                       float targetDb, uint16_t sampleRate, float startMs, float endMs, float* snrBeforeDb,
                       float* snrAfterDb) {
    const NoisyRecording noisy =
        addNoiseAtSNR(spanOf(samples, sampleCount), noise ? std::optional(spanOf(noise, noiseCount)) : std::nullopt,
                      {targetDb, sampleRate, startMs, endMs});
    if (snrBeforeDb) *snrBeforeDb = noisy.snrBeforeDb;
    if (snrAfterDb) *snrAfterDb = noisy.snrAfterDb;
    return newArrayFrom(noisy.samples);
}

int16_t* waveMixNoise(const int16_t* samples, uint32_t sampleCount, uint16_t sampleRate, const int16_t* noise,
                      float snrDb, const uint32_t* spans, uint16_t spanValueCount, const int16_t* response,
                      uint16_t responseLength) {
    const waveFilter* filter = weightingFilterFor(sampleRate);
    // An unsupported sample rate matters only if there is noise to weigh; a room response alone
    // works at any rate.
    if (!samples || (noise && !filter)) return nullptr;
    HeapVector<int16_t> signal(samples, samples + sampleCount);
    // The room comes first, so the noise is not convolved and its level is set against the signal
    // as heard in the room. The length stays the same, so the noise must still have sampleCount
    // samples.
    if (response && responseLength > 0) signal = convolve(signal, {response, responseLength});
    if (noise) mixOverSpans(signal, {noise, sampleCount}, snrDb, spanOf(spans, spanValueCount), *filter);
    return handOut(signal);
}

int16_t* waveWeightingFilter(const int16_t* samples, uint32_t sampleCount, uint16_t sampleRate) {
    const waveFilter* filter = weightingFilterFor(sampleRate);
    // Null stands for missing samples or an unsupported rate.
    return samples && filter ? handOut(waveWeightingFilter({samples, sampleCount}, *filter)) : nullptr;
}

uint32_t weightedEnergy(const int16_t* samples, uint32_t sampleCount, const waveFilter* filter) {
    return filter ? weightedEnergy(spanOf(samples, sampleCount), *filter) : 0;
}

void fftComplex(int direction, int log2Size, double* real, double* imaginary) {
    // Checked before the shift below. A refused call leaves both arrays as they were and reports
    // nothing.
    if (!real || !imaginary || log2Size <= 0 || log2Size > kMaxLog2Size) return;
    const size_t size = size_t{1} << log2Size;
    // Each direction other than ZYN_FFT_FORWARD counts as inverse. Both arrays must hold the full
    // size, such as 1024 values for a log2Size of 10.
    fftComplex(direction == ZYN_FFT_FORWARD ? FftDirection::kForward : FftDirection::kInverse, {real, size},
               {imaginary, size});
}
