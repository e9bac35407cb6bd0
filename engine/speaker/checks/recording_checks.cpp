/*
 * Measures the recordings of an enrollment, compares each measurement with its threshold and
 * reports the misses as bits. checkRecordings first tests the counts and the room for results,
 * then fetches the frame energies, and only then judges: vowels and scores from the alignments,
 * clipping from the recordings, levels and silence from the energies. Every judgement goes through
 * one Verdicts, which holds the thresholds and writes into the caller's masks and values. A
 * failure part way returns false and leaves in the report what was judged up to then.
 */
#include "speaker/checks/recording_checks.h"

#include "acoustic/names/names.h"
#include "acoustic/net/activations.h"
#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "speaker/align/waveform_alignment.h"
#include "speaker/checks/pronunciation.h"

namespace zyn {
namespace {

constexpr uint32_t kLevelChecks = ZYN_CHECK_PEAK_LEVEL | ZYN_CHECK_LEVEL_DEVIATION | ZYN_CHECK_SPEECH_TO_BACKGROUND;
constexpr uint32_t kSilenceChecks = ZYN_CHECK_LEADING_SILENCE | ZYN_CHECK_TRAILING_SILENCE;
// These fail when the value is above the threshold, the other checks when it is below. A new check
// with an upper limit has to be added here, or judge would turn its verdict around.
constexpr uint32_t kUpperLimitChecks =
    ZYN_CHECK_CLIP_RATIO | ZYN_CHECK_CLIP_DURATION | ZYN_CHECK_SCORE_SPREAD | ZYN_CHECK_VOWEL_REPEATS;

// Brings an energy to the unit of the level thresholds: 2800 becomes a level of 10.
constexpr float kEnergyPerLevel = 280;
// The peak where there were no frames. The lowest 16-bit energy still gives a level of about -117,
// so the first real frame replaces it.
constexpr float kNoPeakLevel = -10000;
constexpr size_t kMinFramesForDeviation = 4;
// Given to a recording without a usable word phone. It takes part in the spread too: against a
// best score of -20 it lies 980 behind.
constexpr float kNoAlignmentScore = -1000;
constexpr float kNegligibleSpread = 0.00001f;

// Takes the measurements into the report, and sets the bits of those that miss their thresholds.
class Verdicts {
public:
    // Thresholds from the request replace the defaults as a whole. The masks have to be cleared
    // here, before the first judgement, since judge only adds bits.
    Verdicts(const CheckRequest& request, const CheckReport& report) : checks_(request.checks), report_(report) {
        checkParamsSetDefaults(&thresholds_);
        if (request.thresholds) thresholds_ = *request.thresholds;
        if (report.overallMask) *report.overallMask = 0;
        std::ranges::fill(spanOf(report.masks, report.maskCount), 0);
    }

    float clipLevel() const { return thresholds_.clipLevel; }

    void note(size_t recording, uint32_t check, float value) const {
        if (report_.values) checkParamsSet(&report_.values[recording], check & checks_, value);
    }

