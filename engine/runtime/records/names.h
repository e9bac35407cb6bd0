// The names object, which says what an acoustic net's outputs stand for.
//
// Its states lie in four ranges: real states, each a net output; tied states, each scored as a real one; extra states,
// which have no output; and max-model states, each the best of one context list. Its phone indexes count the phone
// records first and then the maps, which are further names for a phone with duration bounds of their own.
#pragma once

#include "runtime/records/record.h"
#include "zyn/names.h"

namespace zyn {

// In a context list or table both mean that the context has no state. As a centre state, kNoState means that the phone
// has no centre part, and kMissingState that it has one whose state is missing.
inline constexpr uint16_t kMissingState = 0xFFFE;
inline constexpr uint16_t kNoState = 0xFFFF;
constexpr bool isState(uint16_t entry) { return entry < kMissingState; }

// A phone in list form has a state for each left neighbour, a centre state, and a state for each right neighbour. A
// list is empty, or has an entry per phone record and perhaps one more: its max-model state.
// A phone in table form has a state for each position, left neighbour and right neighbour, in that order.
struct Triphone {
    uint16_t leftCount;
    uint16_t rightCount;
    uint16_t centreState;
    uint16_t spareWord;
    uint16_t minDuration;  // ms; 0 when the model gives none
    uint16_t maxDuration;  // likewise
    uint32_t nameOffset;   // into phoneNames
    uint16_t* leftStates;
    uint16_t* rightStates;
    uint16_t positionCount;  // 0 in list form
    uint32_t contextStateCount;
    uint16_t* contextStates;

    std::span<uint16_t> leftSpan() const { return spanOf(leftStates, leftCount); }
    std::span<uint16_t> rightSpan() const { return spanOf(rightStates, rightCount); }
    std::span<uint16_t> contextSpan() const { return spanOf(contextStates, contextStateCount); }
};
template <>
inline constexpr const char* kTypeName<Triphone> = "nn/triphone";

// The phone of the previous layout, which knew only the list form.
struct ListPhone {
    uint16_t leftCount;
    uint16_t rightCount;
    uint16_t centreState;
    uint16_t spareWord;
    uint16_t minDuration;
    uint16_t maxDuration;
    uint32_t nameOffset;
    uint16_t* leftStates;
    uint16_t* rightStates;

    std::span<uint16_t> leftSpan() const { return spanOf(leftStates, leftCount); }
    std::span<uint16_t> rightSpan() const { return spanOf(rightStates, rightCount); }
};
template <>
inline constexpr const char* kTypeName<ListPhone> = "nn/phone";

struct PhoneMap {
    uint32_t nameOffset;   // into phoneNames
    uint16_t phone;        // the phone record that the name stands for
    uint16_t minDuration;  // ms
    uint16_t maxDuration;  // ms
};
template <>
inline constexpr const char* kTypeName<PhoneMap> = "nn/map";

template <class Phone>
struct NamesLayout {
    uint16_t phoneCount;
    uint16_t mapCount;
    Phone* phones;
    PhoneMap* maps;
    uint32_t phoneNamesSize;
    char* phoneNames;          // NUL-terminated names of phones and maps
    uint16_t silenceCategory;  // the phone record of ".pau"
    uint16_t stateCount;       // of all four ranges
    uint32_t* stateNameOffsets;
    uint32_t stateNamesSize;
    char* stateNames;
    uint16_t tiedCount;
    uint16_t* tiedTargets;  // the real state of each tied state
    uint16_t realCount;
    uint16_t extraCount;

    std::span<Phone> phoneSpan() const { return spanOf(phones, phoneCount); }
    std::span<PhoneMap> mapSpan() const { return spanOf(maps, mapCount); }
    std::span<char> phoneNameSpan() const { return spanOf(phoneNames, phoneNamesSize); }
    std::span<uint32_t> stateNameOffsetSpan() const { return spanOf(stateNameOffsets, stateCount); }
    std::span<char> stateNameSpan() const { return spanOf(stateNames, stateNamesSize); }
    std::span<uint16_t> tiedTargetSpan() const { return spanOf(tiedTargets, tiedCount); }

    // Some objects have fewer states than these say.
    size_t firstExtraState() const { return size_t{realCount} + tiedCount; }
    size_t firstMaxModelState() const { return firstExtraState() + extraCount; }
};

}  // namespace zyn

struct descript3 : zyn::NamesLayout<zyn::Triphone> {};
struct descript2 : zyn::NamesLayout<zyn::ListPhone> {};

namespace zyn {

using Names = descript3;

template <>
inline constexpr const char* kTypeName<descript3> = "nn/descript3";
template <>
inline constexpr const char* kTypeName<descript2> = "nn/descript2";

}  // namespace zyn
