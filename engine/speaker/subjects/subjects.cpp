/*
 * Creates, copies and frees speaker objects, and manages the subjects in them. Subjects lie in one
 * contiguous array that is searched by ID, so adding or removing one may move the others, and a
 * pointer from findSubject should not be kept across such a call. Speaker_create sizes the ring
 * and adds the first subject through the same appendSubject that Speaker_addSubject uses.
 */
#include "speaker/subjects/subjects.h"

#include <cmath>

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "speaker/subjects/refusal.h"
#include "speaker/subjects/row_arrays.h"
#include "zyn/speaker.h"

namespace zyn {
namespace {

constexpr uint16_t kReservedSubjectId = 0xFFFF;
constexpr double kRingMsPerState = 200;
// A new speaker has its stop index equal to the ring length, so the length itself must stay below
// the marker.
constexpr int kMaxRingFrames = ZYN_SPEAKER_NO_FRAME - 1;

// The recording limit is copied from the speaker, and each subject then follows its own copy.
// Callers have to rule out a duplicate ID first.
void appendSubject(Speaker& speaker, uint16_t subjectId) {
    speakerSubject& subject = appendAt(speaker.subjects, speaker.numSubjects++, {});
    subject.subjectId = subjectId;
    subject.maxRecordings = speaker.maxRecordings;
    subject.sampleJitter = 0.06f;
    // Nothing reads these four, but files carry them.
    subject.trainParam2 = 512;
    subject.trainParam3 = 0.166667f;
    subject.trainParam4 = 0.95f;
    subject.trainParam5 = 1;
}

Owned<Speaker> speakerWithRing(uint16_t frames, uint16_t dimension) {
    auto speaker = makeRecord<Speaker>();
    // The ring's sizes are stored twice and have to agree. They are set before allocateArrays,
    // which gets nothing but the record to size the values by.
    speaker->featBufDims[0] = speaker->featBufLen = frames;
    speaker->featBufDims[1] = speaker->featDim = dimension;
    speaker->featBufSize = speaker->featBufLen * dimension;
    allocateArrays(*speaker);
    // framesHeld takes this marker as a ring without frames.
    speaker->featStartIdx = ZYN_SPEAKER_NO_FRAME;
    speaker->featStopIdx = frames;  // so that the first frame goes to row 0
    return speaker;
}

}  // namespace

speakerSubject* findSubject(const Speaker& speaker, uint16_t subjectId) {
    for (speakerSubject& subject : subjectsOf(speaker)) {
        if (subject.subjectId == subjectId) return &subject;
    }
    return nullptr;
}

speakerSubject* requireSubject(const Speaker& speaker, uint16_t subjectId) {
    if (speakerSubject* subject = findSubject(speaker, subjectId)) return subject;
    return refuse("Error: subject ID %d not found in speaker object\n", subjectId);
}

bool hasDimension(const Speaker& speaker, size_t dimension) {
    if (dimension == speaker.featDim) return true;
    return refuse("Error: feature dimension %d not the same as expected value %d\n", wrap32(dimension),
                  speaker.featDim);
}

// Releases what the subject has learned and stored but keeps its ID, recording limit and training
// settings. Speaker_reset can thus leave the subject in place, ready for new recordings.
void freeSubjectMemory(speakerSubject& subject) {
    clearRecords(subject.recordings, subject.numRecordings);
    clearRecords(subject.targetNet, subject.numTargetNets);
    clearRecords(subject.antiNet, subject.numAntiNets);
    resizeArray(subject.inputMask, subject.inputMaskLen, 0);
    resizeArray(subject.ignoreList, subject.ignoreLen, 0);
    subject.adapted = 0;
}

}  // namespace zyn

using namespace zyn;

Speaker* Speaker_create(uint16_t subjectId, uint32_t maxRecordings, uint32_t numStates, int16_t frameSize,
                        int16_t featDim) {
    if (numStates == 0 || frameSize <= 0) {
        return refuse("Error in Speaker_create(): numStates = %u, frameSize = %d\n", numStates, frameSize);
    }
    if (featDim < 1) return refuse("Error in Speaker_create(): featDim = %d\n", featDim);
    if (subjectId == kReservedSubjectId) return refuse("Error: subject ID of %d is not allowed\n", subjectId);

    // With 30 states and a frame size of 15 this is 30 * 200 / 15 = 400 frames. The number stays
    // in 64 bits until it has passed the limit, since narrowing it first could turn an oversized
    // ring into a small one.
    const auto frames = static_cast<uint64_t>(std::llround(numStates * kRingMsPerState / frameSize));
    // Two limits apply: row indices must stay below the marker, and all values must fit in one
    // heap block.
    const uint64_t mostFrames = std::min<uint64_t>(kMaxRingFrames, kMaxBlockValues / featDim);
    if (frames > mostFrames) {
        return refuse("Error: circular buffer too long at %u frames (max is %d)\n", saturate<uint32_t>(frames),
                      static_cast<int>(mostFrames));
    }

    Owned<Speaker> speaker = speakerWithRing(static_cast<uint16_t>(frames), featDim);
    speaker->recordFeats = speaker->keepAlignment = 1;
    speaker->maxRecordings = maxRecordings;
    appendSubject(*speaker, subjectId);
    // From here the caller owns the speaker and frees it with Speaker_destroy.
    return speaker.release();
}

