// Enrolling from the samples of the recordings, in one call.
#include "runtime/base/fixed_point.h"
#include "speaker/align/waveform_alignment.h"
#include "speaker/enroll/choice.h"
#include "speaker/enroll/clean_pronun.h"
#include "speaker/enroll/storing.h"
#include "speaker/noise/mixing.h"
#include "speaker/subjects/refusal.h"

namespace zyn {
namespace {

constexpr uint16_t kSampleRate = 16000;  // that of the built-in noise

// Owns the frames of the recordings: the clean ones by which the choice is made, and the noisy ones that are stored.
class Takes {
public:
    // Both vectors of frames get their full size at once, because takes_ refers to the rows of the
    // blocks in them.
    Takes(const Waveforms& waveforms, MfccState& frontEnd, const uint32_t* speechStarts, const uint32_t* speechEnds)
        : waveforms_(waveforms), frontEnd_(frontEnd), frames_(waveforms.count()), noisyFrames_(waveforms.count()) {
        for (size_t i = 0; i < frames_.size(); ++i) {
            frames_[i] = featuresOf(frontEnd, waveforms[i]).rows;
            // Without given ends the search runs to the end of the recording. The end is held to
            // the frames there are, since the samples can suggest more: 16000 samples at 10 ms
            // give 100, even if the front end made 98.
            const uint32_t end = frameAt(speechEnds ? speechEnds[i] : waveforms[i].size());
            takes_.push_back(
                {frames_[i].rows(), frameAt(speechStarts ? speechStarts[i] : 0), std::min(end, frames_[i].count())});
        }
    }

    std::span<const Take> clean() const { return takes_; }

    // With the alignments that were found on the clean frames.
    HeapVector<AlignedTake> makeNoisy(const Choice& choice, float snrDb) {
        const float periodMs = frontEnd_.config.framePeriodMs;
        HeapVector<AlignedTake> aligned;
        for (size_t i = 0; i < frames_.size(); ++i) {
            // The noise is set against the stretch in which the phrase was looked for, not against
            // the alignment. The times come back from whole frames: sample 8080 at 10 ms is in
            // frame 50, and so gives 500 ms, not 505.
            const NoiseTarget target = {snrDb, kSampleRate, static_cast<float>(takes_[i].scoreStart) * periodMs,
                                        static_cast<float>(takes_[i].scoreEnd) * periodMs};
            noisyFrames_[i] = featuresOf(frontEnd_, withEnrollmentNoise(waveforms_[i], target)).rows;
            // The rows stay in noisyFrames_, so the result must not outlive this object. Where the
            // phrase was not found the states are empty, and canStore refuses them.
            aligned.push_back({noisyFrames_[i].rows(), choice.alignments[i].states, choice.spotScore(i)});
        }
        return aligned;
    }

private:
    // Counts whole periods: sample 24000 is at 1500 ms, which with a period of 10 ms is frame 150.
    uint32_t frameAt(size_t sample) const {
        const double ms = static_cast<double>(sample) * 1000 / kSampleRate;
        return saturate<uint32_t>(truncateToInt(ms / frontEnd_.config.framePeriodMs));
    }

    const Waveforms& waveforms_;
    MfccState& frontEnd_;
    HeapVector<FrameBlock> frames_;
    HeapVector<FrameBlock> noisyFrames_;
    HeapVector<Take> takes_;
};

// The three vectors run in step, by the index of the given pronunciation. The texts are kept
// because the chosen one is handed back to the caller.
struct Candidates {
    HeapVector<HeapString> texts;
    HeapVector<const searchfC16*> searches;  // null for one that is passed over
    HeapVector<Owned<searchfC16>> owners;
};

std::optional<Candidates> compileCandidates(std::span<const char* const> given, bool wrap, int cleanMode,
                                            const ForceRecipe& recipe) {
    Candidates candidates;
    for (const char* pronunciation : given) {
        CleanedPronun cleaned = {pronunciation ? pronunciation : ""};
        // An empty or null text is not cleaned: cleaning would make it a lone pause without
        // vowels, to be passed over, whereas this way it reaches compileCandidate.
        const bool cleans = cleanMode != 0 && !cleaned.text.empty();
        if (cleans) cleaned = cleanPronun(cleaned.text, wrap, cleanMode);

        Owned<searchfC16> search;
        // Vowels are counted only by the cleaning, so the 0 of an uncleaned text says nothing
        // about it.
        if (!cleans || cleaned.vowels > 0) {
            search = compileCandidate(candidates.texts.size(), cleaned.text, recipe);
            if (!search) return std::nullopt;
        }
        candidates.texts.push_back(std::move(cleaned.text));
        // Taken before the move, after which search is null; the compiled object itself stays
        // where it is.
        candidates.searches.push_back(search.get());
        candidates.owners.push_back(std::move(search));
    }
    return candidates;
}

}  // namespace
}  // namespace zyn

