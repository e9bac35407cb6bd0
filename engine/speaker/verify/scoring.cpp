/*
 * Scores a phrase against a subject by aligning it with the subject's target net and averaging the
 * probabilities that the nets give to the aligned categories. Both public scoring calls choose
 * their subjects, fetch the last phrase and hand it to getSpeakerModelScore(), which does the
 * alignment once per subject. The target and anti means are taken over the same labels, so their
 * difference can serve as the score. The decoder's search state is shared by all these runs and is
 * reset before each alignment.
 */
#include "speaker/verify/scoring.h"

#include <cmath>

#include "speaker/align/alignment.h"
#include "speaker/subjects/refusal.h"
#include "zyn/speaker.h"

namespace zyn {
namespace {

// The nets' scores are natural logarithms times this, so 0 means a probability of 1 and -710 one
// of about 0.5.
constexpr double kNetScoreScale = 1024;

// Null, with a line, unless the net is sound, takes such frames and has the outputs.
HeapPtr<cnnEval> evaluatorFor(const cnnC& net, size_t dimension, size_t categoryCount) {
    HeapPtr<cnnEval> evaluator = cnnInit(net);
    // A net may use fewer features than a frame has and may have more outputs than there are
    // categories. The second condition keeps every label below categoryCount a valid index into
    // its scores.
    if (evaluator && viewOf(net).featureCount() <= dimension && viewOf(net).outputCount() >= categoryCount) {
        return evaluator;
    }
    return refuse("Error: called getSpeakerModelScore() with an unusable speaker model\n");
}

// The slot count is the limit that is tested; the category count only appears in the message. Only
// the first stray label is reported.
bool checkLabels(std::span<const uint16_t> labels, int categoryCount, int slotCount) {
    const auto stray = std::ranges::find_if(labels, [=](uint16_t label) { return label >= slotCount; });
    return stray == labels.end() || refuse("Error: category %d out of range 0 to %d\n", *stray, categoryCount);
}

// Takes the labels off the frames that do not count: those of the fillers and of the categories that were not trained.
void unlabelIgnored(std::span<uint16_t> labels, const speakerSubject& subject, uint16_t categoryCount) {
    const std::span<const int16_t> ignored = spanOf(subject.ignoreList, subject.ignoreLen);
    for (uint16_t& label : labels) {
        // The ignore list is signed, so the label is brought to the same type before the
        // comparison; otherwise 65535 would not match a stored -1.
        if (label >= categoryCount || std::ranges::count(ignored, wrap16(label)) > 0) label = kNoCategory;
    }
}

// Frames without a category do not enter the mean: probabilities of 0.8 and 0.4 beside one
// unlabelled frame give 0.6. With no labelled frame at all the result is 0 rather than a division
// by zero.
float meanProbability(cnnEval& net, FeatureRows frames, std::span<const uint16_t> labels) {
    HeapVector<uint8_t> wanted(net.scores().size());
    double sum = 0;
    uint32_t count = 0;
    for (uint32_t frame = 0; frame < std::min<size_t>(frames.count, labels.size()); ++frame) {
        const uint16_t label = labels[frame];
        if (label == kNoCategory) continue;
        // Just one output is flagged at a time. The flag is cleared after the frame, or the
        // outputs of earlier frames would stay requested.
        wanted[label] = 1;
        sum += std::exp(cnnForward(net, frames[frame].data(), wanted)[label] / kNetScoreScale);
        wanted[label] = 0;
        ++count;
    }
    return count > 0 ? static_cast<float>(sum / count) : 0;
}

bool isAdapted(const speakerSubject& subject) { return subject.targetNet && subject.adapted; }

using SubjectList = HeapVector<const speakerSubject*>;

// One subject that is not adapted refuses the whole list. The number in the message is its
// position, which equals the number of subjects accepted so far. The list points into the speaker
// and owns nothing.
std::optional<SubjectList> adaptedSubjects(const Speaker& speaker) {
    SubjectList subjects;
    for (const speakerSubject& subject : subjectsOf(speaker)) {
        if (!isAdapted(subject)) {
            return refuseValue("Error: called Speaker_getScores(sIdx=%d) before adaptation.\n",
                               wrap32(subjects.size()));
        }
        subjects.push_back(&subject);
    }
    return subjects;
}

// Keeps the order of the ids, and their duplicates, so that the scores line up with the caller's
// array.
std::optional<SubjectList> adaptedSubjects(const Speaker& speaker, std::span<const uint16_t> ids) {
    if (ids.empty()) return refuseValue("Error: called Speaker_getScores() with numSpeakers=0\n");
    SubjectList subjects;
    for (const uint16_t id : ids) {
        const speakerSubject* subject = requireSubject(speaker, id);
        if (!subject) return std::nullopt;
        if (!isAdapted(*subject)) return refuseValue("Error: called Speaker_getScores(s=%d) before adaptation.\n", id);
        subjects.push_back(subject);
    }
    return subjects;
}

}  // namespace

std::optional<SpeakerScore> getSpeakerModelScore(const speakerSubject& subject, FastSearch& decoder, Phrase& phrase) {
    if (!subject.targetNet) return refuseValue("Error: called getSpeakerModelScore() with no speaker model\n");
    const FeatureRows frames = phrase.frames.rows();
    const uint16_t categoryCount = subject.targetNet->layerSizes[kOutputLayer];
    const HeapPtr<cnnEval> target = evaluatorFor(*subject.targetNet, frames.width, categoryCount);
    const HeapPtr<cnnEval> anti =
        subject.antiNet ? evaluatorFor(*subject.antiNet, frames.width, categoryCount) : nullptr;
    // A subject without an anti net is fine, but one whose anti net cannot be used is not scored
    // at all.
    if (!target || (subject.antiNet && !anti)) return std::nullopt;

    disablePruning(decoder);
    decoder.resetSearchState();
    // The labels that the phrase brings along must be real categories. Those from the new
    // alignment, below, may also be filler slots, which unlabelIgnored() then removes.
    if (!checkLabels(phrase.labels, categoryCount, categoryCount)) return std::nullopt;
    const std::optional<Alignment> alignment = alignFrames(decoder, *target, frames, {.ignoreDurations = true});
    if (!alignment || alignment->states.empty()) return std::nullopt;

    HeapVector<uint16_t> labels = frameLabelsOf(alignment->states);
    if (!checkLabels(labels, categoryCount, categoryCount + kFillerSlots)) return std::nullopt;
    unlabelIgnored(labels, subject, categoryCount);
    return SpeakerScore{meanProbability(*target, frames, labels), anti ? meanProbability(*anti, frames, labels) : 0};
}

}  // namespace zyn