int Speaker_destroy(Speaker* speaker) {
    if (!speaker) return refuse("Error: Speaker_destroy called with NULL speaker object\n");
    RecordDeleter()(speaker);
    return 1;
}

Speaker* Speaker_clone(const Speaker* speaker) { return speaker ? cloneRecord(*speaker).release() : nullptr; }

// Builds a temporary Speaker that shares the earlier object's memory, then clones it, so the
// result is separate and the argument remains the caller's.
Speaker* Speaker_convertFrom5(const Speaker5* earlier) {
    if (!earlier) return nullptr;
    Speaker view = earlier->speaker;  // borrows everything
    view.antiData = earlier->taggedAntiData ? &earlier->taggedAntiData->store : nullptr;
    // The count follows the pointer, 1 with a store and 0 without, so that the clone does not look
    // for a record that is absent.
    view.numAntiData = view.antiData != nullptr;
    return Speaker_clone(&view);
}

int Speaker_findSubjectIdx(const Speaker* speaker, uint16_t subjectId) {
    if (!speaker) return refuse("Error: Speaker_findSubjectIdx called with NULL speaker object\n");
    const speakerSubject* subject = findSubject(*speaker, subjectId);
    // The index is valid only until a removal shifts the later subjects down.
    return subject ? static_cast<int>(subject - speaker->subjects) : -1;
}

int Speaker_addSubject(Speaker* speaker, uint16_t subjectId) {
    if (!speaker) return refuse("Error: Speaker_addSubject called with NULL speaker object\n");
    if (findSubject(*speaker, subjectId)) {
        return refuse("Error: subject ID %d already exists in speaker object\n", subjectId);
    }
    // Keeps the count within 16 bits, the width in which Speaker_IDlist reports it.
    if (speaker->numSubjects == UINT16_MAX) return refuse("Error: no room for subject ID %d\n", subjectId);
    appendSubject(*speaker, subjectId);
    return 1;
}

int Speaker_removeSubject(Speaker* speaker, uint16_t subjectId) {
    if (!speaker) return refuse("Error: Speaker_removeSubject called with NULL speaker object\n");
    const std::span<speakerSubject> subjects = subjectsOf(*speaker);
    if (subjects.empty()) return 1;

    if (speakerSubject* subject = findSubject(*speaker, subjectId)) {
        // The memory has to be released before the copy below overwrites the pointers to it.
        // Removing 5 from IDs 3, 5, 8 gives 3, 8, 8, and the resize then drops the last entry,
        // whose pointers now belong to the one before it.
        freeSubjectMemory(*subject);
        std::copy(subject + 1, std::to_address(subjects.end()), subject);
        resizeArray(speaker->subjects, speaker->numSubjects, subjects.size() - 1);
    } else {
        // An unknown ID only brings a warning, and the call still returns 1.
        logInfo("Warning: subject ID %d not found in speaker object\n", subjectId);
    }
    return 1;
}

int Speaker_reset(Speaker* speaker, uint16_t subjectId) {
    if (!speaker) return refuse("Error: Speaker_reset called with NULL speaker object\n");
    speakerSubject* subject = requireSubject(*speaker, subjectId);
    if (subject) freeSubjectMemory(*subject);
    return subject != nullptr;
}

// Either output may be null. Both are cleared before the speaker is checked, so a failed call
// leaves no stale values. The result says whether subjectId is among the subjects, and the caller
// owns the array of IDs.
int Speaker_IDlist(const Speaker* speaker, uint16_t subjectId, uint16_t** ids, uint16_t* count) {
    if (ids) *ids = nullptr;
    if (count) *count = 0;
    if (!speaker) return refuse("Warning: Speaker_IDlist called with NULL speaker object\n");

    const std::span<const speakerSubject> subjects = subjectsOf(*speaker);
    if (ids) {
        *ids = newArray<uint16_t>(subjects.size());
        std::ranges::transform(subjects, *ids, &speakerSubject::subjectId);
    }
    if (count) *count = static_cast<uint16_t>(subjects.size());
    return findSubject(*speaker, subjectId) != nullptr;
}

int Speaker_noop(void) { return 0; }
