/*
 * Keeps a subject's recordings as flat arrays in which each frame is its label followed by its
 * features. A new recording goes through saveRecording: addRecordingSlot appends a slot or picks
 * the worst one to reuse, and appendFrames then writes the frames into it. RecordedFrames reads
 * the same layout back, so the two have to change together.
 */
#include "speaker/subjects/recordings.h"

#include <ctime>

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "speaker/subjects/refusal.h"
#include "speaker/subjects/row_arrays.h"
#include "zyn/speaker.h"

namespace zyn {
namespace {

int32_t timeStampNow() { return wrap32(std::time(nullptr)); }

// The lowest score, and of equals the oldest. Stamps compare without a sign, which keeps their order past 2038.
// A recording with the highest possible score is safe for the second in which it was made.
speakerRecording* worstRecording(const speakerSubject& subject, int32_t now) {
    speakerRecording* worst = nullptr;
    // Only a rank below this start is taken. The result is therefore null for a subject without
    // recordings, or when each has the top score and a stamp no earlier than now.
    std::pair<int16_t, uint32_t> lowestRank(INT16_MAX, now);
    for (speakerRecording& recording : recordingsOf(subject)) {
        const std::pair<int16_t, uint32_t> rank(recording.score, recording.timeStamp);
        if (rank >= lowestRank) continue;
        lowestRank = rank;
        worst = &recording;
    }
    return worst;
}

}  // namespace

// Labels 7, 7, 9, 7 give three runs, of lengths 2, 1 and 1; a label that returns starts a new run.
HeapVector<LabelRun> RecordedFrames::runs() const {
    HeapVector<LabelRun> runs;
    for (uint32_t frame = 0; frame < count(); ++frame) {
        if (runs.empty() || runs.back().label != label(frame)) runs.push_back({label(frame), 0});
        ++runs.back().length;
    }
    return runs;
}

bool appendRecordings(speakerSubject& subject, uint32_t count) {
    const size_t held = recordingsOf(subject).size();
    // The sum is formed in 64 bits, so a huge count cannot wrap around and slip under the limit.
    if (uint64_t{count} + held > kMaxRecordingCount) {
        return refuse("Error: attempting to add more than %d recordings\n", kMaxRecordingCount);
    }
    resizeArray(subject.recordings, subject.numRecordings, held + count);
    const int32_t now = timeStampNow();
    for (speakerRecording& recording : recordingsOf(subject).subspan(held)) recording.timeStamp = now;
    return true;
}

void appendFrames(speakerRecording& recording, FeatureRows frames, std::span<const uint16_t> labels) {
    const size_t held = spanOf(recording.values, recording.numValues).size();
    resizeArray(recording.values, recording.numValues, held + size_t{frames.count} * (frames.width + 1));
    // The pointer is taken after the resize, which may move the values. Ten frames of 24 features
    // take 10 * 25 = 250 of them.
    int16_t* place = recording.values + held;
    for (uint32_t frame = 0; frame < frames.count; ++frame) {
        *place++ = wrap16(labels[frame]);
        place = std::ranges::copy(frames[frame], place).out;
    }
}

int32_t addRecordingSlot(speakerSubject& subject, int16_t score, bool force) {
    if (subject.numRecordings < subject.maxRecordings) {
        if (!appendRecordings(subject, 1)) return kSlotError;
        recordingsOf(subject).back().score = score;
        return wrap32(subject.numRecordings - 1);
    }

    const int32_t now = timeStampNow();
    speakerRecording* worst = worstRecording(subject, now);
    if (!worst) {
        logInfo("Error: worst score index not found, but numFiles = %d\n", wrap32(subject.numRecordings));
        return kSlotError;
    }
    // A tie is refused: against a worst score of 40, a new 40 fails and a 41 takes the slot. With
    // force the worst recording goes, even if it is better than the new one.
    if (!force && score <= worst->score) return kSlotRefused;
    worst->score = score;
    worst->timeStamp = now;
    return wrap32(worst - subject.recordings);
}

int32_t saveRecording(speakerSubject& subject, FeatureRows frames, std::span<const uint16_t> labels, int16_t score,
                      bool force) {
    const int32_t slot = addRecordingSlot(subject, score, force);
    if (slot >= 0) {
        speakerRecording& recording = subject.recordings[slot];
        // A reused slot still holds the old frames, and appendFrames adds to what is there. A
        // refusal or an error never gets here, so the stored recordings stay intact.
        resizeArray(recording.values, recording.numValues, 0);
        appendFrames(recording, frames, labels);
    }
    return slot;
}

}  // namespace zyn

using namespace zyn;

int Speaker_saveLastRecording(Speaker* speaker, uint16_t subjectId, uint32_t frameCount, uint16_t dimension,
                              int16_t* const* frames, const int16_t* labels, int16_t score, int16_t force) {
    if (!speaker) return refuse("Error: Speaker_saveLastRecording called with NULL spkr object\n");
    speakerSubject* subject = requireSubject(*speaker, subjectId);
    if (!subject) return 0;
    if (frameCount > 0 && (!frames || !labels)) return refuse("Error: Speaker_saveLastRecording called with no data\n");
    // The extra value per frame is the label. Widening to 64 bits keeps the product from wrapping.
    if (uint64_t{frameCount} * (dimension + 1u) > kMaxBlockValues) {
        return refuse("Error: a recording of %u frames is too long\n", frameCount);
    }

    FrameBlock block = gatherRows(frames, frameCount, dimension);
    const HeapVector<uint16_t> categories(labels, labels + frameCount);
    // As in Speaker_storeLastRecording, a refusal for the score still returns 1. With no frames
    // the slot is taken by an empty recording.
    return saveRecording(*subject, block.rows(), categories, score, force != 0) != kSlotError;
}
