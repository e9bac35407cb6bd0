/*
 * Chooses the frames that a subject's nets learn from and how many samples each class contributes.
 * The stored frames are gathered first, the categories with too few of them are flagged, the rest
 * are sorted into classes, and the quotas are set last. The flags travel by value into
 * planTraining(), so the caller's own are not changed. Frames are passed on as pointers into the
 * recordings, which must therefore outlive the plan.
 */
#include "speaker/verify/training_plan.h"

#include "runtime/base/fixed_point.h"
#include "speaker/subjects/refusal.h"

namespace zyn {
namespace {

// With 100000 samples in the other classes the anti class still gets 65535.
constexpr uint64_t kMaxAntiSamples = 65535;

struct StoredFrame {
    const int16_t* features;
    uint16_t category;
    bool isOwn;
};

// In the order of the subjects. Without an anti category, frames that lie in no segment are left out.
HeapVector<StoredFrame> storedFramesOf(const Speaker& speaker, const speakerSubject& owner,
                                       const TrainingRules& rules) {
    HeapVector<StoredFrame> stored;
    for (const speakerSubject& subject : subjectsOf(speaker)) {
        for (const speakerRecording& recording : recordingsOf(subject)) {
            const RecordedFrames frames(recording, speaker.featDim);
            for (uint32_t frame = 0; frame < frames.count(); ++frame) {
                if (frames.label(frame) == kNoCategory && rules.antiCategory == kNoCategory) continue;
                // Ownership is decided by address, so the owner must be the element in the
                // speaker's list and not a copy of it.
                stored.push_back({frames.features()[frame].data(), frames.label(frame), &subject == &owner});
            }
        }
    }
    return stored;
}

// With 40 categories another subject's category 5 lands in class 45. Outside speaker-specific
// training the offset is 0.
uint32_t classOffsetOf(const StoredFrame& frame, const TrainingRules& rules) {
    return frame.isOwn ? 0 : rules.numAnti();
}

// Outside speaker-specific training the other subjects' frames are not trained on, but they do count here.
bool flagRareCategories(std::span<const StoredFrame> frames, const TrainingRules& rules, std::span<uint8_t> ignored) {
    HeapVector<uint32_t> counts(rules.outputCount());
    for (const StoredFrame& frame : frames) {
        // Skipped before the range check, because the anti category may lie beyond the ordinary
        // ones.
        if (frame.category == rules.antiCategory) continue;
        const uint32_t offset = classOffsetOf(frame, rules);
        if (frame.category >= rules.categoryCount) {
            return refuse("Error1: category %u in data file >= max %d\n", frame.category + offset,
                          wrap32(rules.categoryCount + offset));
        }
        ++counts[frame.category + offset];
    }
    for (size_t category = 0; category < ignored.size(); ++category) {
        // A category needs enough frames on both sides: with a minimum of 10, 50 own frames and 10
        // of the others still flag it, since the limit itself is too few. Outside speaker-specific
        // training both terms are the same count. A minimum of 0 flags the categories without
        // frames.
        if (std::min(counts[category], counts[category + rules.numAnti()]) <= rules.minClassFrames) {
            ignored[category] = 1;
        }
    }
    return true;
}

uint32_t countInClass(HeapVector<TrainingClass>& classes, uint16_t label) {
    auto place = std::ranges::find(classes, label, &TrainingClass::label);
    // New classes go to the end, so the indexes already stored in frames stay valid.
    if (place == classes.end()) place = classes.insert(place, {label});
    ++place->frameCount;
    return static_cast<uint32_t>(place - classes.begin());
}

TrainingPlan sortIntoClasses(std::span<const StoredFrame> frames, const TrainingRules& rules,
                             std::span<const uint8_t> ignored) {
    TrainingPlan plan;
    // Held back and appended at the end, which puts the subject's own frames first whatever the
    // order of the subjects.
    HeapVector<TrainingFrame> others;
    for (const StoredFrame& frame : frames) {
        if (!frame.isOwn && !rules.speakerSpecific) continue;
        // The anti category is tested first, since it need not have a flag to look up.
        if (frame.category != rules.antiCategory && ignored[frame.category]) continue;
        const auto label = static_cast<uint16_t>(frame.category + classOffsetOf(frame, rules));
        (frame.isOwn ? plan.frames : others).push_back({frame.features, countInClass(plan.classes, label)});
    }
    plan.frames.insert(plan.frames.end(), others.begin(), others.end());
    return plan;
}

}  // namespace

uint64_t TrainingPlan::sampleCount() const {
    uint64_t total = 0;
    for (const TrainingClass& trained : classes) total += trained.quota;
    return total;
}

std::optional<TrainingPlan> planTraining(const Speaker& speaker, const speakerSubject& subject,
                                         const TrainingRules& rules, HeapVector<uint8_t> ignored) {
    const HeapVector<StoredFrame> frames = storedFramesOf(speaker, subject, rules);
    if (!flagRareCategories(frames, rules, ignored)) return std::nullopt;

    TrainingPlan plan = sortIntoClasses(frames, rules, ignored);
    for (TrainingClass& trained : plan.classes) {
        // Its quota stays 0 for now, so that sampleCount() gives the total of the other classes
        // alone, both for the test below and for the anti quota. Three classes of 200 samples give
        // the anti class 600.
        if (trained.label == rules.antiCategory) continue;
        trained.quota = rules.samplesPerClass != 0 ? rules.samplesPerClass : trained.frameCount;
    }
    if (plan.sampleCount() == 0) return refuseValue("Error: no classes to train on\n");

    if (rules.antiCategory != kNoCategory) {
        const auto anti = std::ranges::find(plan.classes, rules.antiCategory, &TrainingClass::label);
        if (anti == plan.classes.end()) return refuseValue("Error: no anti data to train on\n");
        anti->quota = static_cast<uint32_t>(std::min(plan.sampleCount(), kMaxAntiSamples));  // as many as all the rest
    }
    return plan;
}

}  // namespace zyn
