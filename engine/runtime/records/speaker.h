// The stored names of the speaker records. Callers fill these records, so zyn/speaker_records.h declares them.
#pragma once

#include "runtime/records/record.h"
#include "zyn/speaker_records.h"

namespace zyn {

// The string is the name in stored data and does not follow the C++ name. The type can be renamed,
// but the string has to stay as it is for stored records to be recognised by it.
template <>
inline constexpr const char* kTypeName<speakerAntiVec> = "speaker/speakerAntiVec1";
// The number at the end is part of the string: this type is stored as speakerAntiData2, while
// speakerAntiData3 is a type of its own with its own string.
template <>
inline constexpr const char* kTypeName<speakerAntiData> = "speaker/speakerAntiData2";
template <>
inline constexpr const char* kTypeName<speakerAntiData3> = "speaker/speakerAntiData3";
template <>
inline constexpr const char* kTypeName<speakerDBFeats> = "speaker/speakerDBFeats1";
template <>
inline constexpr const char* kTypeName<idxInfo> = "speaker/idxInfo1";
template <>
inline constexpr const char* kTypeName<catIdxList> = "speaker/catIdxList1";
template <>
inline constexpr const char* kTypeName<speakerFeatsDB> = "speaker/speakerFeatsDB1";
template <>
inline constexpr const char* kTypeName<sfaMatrix> = "speaker/sfaMatrix1";
template <>
inline constexpr const char* kTypeName<sfaTrain> = "speaker/sfaTrain1";
// Some strings differ from their type in more than a number: sfaClassifier is stored as sfa1,
// speakerModList as modlist1 and speakerRecording as speakerVecShort1.
template <>
inline constexpr const char* kTypeName<sfaClassifier> = "speaker/sfa1";
template <>
inline constexpr const char* kTypeName<speakerModList> = "speaker/modlist1";
template <>
inline constexpr const char* kTypeName<speakerRecording> = "speaker/speakerVecShort1";
template <>
inline constexpr const char* kTypeName<speakerSubject> = "speaker/spkrSubject2";
// Speaker has the string with 6 and Speaker5 the one with 5, so the stored name tells the two
// types apart.
template <>
inline constexpr const char* kTypeName<Speaker> = "speaker/speaker6";
template <>
inline constexpr const char* kTypeName<Speaker5> = "speaker/speaker5";
template <>
inline constexpr const char* kTypeName<featCache> = "speaker/featCache1";
template <>
inline constexpr const char* kTypeName<segCache> = "speaker/segCache1";
template <>
inline constexpr const char* kTypeName<enrollCache> = "speaker/enrollCache1";
template <>
inline constexpr const char* kTypeName<userCache> = "speaker/userCache1";

}  // namespace zyn