    // NaN passes every check.
    void judge(size_t recording, uint32_t check, float value) const {
        note(recording, check, value);
        float threshold = 0;
        checkParamsGet(&thresholds_, check, &threshold);
        // A value equal to its threshold passes in both directions.
        const bool fails = check & kUpperLimitChecks ? value > threshold : value < threshold;
        if (!fails) return;
        // For a check that was not requested this adds no bits, so callers may judge whatever they
        // have measured without looking at the request.
        if (report_.overallMask) *report_.overallMask |= check & checks_;
        if (report_.masks) report_.masks[recording] |= check & checks_;
    }

private:
    uint32_t checks_;
    CheckReport report_;
    recordingCheckParams thresholds_;
};

// ---- What the alignments tell ----

bool isWordPhone(const Segment& phone) {
    // Compares by prefix, so a common name with something appended still counts as no word phone.
    return std::ranges::none_of(kCommonPhoneNames,
                                [&](std::string_view common) { return phone.name.starts_with(common); });
}

// Without the silence and the fillers at either end.
std::span<const Segment> wordPhonesOf(const wordGraph* alignment) {
    if (!alignment) return {};
    // A view into the alignment's own segments, not a copy; alignmentScoreOf relies on that when
    // it compares addresses. Fillers between two word phones stay in.
    std::span<const Segment> phones = alignment->segments;
    while (!phones.empty() && !isWordPhone(phones.front())) phones = phones.subspan(1);
    while (!phones.empty() && !isWordPhone(phones.back())) phones = phones.first(phones.size() - 1);
    return phones;
}

// A null alignment is let through, as it marks a recording whose alignment failed. One that exists
// but holds nothing except silence and fillers ends the run, after its segments are logged.
bool allHoldWords(std::span<const wordGraph* const> alignments) {
    for (size_t index = 0; index < alignments.size(); ++index) {
        if (!alignments[index] || !wordPhonesOf(alignments[index]).empty()) continue;
        const HeapVector<Segment>& phones = alignments[index]->segments;
        const int count = saturate32(phones.size());
        logInfo("Error: no word info in model alignment list: %d >= widx=%d,N=%d\n", count, saturate32(index), count);
        for (const Segment& phone : phones) {
            logInfo("%d %d %s\n", phone.begin, phone.end, HeapString(phone.name).c_str());
        }
        return false;
    }
    return true;
}

// The repeat ratio comes from the first alignment alone and is judged for every recording, which
// supposes that all of them align the same phrase. If the first is null, the ratio is that of an
// empty pronunciation.
void judgeVowels(const CheckRequest& request, const Verdicts& verdicts) {
    HeapString pronunciation;
    if (const wordGraph* first = request.alignments.front()) {
        for (const Segment& phone : first->segments) pronunciation.append(phone.name).push_back(' ');
    }
    const float repeatRatio = vowelRepeatRatio(pronunciation);

    for (size_t recording = 0; recording < request.alignments.size(); ++recording) {
        float vowelMs = 0;
        for (const Segment& phone : wordPhonesOf(request.alignments[recording])) {
            if (beginsWithVowel(phone.name)) {
                // A vowel from frame 10 to 22 adds 120 ms at 10 ms per frame. A null alignment has
                // no phones and stays at 0.
                vowelMs += static_cast<float>(phone.end - phone.begin) * request.framePeriodMs;
            }
        }
        verdicts.judge(recording, ZYN_CHECK_VOWEL_DURATION, vowelMs);
        verdicts.judge(recording, ZYN_CHECK_VOWEL_REPEATS, repeatRatio);
    }
}

// Takes back what a search with this garbage value, in hundredths of the nets' floor, gave to each frame.
double garbageBonusOf(int32_t garbage) {
    // Rounding to 1/32 before the floor keeps a product just under a whole number from losing a
    // full unit: 2.99 becomes 96/32 and gives 3, where the floor alone would give 2.
    constexpr float kScale = 32;
    return std::floor(roundHalfUp(static_cast<float>(garbage) * kScale * kLowestNetLogScoreExact / 100) / kScale);
}

// The mean over the word's phones of their scores per frame.
float alignmentScoreOf(const wordGraph* alignment, const CheckRequest& request) {
    // Each phone weighs the same, however long it is. Scores of -200 over 10 frames and -30 over 3
    // give -20 and -10, so -15 before the garbage bonus, not the -17.7 of all frames pooled.
    double sum = 0;
    int count = 0;
    for (const Segment& phone : wordPhonesOf(alignment)) {
        // A phone without frames would divide by zero; it does not count in the mean either.
        if (phone.end == phone.begin) continue;
        // Only the alignment's very first segment carries the offset. If that was silence and has
        // been trimmed, no word phone matches its address and nothing is subtracted.
        const double offset = &phone == alignment->segments.data() ? request.firstScoreOffset : 0;
        sum += (phone.score - offset) / (phone.end - phone.begin) + garbageBonusOf(request.garbage);
        ++count;
    }
    return count > 0 ? static_cast<float>(sum / count) : kNoAlignmentScore;
}

// Needs at least one alignment, for the maximum and minimum. Each recording gets its spread as a
// value, but only the worst can fail for it: scores of -10, -12 and -25 give 0, 2 and 15, and the
// third alone is judged. Of equal worst scores the first is taken.
void judgeScores(const CheckRequest& request, const Verdicts& verdicts) {
    HeapVector<float> scores;
    for (const wordGraph* alignment : request.alignments) scores.push_back(alignmentScoreOf(alignment, request));
    const float best = std::ranges::max(scores);
    const size_t worst = std::ranges::min_element(scores) - scores.begin();

    for (size_t recording = 0; recording < scores.size(); ++recording) {
        verdicts.judge(recording, ZYN_CHECK_ALIGNMENT_SCORE, scores[recording]);
        const float spread = best - scores[recording] > kNegligibleSpread ? best - scores[recording] : 0;
        verdicts.note(recording, ZYN_CHECK_SCORE_SPREAD, spread);
        if (recording == worst) verdicts.judge(recording, ZYN_CHECK_SCORE_SPREAD, spread);
    }
}

// ---- What the levels tell ----

struct FrameSpan {
    int32_t start;
    int32_t end;
};

// Without alignments the detected speech is converted from samples, rounding down: with a frame
// shift of 160, samples 8000 to 24100 become frames 50 to 150. This path reads the front end, so
// it may run only when there is one.
FrameSpan speechFramesOf(const Recordings& recordings, size_t recording, const CheckRequest& request) {
    if (request.alignments.empty()) {
        const SampleRange speech = recordings.speech(recording);
        const int32_t frameShift = request.frontEnd->config.frameShift;
        return {speech.start / frameShift, speech.end / frameShift};
    }
    const std::span<const Segment> phones = wordPhonesOf(request.alignments[recording]);
    if (!phones.empty()) return {phones.front().begin, phones.back().end};
    // A failed alignment yields an empty span at the end of the recording, so that all its frames
    // count as background and its whole length as leading silence.
    const int32_t length = recordings.lengthInFrames(recording, request.framePeriodMs);
    return {length, length};
}

struct LevelSums {
    size_t count = 0;
    double sum = 0;
    double squares = 0;
    float peak = kNoPeakLevel;

