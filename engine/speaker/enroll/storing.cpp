/*
 * Stores the aligned recordings of an enrollment with the user's subject and, if asked,
 * counter-examples to the phrase with a second one. storeEnrollment makes its checks before it
 * changes anything, guards both subjects with a Rollback, stores the takes and then collects the
 * counter-examples. A failure on the way restores both, so that they change together or not at
 * all. storeTake, which cuts a take down to the phrase, can also be called alone, and then has
 * neither those checks nor the rollback.
 */
#include "speaker/enroll/storing.h"

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "speaker/impostors/frame_runs.h"
#include "speaker/impostors/pad_frames.h"
#include "speaker/subjects/last_phrase.h"
#include "speaker/subjects/refusal.h"
#include "tools/derive/task_model.h"
#include "zyn/speaker_impostors.h"

namespace zyn {
namespace {

// Frames this close to the phrase may still hold some of it.
constexpr uint32_t kPhraseMargin = 4;

// Puts a subject's recordings back as they were, unless the changes are kept. Its nets must stay where they are: the
// caller may hold one, even to enroll with.
class Rollback {
public:
    explicit Rollback(speakerSubject* subject) : subject_(subject) {
        // Without counter-examples there is no second subject, and the object then does nothing.
        if (!subject) return;
        // The temporary lends its pointers for the copying. Its other fields are left empty, so
        // the copy has no nets.
        saved_ = cloneRecord(speakerSubject{.numRecordings = subject->numRecordings,
                                            .maxRecordings = subject->maxRecordings,
                                            .recordings = subject->recordings});
    }
    ~Rollback() {
        if (!saved_) return;
        // After the swaps the changed recordings belong to the copy and go with it.
        std::swap(subject_->numRecordings, saved_->numRecordings);
        std::swap(subject_->maxRecordings, saved_->maxRecordings);
        std::swap(subject_->recordings, saved_->recordings);
    }

