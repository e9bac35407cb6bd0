// The compiled search in all its stored layouts, and the word-id map that may be stored beside one.
//
// A compiled search is everything a recogniser may hear, ready for the decoders: HMM states joined by arcs, with the
// texts of the words and phones that they end. searchfC16 is the current layout; search/record/compiled_search.h says
// how to walk it. The older ones are only upgraded (search/record/versions.h).
#pragma once

#include "runtime/records/record.h"

namespace zyn {

// What a state scores and how long it lasts. States share these records.
struct amodel2 {
    uint8_t minFrames;
    uint8_t maxFrames;
    uint16_t model;    // slot in the score vector
    uint16_t svModel;  // slot in the speaker net's scores
    int16_t penalty;   // 1/32 natural-log units; the search's flags say when it applies

    bool operator==(const amodel2&) const = default;
};
template <>
inline constexpr const char* kTypeName<amodel2> = "usearch/amodel2";

// The state record from before speaker nets.
struct amodel {
    uint8_t minFrames;
    uint8_t maxFrames;
    uint16_t model;
    int16_t penalty;
};
template <>
inline constexpr const char* kTypeName<amodel> = "usearch/amodel";

// What all layouts share. A member that an early layout does not store stays zero in it.
struct SearchBody {
    uint16_t numStateRecords;
    uint16_t numEntries;
    uint16_t numExits;
    uint16_t numEntryValues;  // numEntries in a spotting search, else 0
    uint16_t numExitValues;   // numExits or 0
    uint16_t numNotaMap;      // numWords or 0
    uint16_t numLabels;       // the words, then the phones
    uint16_t numWords;
    uint16_t numOutputs;  // length of the score vector; the filler slots come last
    uint16_t numModels;
    uint32_t numStates;
    uint32_t numLoopStates;  // those with a predecessor at or after themselves; they have the lowest numbers
    uint32_t numArcs;
    uint32_t labelPoolSize;
    float frameMs;

    uint16_t* namesOffset;  // per acoustic model: its first score slot
    uint32_t* namesCrcs;    // per acoustic model: the checksum of its names object
    uint32_t* labelOffsets;
    char* labelPool;

    uint16_t* stateRecordIndex;  // per state, like the next three
    uint16_t* succCount;
    uint16_t* predCount;
    uint32_t* arcStart;  // index of the state's predecessor arcs, which its successor arcs follow, and three marks
    uint32_t* arcs;      // a state, or numStates + a label

    uint32_t* entryStates;  // descending
    uint32_t* exitStates;
    int16_t* entryValues;  // paramA per entry state
    int16_t* exitValues;   // paramC per exit state

    uint16_t flags;
    uint32_t stateValueCount;  // numStates or 0
    int16_t* stateValues;
    uint32_t lmSize;
    int16_t* lmData;
    uint16_t* notaMap;  // per word: itself, or x for the word "nota#x". Absent means the identity.

    std::span<uint16_t> namesOffsetSpan() const { return spanOf(namesOffset, numModels); }
    std::span<uint32_t> namesCrcSpan() const { return spanOf(namesCrcs, numModels); }
    std::span<uint32_t> labelOffsetSpan() const { return spanOf(labelOffsets, numLabels); }
    std::span<uint16_t> stateRecordIndexSpan() const { return spanOf(stateRecordIndex, numStates); }
    std::span<uint16_t> succCountSpan() const { return spanOf(succCount, numStates); }
    std::span<uint16_t> predCountSpan() const { return spanOf(predCount, numStates); }
    std::span<uint32_t> arcStartSpan() const { return spanOf(arcStart, numStates); }
    std::span<uint32_t> arcSpan() const { return spanOf(arcs, numArcs); }
    std::span<uint32_t> entryStateSpan() const { return spanOf(entryStates, numEntries); }
    std::span<uint32_t> exitStateSpan() const { return spanOf(exitStates, numExits); }
    std::span<int16_t> entryValueSpan() const { return spanOf(entryValues, numEntryValues); }
    std::span<int16_t> exitValueSpan() const { return spanOf(exitValues, numExitValues); }
    std::span<int16_t> stateValueSpan() const { return spanOf(stateValues, stateValueCount); }
    std::span<uint16_t> notaMapSpan() const { return spanOf(notaMap, numNotaMap); }
};

}  // namespace zyn

// The two newest layouts cross the C interface as opaque types, so they are global.

struct searchfC15 : zyn::SearchBody {
    zyn::amodel2* stateRecords;
    int16_t svMode;  // speaker-net mode times 1024

    std::span<zyn::amodel2> stateRecordSpan() const { return zyn::spanOf(stateRecords, numStateRecords); }
};

struct searchfC16 : searchfC15 {
    int32_t backTableSize;  // of the fast decoder's traceback store; 0 for one that grows
    int16_t confStat0;      // these four feed the confidence score
    int16_t confStat1;
    int16_t confStat2;
    float prior;
};

namespace zyn {

using ::searchfC15;
using ::searchfC16;
template <>
inline constexpr const char* kTypeName<searchfC15> = "usearch/searchfC15";
template <>
inline constexpr const char* kTypeName<searchfC16> = "usearch/searchfC16";

// The layouts from before speaker nets.
template <int kLayout>
struct EarlySearch : SearchBody {
    amodel* stateRecords;

    uint16_t spareCount;  // layouts 13 and 14
    int16_t* spareList;

    uint16_t retiredCount;  // layout 10; nothing reads these any more
    int32_t* retiredList;
    int16_t retired0;
    int16_t retired1;
    int16_t retired2;

    std::span<amodel> stateRecordSpan() const { return spanOf(stateRecords, numStateRecords); }
};

using searchfC10 = EarlySearch<10>;
using searchfC11 = EarlySearch<11>;
using searchfC12 = EarlySearch<12>;
using searchfC13 = EarlySearch<13>;
using searchfC14 = EarlySearch<14>;
template <>
inline constexpr const char* kTypeName<searchfC10> = "usearch/searchfC10";
template <>
inline constexpr const char* kTypeName<searchfC11> = "usearch/searchfC11";
template <>
inline constexpr const char* kTypeName<searchfC12> = "usearch/searchfC12";
template <>
inline constexpr const char* kTypeName<searchfC13> = "usearch/searchfC13";
template <>
inline constexpr const char* kTypeName<searchfC14> = "usearch/searchfC14";

// Maps the word ids on the right side of a parser's labels to their places in a widorder list.
struct WordIdMap {
    uint16_t rightWordCount;
    uint16_t widCount;
    uint16_t widBytes;
    uint16_t* widIndex;    // per right-side word id: its place in the list
    uint16_t* widOffsets;  // per place: where its id starts in widIds
    char* widIds;

    std::span<uint16_t> widIndexSpan() const { return spanOf(widIndex, rightWordCount); }
    std::span<uint16_t> widOffsetSpan() const { return spanOf(widOffsets, widCount); }
    std::span<char> widIdSpan() const { return spanOf(widIds, widBytes); }
};
template <>
inline constexpr const char* kTypeName<WordIdMap> = "usearch/parserC16.0";

}  // namespace zyn