    void add(int16_t energy) {
        const float level = energy / kEnergyPerLevel;
        ++count;
        sum += level;
        squares += double{level} * level;
        peak = std::max(peak, level);
    }

    double mean() const { return count > 0 ? sum / static_cast<double>(count) : 0; }
    // The sample deviation from running sums: levels 10, 12, 14 and 16 have the sum 52 and the
    // squares 696, so sqrt((696 - 676) / 3), about 2.58. Fewer than four frames give a fixed 1.
    float deviation() const {
        if (count < kMinFramesForDeviation) return 1;
        // Rounding can push the difference slightly below zero for nearly constant levels. The
        // root would then be NaN, which passes every check.
        return static_cast<float>(std::sqrt(std::max(0.0, squares - sum * mean()) / static_cast<double>(count - 1)));
    }
};

void judgeLevels(size_t recording, std::span<const int16_t> energies, FrameSpan span, float framePeriodMs,
                 const Verdicts& verdicts) {
    // The last samples of a recording make no frame, so a span that was found in them may end too late.
    const int32_t frameCount = saturate32(energies.size());
    const int32_t start = std::clamp(span.start, 0, frameCount), end = std::clamp(span.end, 0, frameCount);

    // The frame at the span's end counts as speech in the comparison with the background, but not
    // for peak and deviation. For a span of 20 to 80, these use frames 20 to 79 and the comparison
    // 20 to 80. A side without frames has a mean of 0.
    LevelSums speech, speechWithEnd, background;
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        if (frame >= start && frame < end) speech.add(energies[frame]);
        (frame >= start && frame <= end ? speechWithEnd : background).add(energies[frame]);
    }
    verdicts.judge(recording, ZYN_CHECK_PEAK_LEVEL, speech.peak);
    verdicts.judge(recording, ZYN_CHECK_LEVEL_DEVIATION, speech.deviation());
    verdicts.judge(recording, ZYN_CHECK_LEADING_SILENCE, static_cast<float>(std::max(span.start, 0)) * framePeriodMs);
    verdicts.judge(recording, ZYN_CHECK_TRAILING_SILENCE, static_cast<float>(frameCount - end) * framePeriodMs);
    verdicts.judge(recording, ZYN_CHECK_SPEECH_TO_BACKGROUND,
                   static_cast<float>(speechWithEnd.mean() - background.mean()));
}

// With alignments, the silence checks only come along with a level check.
bool needsFrames(const Recordings& recordings, const CheckRequest& request) {
    const uint32_t needingFrames = kLevelChecks | (request.alignments.empty() ? kSilenceChecks : 0);
    return recordings.count() > 0 && (request.checks & needingFrames);
}

// None when no check asks for them.
std::optional<HeapVector<HeapVector<int16_t>>> energiesOf(const Recordings& recordings, const CheckRequest& request) {
    HeapVector<HeapVector<int16_t>> energies;
    // An empty list is a success that leaves no levels to judge; nullopt is kept for a recording
    // that yields no frames.
    if (!request.frontEnd || !needsFrames(recordings, request)) return energies;
    for (size_t recording = 0; recording < recordings.count(); ++recording) {
        energies.push_back(recordings.energies(recording, *request.frontEnd));
        if (energies.back().empty()) {
            logInfo("Warning: no frames in waveform %d\n", saturate32(recording));
            return std::nullopt;
        }
    }
    return energies;
}

// The counts only have to match when both are given, as either the recordings or the alignments
// may be absent.
bool countsAgree(int recordings, int alignments, const CheckReport& report) {
    if (recordings > 0 && alignments > 0 && recordings != alignments) {
        logInfo("Error: must pass in same number of waveforms and alignments\n");
        logInfo("to checkRecording; got %d wavs and %d alignments\n", recordings, alignments);
    } else if (report.maskCount > 0 && !report.masks) {
        logInfo("Error: numResult = %d, but result array is NULL. ", report.maskCount);
        logInfo("Please allocate and pass in.\n");
    } else {
        return true;
    }
    return false;
}

// Tested before any check runs, so that none of them writes past the masks.
bool hasRoomForMasks(int recordings, int alignments, const CheckReport& report) {
    // With a maskCount of 0 nothing can be tested, and the caller has to provide an element per
    // recording in the masks and values it passes.
    if (report.maskCount > 0 && report.maskCount < recordings) {
        logInfo("Error: %d wavs and only space allocated for %d results\n", recordings, report.maskCount);
    } else if (report.maskCount > 0 && report.maskCount < alignments) {
        logInfo("Error: %d alignments and only space allocated for %d results\n", alignments, report.maskCount);
    } else {
        return true;
    }
    return false;
}

}  // namespace