using namespace zyn;

char* cleanPronun(const char* pronunciation, uint16_t wrap, int16_t* vowelCount, int16_t mode) {
    // Three arguments pick the function of clean_pronun.h, not this one. A null text is cleaned as
    // an empty one and gives a lone pause with no vowels.
    const CleanedPronun cleaned = cleanPronun(pronunciation ? pronunciation : "", wrap != 0, mode);
    if (vowelCount) *vowelCount = saturate16(cleaned.vowels);
    return newText(cleaned.text);
}

char* Speaker_selectBestPronAndStore(Speaker* speaker, uint16_t subjectId, uint16_t antiSubjectId, uint32_t antiCount,
                                     int16_t recordingCount, const int16_t* const* recordings,
                                     const uint32_t* sampleCounts, const uint32_t* speechStarts,
                                     const uint32_t* speechEnds, int16_t candidateCount, const char* const* candidates,
                                     const featObC* config, const descript3* names, const cnnC* net, float shortpen,
                                     float longpen, int garbage, int durationWeight, int16_t force, uint8_t wrap,
                                     int16_t cleanMode, int16_t antiPercentOwn, int16_t antiPercentPadded,
                                     int16_t stateSkips, const recordingCheckParams* thresholds,
                                     recordingCheckValues* values, float noiseSnrDb, uint32_t* overallMask,
                                     uint32_t* masks) {
    if (!canChoose(speaker, subjectId, recordingCount, candidates ? candidateCount : 0, names)) return nullptr;
    const HeapPtr<MfccState> frontEnd = requireFrontEnd(config);
    if (!frontEnd) return nullptr;
    const std::optional<Waveforms> waveforms = Waveforms::from(recordingCount, recordings, sampleCounts, kSampleRate);
    if (!waveforms) return nullptr;
    // The config is read only once requireFrontEnd has accepted it.
    if (config->sampleRate != kSampleRate) {
        return refuse("Error: Speaker_selectBestPronAndStore UDT requires 16K smp.frq");
    }

    const ForceRecipe recipe = {names,   config->framePeriodMs, shortpen,       longpen,
                                garbage, durationWeight,        stateSkips != 0};
    const HeapPtr<cnnEval> scorer = candidateScorer(net);
    if (!scorer) return nullptr;
    const auto compiled = compileCandidates(spanOf(candidates, candidateCount), wrap != 0, cleanMode, recipe);
    if (!compiled) return nullptr;
    Takes takes(*waveforms, *frontEnd, speechStarts, speechEnds);
    const std::optional<Choice> choice = choosePronunciation(compiled->searches, takes.clean(), *scorer, recipe);
    if (!choice) return nullptr;
    // The checks have no say in the storing. They fill the report first, so it is there even if
    // the storing fails.
    checkChoice(*choice, *waveforms, *frontEnd, garbage, thresholds, {overallMask, masks, values});

    const AntiDataRequest anti = {
        antiSubjectId, antiCount, antiPercentOwn, antiPercentPadded, compiled->searches[choice->candidate], names};
    // Without a speaker the choice is still made and its text returned, but no noisy frames are
    // computed and nothing is stored.
    if (speaker && !storeEnrollment(*speaker, subjectId, takes.makeNoisy(*choice, noiseSnrDb), force != 0, anti)) {
        return nullptr;
    }
    // The text as it was compiled, which after cleaning can differ from the one given.
    return newText(compiled->texts[choice->candidate]);
}
