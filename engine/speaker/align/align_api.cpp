// The public calls of zyn/enrollment.h for features and alignments.
#include "speaker/align/force_search.h"
#include "speaker/align/waveform_alignment.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/refusal.h"
#include "speaker/subjects/row_arrays.h"

using namespace zyn;

namespace {

void handOutFrames(FrameBlock block, int16_t*** frames, uint32_t* frameCount, uint16_t* dimension) {
    if (frames) *frames = newRowArray(block.rows());
    if (frameCount) *frameCount = block.count();
    if (dimension) *dimension = static_cast<uint16_t>(block.width());
}

}  // namespace

int getFeats(featOb* frontEnd, const featObC* config, const int16_t* samples, uint32_t sampleCount, int16_t*** frames,
             uint32_t* frameCount, uint16_t* dimension) {
    const HeapPtr<MfccState> temporary = frontEnd ? nullptr : requireFrontEnd(config);
    return getFeatsFromSamples(frontEnd ? frontEnd : temporary.get(), samples, sampleCount, frames, frameCount,
                               dimension, nullptr);
}

int getFeatsFromSamples(featOb* frontEnd, const int16_t* samples, uint32_t sampleCount, int16_t*** frames,
                        uint32_t* frameCount, uint16_t* dimension, int16_t** levels) {
    if (!frontEnd) return 0;
    MfccFeatures features = featuresOf(*frontEnd, spanOf(samples, sampleCount));
    handOutFrames(std::move(features.rows), frames, frameCount, dimension);
    if (levels) *levels = newArrayFrom(features.energies);
    return 1;
}

int createForceSearch(const char* word, const char* pronunciation, float framePeriodMs, float shortpen, float longpen,
                      const descript3* names, int garbage, int durationWeight, searchfC16** search, searchfV6** decoder,
                      int16_t stateSkips) {
    if (decoder) destroySearchState(std::exchange(*decoder, nullptr));
    if (search) destroySearch(std::exchange(*search, nullptr));
    if (!word || !pronunciation || !names || !search || !decoder) {
        return refuse("Error: createForceSearch() called with a NULL argument\n");
    }
    if (!checkNames(*names)) return 0;

    const ForceRecipe recipe = {names, framePeriodMs, shortpen, longpen, garbage, durationWeight, stateSkips != 0};
    Owned<searchfC16> compiled = compileForceSearch(word, pronunciation, recipe);
    if (compiled) *decoder = makeForceDecoder(*compiled, recipe).release();
    if (*decoder) *search = compiled.release();
    return *decoder != nullptr;
}

int getFeatsFromWaveform(const featObC* config, const zynSearch* fillers, const cnnC* net, const searchfV6* decoder,
                         uint16_t searchType, const int16_t* samples, uint32_t sampleCount, int16_t*** frames,
                         uint32_t* frameCount, uint16_t* dimension, wordGraph** words, wordGraph** phones,
                         wordGraph** states, uint32_t* startMs) {
    AlignedWaveform aligned = alignWaveform({config, fillers, net, decoder, searchType}, samples, sampleCount);
    handOutFrames(std::move(aligned.frames), frames, frameCount, dimension);
    handOut(std::move(aligned.alignment), words, phones, states);
    if (startMs) *startMs = aligned.startMs;
    return aligned.result;
}

int copyAlignment(const wordGraph* alignment, segCache* copy) {
    if (!alignment || alignment->empty() || !copy) return 0;
    copyAlignment(*alignment, *copy);
    return 1;
}