bool checkRecordings(const Recordings& recordings, const CheckRequest& given, const CheckReport& report) {
    const int recordingCount = saturate32(recordings.count()), alignmentCount = saturate32(given.alignments.size());
    if (!countsAgree(recordingCount, alignmentCount, report)) return false;
    // Has to follow countsAgree, which rules out a positive maskCount with null masks: the
    // constructor fills that many.
    const Verdicts verdicts(given, report);
    if (!hasRoomForMasks(recordingCount, alignmentCount, report)) return false;

    CheckRequest request = given;
    HeapPtr<MfccState> ownFrontEnd;
    // The request is a copy, so the caller's keeps its null front end. The owner is declared
    // outside this block because the energies are computed after it.
    if (!request.frontEnd && request.config && needsFrames(recordings, request)) {
        ownFrontEnd = requireFrontEnd(request.config);
        if (!ownFrontEnd) return false;
        request.frontEnd = ownFrontEnd.get();
    }
    const auto energies = energiesOf(recordings, request);
    if (!energies) return false;

    if (!request.alignments.empty()) {
        // Runs before the test for words, so the vowel verdicts are in the report even when that
        // test ends the run.
        judgeVowels(request, verdicts);
        if (!allHoldWords(request.alignments)) return false;
        judgeScores(request, verdicts);
    }
    for (size_t recording = 0; recording < recordings.count(); ++recording) {
        const Clipping clipping = recordings.clipping(recording, verdicts.clipLevel());
        verdicts.judge(recording, ZYN_CHECK_CLIP_RATIO, clipping.ratio);
        verdicts.judge(recording, ZYN_CHECK_CLIP_DURATION, clipping.ms);
    }
    for (size_t recording = 0; recording < energies->size(); ++recording) {
        judgeLevels(recording, (*energies)[recording], speechFramesOf(recordings, recording, request),
                    request.framePeriodMs, verdicts);
    }
    return true;
}

}  // namespace zyn
