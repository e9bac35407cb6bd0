#include "speaker/align/waveform_alignment.h"

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "runtime/records/speaker.h"
#include "speaker/align/alignment.h"
#include "speaker/align/force_search.h"
#include "speaker/subjects/refusal.h"
#include "speaker/subjects/row_arrays.h"

namespace zyn {
namespace {

constexpr float kEndDelayFrames = 254;

bool isComplete(const WaveformAligner& aligner) {
    if (!aligner.config) return refuse("Error: getFeatsFromWaveform() called with NULL featObC\n");
    if (!aligner.net) return refuse("Error: getFeatsFromWaveform() called with NULL nnc\n");
    if (!aligner.pattern) return refuse("Error: called getFeatsFromWaveform with NULL search object\n");

    const bool spots = aligner.searchType == ZYN_ALIGN_SPOTTING;
    if (!spots && aligner.searchType != ZYN_ALIGN_STANDARD) {
        return refuse("Error: searchType should be %d (phrasespot) or %d (standard)\n", ZYN_ALIGN_SPOTTING,
                      ZYN_ALIGN_STANDARD);
    }
    const uint16_t flags = aligner.pattern->search().flags;
    if (spots == ((flags & kSearchHasSpotParams) != 0)) return true;
    return refuse(spots ? "Error: specified 'phrasespot' search, but search flag = %d\n"
                        : "Error: specified 'standard' search, but search flag = %d\n",
                  flags);
}

// The phrase is known to be there, so no threshold is held against it and no path is dropped.
HeapPtr<FastSearch> openDecoderLike(const FastSearch& pattern) {
    const auto endDelayMs = static_cast<uint16_t>(truncateToInt(kEndDelayFrames * pattern.search().frameMs));
    HeapPtr<FastSearch> decoder = initFastSearch(pattern.search(), pattern.namesList(),
                                                 {.levelFlags = kAlignmentLevels, .endDelayMs = endDelayMs});
    if (!decoder) return refuse("Error in initFastSearch()\n");
    decoder->tuning() = pattern.tuning();
    disablePruning(*decoder);
    std::ranges::fill(decoder->startScores(), 0);
    return decoder;
}

AlignOptions optionsFor(const zynSearch* fillers) {
    if (!fillers) return {.ignoreDurations = true};
    return {.garbage = fillers->garbage, .any = fillers->any, .nota = fillers->nota, .ignoreDurations = true};
}

void cutToPhrase(AlignedWaveform& aligned, float frameMs) {
    Alignment& alignment = aligned.alignment;
    if (alignment.phones.empty() || alignment.states.empty()) return;
    const uint16_t first = alignment.states.segments.front().begin;
    aligned.frames = gatherRows(aligned.frames.rows().first(alignment.states.segments.back().end).from(first));

    for (wordGraph* level : {&alignment.words, &alignment.phones, &alignment.states}) level->rebaseFrameTimes(first);
    aligned.startMs = static_cast<uint32_t>(truncateToInt(first * frameMs));
}

bool align(const WaveformAligner& aligner, std::span<const int16_t> samples, AlignedWaveform& aligned) {
    if (!hasOneModel(aligner.pattern->search())) return false;
    const HeapPtr<FastSearch> decoder = openDecoderLike(*aligner.pattern);
    if (!decoder) return false;
    const HeapPtr<cnnEval> net = cnnInit(*aligner.net);
    if (!net) return refuse("Error in cnnInt(%p)\n", static_cast<const void*>(aligner.net));
    const HeapPtr<MfccState> frontEnd = requireFrontEnd(aligner.config);
    if (!frontEnd) return refuse("Error in getFeats()\n");
    if (aligner.searchType != ZYN_ALIGN_SPOTTING) return true;

    FrameBlock frames = featuresOf(*frontEnd, samples).rows;
    if (auto alignment = alignFrames(*decoder, *net, frames.rows(), optionsFor(aligner.fillers))) {
        aligned.frames = std::move(frames);
        aligned.alignment = std::move(*alignment);
        cutToPhrase(aligned, decoder->search().frameMs);
    }
    return true;
}

}  // namespace

AlignedWaveform alignWaveform(const WaveformAligner& aligner, const int16_t* samples, size_t sampleCount) {
    AlignedWaveform aligned;
    if (!isComplete(aligner)) return aligned;
    if (!samples) {
        logInfo("Error: getFeatsFromWaveform() called with NULL wav\n");
    } else if (sampleCount == 0) {
        logInfo("Warning: getFeatsFromWaveform() called with zero-length wav\n");
        aligned.result = ZYN_ALIGN_EMPTY_RECORDING;
    } else if (align(aligner, {samples, sampleCount}, aligned)) {
        aligned.result = ZYN_ALIGN_DONE;
    }
    return aligned;
}

bool hasOneModel(const searchfC16& search) {
    if (search.numModels == 1) return true;
    return refuse("Error: number of acoustic models, %d, not equal to 1\n", search.numModels);
}

HeapPtr<MfccState> requireFrontEnd(const MfccConfig* config) {
    HeapPtr<MfccState> frontEnd = imfccddInit(config);
    if (!frontEnd) logInfo("Error in imfccddInit(%p)\n", static_cast<const void*>(config));
    return frontEnd;
}

MfccFeatures featuresOf(MfccState& frontEnd, std::span<const int16_t> samples) {
    return *imfccddGetFeats(&frontEnd, nullptr, false, samples);
}

void handOut(Alignment alignment, wordGraph** words, wordGraph** phones, wordGraph** states) {
    const auto give = [](wordGraph& level, wordGraph** place) {
        if (place) *place = level.empty() ? nullptr : makeHeap<wordGraph>(std::move(level)).release();
    };
    give(alignment.words, words);
    give(alignment.phones, phones);
    give(alignment.states, states);
}

void copyAlignment(const wordGraph& alignment, segCache& copy) {
    clearRecord(copy);
    copy.numAlignSegs = saturate32(alignment.segments.size());
    allocateArrays(copy);
    for (size_t i = 0; i < alignment.segments.size(); ++i) {
        copy.alignBegin[i] = wrap16(alignment.segments[i].begin);
        copy.alignEnd[i] = wrap16(alignment.segments[i].end);
        copy.alignLabel[i] = wrap16(alignment.segments[i].labelId);
    }
}

}  // namespace zyn
