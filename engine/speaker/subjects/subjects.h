// The subjects of a speaker object. zyn/speaker_records.h has the layouts.
#pragma once

#include "runtime/objects/owned.h"
#include "runtime/records/nets.h"
#include "runtime/records/speaker.h"

namespace zyn {

inline std::span<speakerSubject> subjectsOf(const Speaker& speaker) {
    return spanOf(speaker.subjects, speaker.numSubjects);
}

inline std::span<speakerRecording> recordingsOf(const speakerSubject& subject) {
    return spanOf(subject.recordings, subject.numRecordings);
}

// Null for an unknown ID.
speakerSubject* findSubject(const Speaker& speaker, uint16_t subjectId);

// The same, with the error line.
speakerSubject* requireSubject(const Speaker& speaker, uint16_t subjectId);

// Whether the object is made for frames of so many values. Logs when it is not.
bool hasDimension(const Speaker& speaker, size_t dimension);

// Frees the recordings and all that adaptation made. The subject keeps its ID and its settings.
void freeSubjectMemory(speakerSubject& subject);

// Grows an array of `count` elements by one. Several arrays may share the count, so raising it is left to the caller.
template <class T>
T& appendAt(T*& array, size_t count, std::type_identity_t<T> element) {
    resizeArray(array, count, count + 1);
    return array[count - 1] = element;
}

// Frees an array of records with all that they own.
template <class Record, std::integral Count>
void clearRecords(Record*& records, Count& count) {
    for (Record& record : spanOf(records, count)) clearRecord(record);
    resizeArray(records, count, 0);
}

// Sets a member whose count is "0 or 1", though a file may have brought more. The replacement may be null.
template <class Record>
void replaceOptional(Record*& member, uint16_t& count, std::type_identity_t<Owned<Record>> replacement) {
    clearRecords(member, count);
    count = replacement != nullptr;
    member = replacement.release();
}

}  // namespace zyn