    void keepChanges() { saved_.reset(); }

private:
    speakerSubject* subject_;
    Owned<speakerSubject> saved_;
};

bool canStore(const Speaker& speaker, std::span<const AlignedTake> takes) {
    for (size_t index = 0; index < takes.size(); ++index) {
        const AlignedTake& take = takes[index];
        const HeapVector<Segment>& states = take.states.segments;
        // The end is exclusive: with 98 frames the last state may end at 98 but not at 99. The
        // storing below relies on this test when it takes the first and last state.
        if (states.empty() || states.front().begin >= states.back().end || states.back().end > take.frames.count) {
            return refuse("Error: the pronunciation does not align with recording %zu\n", index);
        }
        if (!hasDimension(speaker, take.frames.width)) return false;
    }
    return true;
}

bool storeTakes(const Speaker& speaker, speakerSubject& subject, std::span<const AlignedTake> takes, bool force) {
    for (const AlignedTake& take : takes) {
        const int32_t slot = storeTake(subject, take, force);
        // Ends the storing but is no failure: if the third of five takes is refused, the first two
        // stay and the last two are not tried.
        if (slot == kSlotRefused) break;
        if (slot == kSlotError) {
            return refuse("Error getting file index: sID=%d, sIdx=%d, score=%d, force=%d", subject.subjectId,
                          static_cast<int>(&subject - speaker.subjects), take.score, force);
        }
    }
    return true;
}

// Multiplied in 64 bits, because 32 could overflow. The result is rounded down: 25 percent of 10
// is 2.
uint32_t shareOf(uint32_t count, int16_t percent) { return saturate<uint32_t>(int64_t{percent} * count / 100); }

void addFramesAroundPhrase(FrameRuns& collected, const AlignedTake& take, uint32_t wanted) {
    const uint32_t begin = take.states.segments.front().begin, end = take.states.segments.back().end;
    for (uint32_t frame = 0; frame < take.frames.count && collected.rows().count < wanted; ++frame) {
        // For a phrase from 50 to an end of 120, frames up to 45 and from 125 on are taken. The
        // margin is added to the frame because begin less the margin would wrap around for a
        // phrase that starts in the first frames.
        if (frame + kPhraseMargin < begin || frame > end + kPhraseMargin) collected.addRow(take.frames[frame]);
    }
}

// The wanted count is a size to fill up to, not a number to add: with 300 rows collected and 500
// wanted, at most 200 are added.
void addPadFrames(FrameRuns& collected, uint32_t wanted) {
    HeapVector<int16_t> row(collected.rows().width);
    for (size_t frame = 0; frame < kAntiPadFrameCount && collected.rows().count < wanted; ++frame) {
        // A row wider than the built-in frames keeps zeros at its end, and a narrower one takes
        // just their first values.
        std::copy_n(antiPadFrames[frame], std::min(row.size(), kAntiPadDimension), row.begin());
        collected.addRow(row);
    }
}

// The same frames serve against every state of the phrase.
bool storeAgainstEachState(speakerSubject& antiSubject, FeatureRows frames, const searchfC16& search,
                           uint32_t userRecordings) {
    HeapVector<int32_t> slots = slotsOfStates(search);
    std::erase(slots, kNoSlot);
    std::ranges::reverse(slots);  // the phrase starts with the last state
    // Sets the limit to the user's recordings plus one per slot: 5 and 9 give 14.
    antiSubject.maxRecordings = userRecordings + static_cast<uint32_t>(slots.size());
    return std::ranges::all_of(slots, [&](int32_t slot) {
        const HeapVector<uint16_t> labels(frames.count, static_cast<uint16_t>(slot));
        return saveRecording(antiSubject, frames, labels, 0, true) != kSlotError;
    });
}

// The one count stands for frames at first, and what is left of it for whole recordings.
bool addAntiData(Speaker& speaker, speakerSubject& antiSubject, std::span<const AlignedTake> takes,
                 const AntiDataRequest& request, uint32_t userRecordings) {
    FrameRuns collected(speaker.featDim);
    for (const AlignedTake& take : takes) {
        // The limit is on the sum over the takes, so the first ones can use it up.
        addFramesAroundPhrase(collected, take, shareOf(request.count, request.percentOwn));
    }
    addPadFrames(collected, shareOf(request.count, request.percentPadded));

    const FeatureRows frames = collected.rows();
    if (!frames.empty() && !storeAgainstEachState(antiSubject, frames, *request.search, userRecordings)) return false;
    // Of a count of 1000, 500 collected frames leave 500 for this call. The test before it keeps
    // the subtraction from wrapping.
    return frames.count >= request.count || Speaker_addAntiData(&speaker, request.search, request.names,
                                                                request.subjectId, request.count - frames.count, 0);
}

}  // namespace

int32_t storeTake(speakerSubject& subject, const AlignedTake& take, bool force) {
    const HeapVector<uint16_t> labels = frameLabelsOf(take.states);
    const uint16_t begin = take.states.segments.front().begin, end = take.states.segments.back().end;
    // Rows and labels are cut at the same begin, so that they still match: 50 to 120 stores 70
    // rows. The cut at the end comes first, because the cut at the beginning shifts the numbering.
    const int32_t slot =
        saveRecording(subject, take.frames.first(end).from(begin), std::span(labels).subspan(begin), take.score, force);
    if (slot == kSlotRefused) logInfo("Warning: score not high enough; not storing\n");
    return slot;
}

bool storeEnrollment(Speaker& speaker, uint16_t subjectId, std::span<const AlignedTake> takes, bool force,
                     const AntiDataRequest& anti) {
    speakerSubject* subject = requireSubject(speaker, subjectId);
    if (!subject) return false;
    speakerSubject* antiSubject = anti.count > 0 ? requireSubject(speaker, anti.subjectId) : nullptr;
    if (anti.count > 0 && !antiSubject) return false;
    if (anti.count > 0 && !anti.search) return refuse("Error accessing search\n");
    if (!canStore(speaker, takes)) return false;

    Rollback user(subject), others(antiSubject);
    if (!storeTakes(speaker, *subject, takes, force)) return false;
    // The number of recordings is read after storeTakes, so it includes the takes just stored.
    if (antiSubject && !addAntiData(speaker, *antiSubject, takes, anti, subject->numRecordings)) {
        return refuse("Error adding anti-speaker data\n");
    }
    user.keepChanges();
    others.keepChanges();
    return true;
}

}  // namespace zyn
