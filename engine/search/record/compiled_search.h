// How to read a compiled search (runtime/records/search.h): its flags, its marks and its arcs.
//
// Loop states have the numbers 0, 1, ... in graph order. All others count down from the last number, so along a chain
// a state's predecessor is state + 1, and such arcs are not stored. The graph's start and end are not arcs either: see
// entryStates and exitStates. Nothing here checks the record; whoever loads one does that once.
#pragma once

#include "acoustic/names/names.h"
#include "runtime/objects/owned.h"
#include "runtime/records/search.h"

namespace zyn {

// Bits of `flags`.
inline constexpr uint16_t kSearchHasSpotParams = 0x01;   // the penalty is subtracted per frame, not added on leaving
inline constexpr uint16_t kSearchHasSubsetMarks = 0x02;  // see kMarkOutsideSubset
inline constexpr uint16_t kSearchAllSearches = 0x08;     // on all that the current builders make
inline constexpr uint16_t kSearchJoinedGraph = 0x10;     // penalties come from paramA, and all states share one paramB
inline constexpr uint16_t kSearchDecoderFlag = 0x20;     // only carried from files to the decoders
inline constexpr uint16_t kSearchSpeakerNets = 0x40;     // svModel follows svMode
inline constexpr uint16_t kSearchHasConfidence = 0x80;   // confidence statistics or a prior
inline constexpr uint16_t kSearchFutureFlags = 0xFF00;

// Bits of `arcStart`.
inline constexpr uint32_t kArcIndexMask = 0x1FFFFFFF;
inline constexpr uint32_t kMarkEndsNamedWord = 1u << 29;  // only with kSearchJoinedGraph
inline constexpr uint32_t kMarkOutsideSubset = 1u << 30;  // only with kSearchHasSubsetMarks
inline constexpr uint32_t kMarkParity = 1u << 31;         // alternates along the arcs

// In predCount: the only predecessor is state + 1. In succCount: the only successor is state - 1.
inline constexpr uint16_t kChainArc = 0xFFFF;

// Path-score units per natural-log unit, as in a state record's penalty.
inline constexpr int kScoreScaleBits = 5;
inline constexpr int kScoreScale = 1 << kScoreScaleBits;

inline constexpr int16_t kNoSpeakerMode = -1024;  // svMode
inline constexpr uint16_t kFillerSlots = 3;       // garbage, any and nota, which end the score vector

inline bool isSpottingSearch(const SearchBody& search) { return search.entryValues != nullptr; }

inline const amodel2& stateRecordOf(const searchfC16& search, uint32_t state) {
    return search.stateRecords[search.stateRecordIndex[state]];
}

// Stored arcs: none where the count is kChainArc.

constexpr uint32_t storedArcCount(uint16_t count) { return count == kChainArc ? 0 : count; }

inline std::span<uint32_t> storedPredecessors(const SearchBody& search, uint32_t state) {
    return {search.arcs + (search.arcStart[state] & kArcIndexMask), storedArcCount(search.predCount[state])};
}

// States and labels. If the state ends a word, a word label comes first.
inline std::span<uint32_t> storedSuccessors(const SearchBody& search, uint32_t state) {
    return {std::to_address(storedPredecessors(search, state).end()), storedArcCount(search.succCount[state])};
}

// The arcs on one side of a state, stored or not, for code that need not tell the two apart. Iterators point into it.
class StateArcs {
public:
    explicit StateArcs(std::span<const uint32_t> stored) : stored_(stored) {}
    explicit StateArcs(uint32_t neighbour) : neighbour_(neighbour), chained_(true) {}

    const uint32_t* begin() const { return chained_ ? &neighbour_ : stored_.data(); }
    const uint32_t* end() const { return begin() + size(); }
    size_t size() const { return chained_ ? 1 : stored_.size(); }
    bool empty() const { return size() == 0; }
    uint32_t operator[](size_t index) const { return begin()[index]; }

private:
    std::span<const uint32_t> stored_;
    uint32_t neighbour_ = 0;
    bool chained_ = false;
};

inline StateArcs predecessorsOf(const SearchBody& search, uint32_t state) {
    return search.predCount[state] == kChainArc ? StateArcs(state + 1) : StateArcs(storedPredecessors(search, state));
}

inline StateArcs successorsOf(const SearchBody& search, uint32_t state) {
    return search.succCount[state] == kChainArc ? StateArcs(state - 1) : StateArcs(storedSuccessors(search, state));
}

// What an arc leads to.

inline bool isStateArc(const SearchBody& search, uint32_t arc) { return arc < search.numStates; }
inline uint32_t labelOfArc(const SearchBody& search, uint32_t arc) { return arc - search.numStates; }
inline bool isWordArc(const SearchBody& search, uint32_t arc) {
    return !isStateArc(search, arc) && labelOfArc(search, arc) < search.numWords;
}
inline bool isPhoneArc(const SearchBody& search, uint32_t arc) {
    return !isStateArc(search, arc) && labelOfArc(search, arc) >= search.numWords;
}

inline const char* labelText(const SearchBody& search, uint32_t label) {
    return search.labelPool + search.labelOffsets[label];
}

// The word that a nota word stands against; any other word itself.
inline uint16_t notaTargetOf(const SearchBody& search, uint16_t word) {
    return word < search.notaMapSpan().size() ? search.notaMap[word] : word;
}

// The acoustic model that owns a score slot, given each model's first slot. Slots past the end go to the last model.
uint16_t findNamesIndex(std::span<const uint16_t> namesOffsets, uint16_t slot);

// A deep copy, except that its traceback store is growable: backTableSize is 0.
Owned<searchfC16> cloneSearch(const searchfC16& search);

// The same into a zero-filled record, for one that lies inside another.
void copySearch(searchfC16& destination, const searchfC16& source);

}  // namespace zyn