using namespace zyn;

int Speaker_evalRecording(const Speaker*, int, int16_t* const*, uint16_t, const uint16_t*, int16_t*) { return 1; }

// Returns 1 even if the phrase cannot be scored; the three outputs are then 0. They are also 0
// when the flag is 0, which skips the scoring.
int Speaker_verify(const Speaker* speaker, uint16_t subjectId, searchfV6* decoder, int, float* difference,
                   float* target, float* anti, int16_t* evaluate) {
    if (!speaker) return refuse("Error: called Speaker_verify() with NULL spkr\n");
    const speakerSubject* subject = requireSubject(*speaker, subjectId);
    if (!subject) return 0;
    if (!isAdapted(*subject)) return refuse("Error: called Speaker_verify() with no adapted network.\n");
    std::optional<Phrase> phrase = requireLastPhrase(*speaker);
    if (!phrase) return 0;
    if (!decoder || !difference || !target || !anti) {
        return refuse("Error: called Speaker_verify() with a NULL object\n");
    }

    // Speaker_evalRecording accepts every phrase, so the caller's flag alone decides.
    const int16_t wanted = evaluate ? *evaluate : 1;
    // Any other flag value ends the call with the outputs as they were.
    if (wanted != 0 && wanted != 1) return 1;
    SpeakerScore score;
    if (wanted) score = getSpeakerModelScore(*subject, *decoder, *phrase).value_or(score);
    *difference = std::clamp(score.target - score.anti, -1.0f, 1.0f);
    *target = std::clamp(score.target, 0.0f, 1.0f);
    *anti = std::clamp(score.anti, 0.0f, 1.0f);
    return 1;
}

// Null ids mean all subjects, in their stored order, while an array of length 0 is refused. The
// output needs room for one score per subject. Unlike in Speaker_verify(), a negative difference
// becomes 0: a target of 0.3 against an anti of 0.5 gives 0, not -0.2.
int Speaker_getScores(const Speaker* speaker, const uint16_t* subjectIds, uint16_t idCount, searchfV6* decoder,
                      float* scores) {
    if (!speaker || !decoder || !scores) return refuse("Error: called Speaker_getScores() with a NULL object\n");
    const std::optional<SubjectList> subjects =
        subjectIds ? adaptedSubjects(*speaker, {subjectIds, idCount}) : adaptedSubjects(*speaker);
    if (!subjects) return 0;
    std::optional<Phrase> phrase = lastPhraseOf(*speaker);
    if (!phrase) return 0;

    // Trimmed once, before the loop, so that the subjects are judged on the same frames.
    trimLeadingRun(*phrase, decoder->search().frameMs);
    for (const speakerSubject* subject : *subjects) {
        const SpeakerScore score = getSpeakerModelScore(*subject, *decoder, *phrase).value_or(SpeakerScore{});
        *scores++ = std::clamp(score.target - score.anti, 0.0f, 1.0f);
    }
    return 1;
}
