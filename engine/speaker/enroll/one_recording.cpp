// Storing one more recording of a phrase for which there already is a search.
#include "runtime/base/fixed_point.h"
#include "speaker/align/waveform_alignment.h"
#include "speaker/enroll/storing.h"
#include "speaker/noise/mixing.h"
#include "speaker/subjects/refusal.h"

namespace zyn {
namespace {

// An alignment that is done but has no states counts as not found, since the callers take the
// first and last state without a test.
AlignedWaveform alignToStates(const WaveformAligner& aligner, const int16_t* samples, size_t sampleCount) {
    AlignedWaveform aligned = alignWaveform(aligner, samples, sampleCount);
    if (aligned.result == ZYN_ALIGN_DONE && aligned.alignment.states.empty()) aligned.result = ZYN_ALIGN_NOT_FOUND;
    return aligned;
}

// Frames count from startMs, not from the first sample: frame 20 of 10 ms with a start of 300 ms
// is at 500 ms.
float msAt(uint16_t frame, const AlignedWaveform& aligned, const WaveformAligner& aligner) {
    return frame * aligner.pattern->search().frameMs + static_cast<float>(aligned.startMs);
}

// The first alignment only tells where the speech is that the noise is measured against.
AlignedWaveform alignWithNoise(const WaveformAligner& aligner, const int16_t* samples, size_t sampleCount,
                               float snrDb) {
    AlignedWaveform clean = alignToStates(aligner, samples, sampleCount);
    // An snrDb of ZYN_NO_ENROLL_NOISE or more asks for no noise, and the first alignment is then
    // the answer, as it also is when it failed.
    if (clean.result != ZYN_ALIGN_DONE || snrDb >= float{ZYN_NO_ENROLL_NOISE}) return clean;
    const HeapVector<Segment>& states = clean.alignment.states.segments;
    const HeapVector<int16_t> noisy = withEnrollmentNoise(
        {samples, sampleCount}, {snrDb, aligner.config->sampleRate, msAt(states.front().begin, clean, aligner),
                                 msAt(states.back().end, clean, aligner)});
    // Aligned afresh, so that the stored frames and their states both come from the noisy samples.
    // This can fail where the clean alignment succeeded, and its result is then the one returned.
    return alignToStates(aligner, noisy.data(), noisy.size());
}

// Without the pauses and the fillers.
int16_t speechScoreOf(const wordGraph& states, const FastSearch& decoder) {
    const Names* names = decoder.firstNames();
    // Labels from this count upwards are the fillers: if it is 40, label 39 is added to the score
    // and label 40 is not.
    const int categoryCount = names ? names->realCount : decoder.search().numOutputs - kFillerSlots;
    int32_t score = 0;
    for (const Segment& state : states.segments) {
        if (!state.name.starts_with(kSilencePhoneName) && state.labelId < categoryCount) {
            score = wrapAdd(score, state.score);
        }
    }
    return wrap16(score);
}

// Overwrites the frame numbers, so it must run once, and after storeTake, which cuts the frames by
// them.
void convertToMs(AlignedWaveform& aligned, const WaveformAligner& aligner) {
    for (wordGraph* level : {&aligned.alignment.words, &aligned.alignment.phones, &aligned.alignment.states}) {
        for (Segment& segment : level->segments) {
            segment.begin = static_cast<uint16_t>(truncateToInt(msAt(segment.begin, aligned, aligner)));
            segment.end = static_cast<uint16_t>(truncateToInt(msAt(segment.end, aligned, aligner)));
        }
    }
}

}  // namespace
}  // namespace zyn

using namespace zyn;

uint16_t storeFeatsFromWaveform(Speaker* speaker, uint16_t subjectId, const featObC* config, const zynSearch* fillers,
                                const cnnC* net, const searchfV6* decoder, int16_t searchType, const int16_t* samples,
                                uint32_t sampleCount, int16_t force, float noiseSnrDb, wordGraph** words,
                                wordGraph** phones, wordGraph** states) {
    // Resets the outputs first, so that an early return does not leave old graphs with the caller.
    handOut({}, words, phones, states);
    if (!speaker) return refuse("Error: storeFeatsFromWaveform() called with NULL spkr\n");
    speakerSubject* subject = requireSubject(*speaker, subjectId);
    if (!subject || (decoder && !hasOneModel(decoder->search()))) return ZYN_ALIGN_ERROR;

    const WaveformAligner aligner = {config, fillers, net, decoder, searchType};
    AlignedWaveform aligned = alignWithNoise(aligner, samples, sampleCount, noiseSnrDb);
    if (aligned.result != ZYN_ALIGN_DONE) return static_cast<uint16_t>(aligned.result);
    // The width is known only after the alignment, and storeTake does not test it.
    if (!hasDimension(*speaker, aligned.frames.width())) return ZYN_ALIGN_ERROR;
    const wordGraph& path = aligned.alignment.states;
    // A refused take is no error: storeTake logs it, and the caller still gets the alignment and
    // ZYN_ALIGN_DONE.
    if (storeTake(*subject, {aligned.frames.rows(), path, speechScoreOf(path, *decoder)}, force != 0) == kSlotError) {
        return ZYN_ALIGN_ERROR;
    }
    convertToMs(aligned, aligner);
    handOut(std::move(aligned.alignment), words, phones, states);
    return ZYN_ALIGN_DONE;
}
