// The phonological rules of a pronunciation model. Every name is a NUL-terminated text in the rules' pool.
#pragma once

#include "runtime/records/record.h"

namespace zyn {

// A symbol with this bit stands for the phone that was matched at the pattern position in its other bits.
inline constexpr uint16_t kBackReference = 0x8000;

// A class of phones: it matches where any of its symbols does.
struct PhonElement {
    uint16_t symbolCount;
    uint16_t* symbols;

    std::span<uint16_t> symbolSpan() const { return spanOf(symbols, symbolCount); }
};

struct PhonRule {
    static constexpr uint16_t kOwnModeMask = 0x3;  // counts only in a fixed or self-moded rule
    static constexpr uint16_t kFixed = 0x4;        // no mode word or list of rule names changes its mode
    static constexpr uint16_t kSelfModed = 0x8;    // can be switched on and off, but is on only in its own mode
    static constexpr int kGroupShift = 4;

    uint16_t nameOffset;
    uint16_t modeWord;
    uint16_t patternLength;
    uint16_t replacementLength;
    uint16_t* pattern;      // elements
    uint16_t* replacement;  // symbols

    uint16_t group() const { return modeWord >> kGroupShift; }
    std::span<uint16_t> patternSpan() const { return spanOf(pattern, patternLength); }
    std::span<uint16_t> replacementSpan() const { return spanOf(replacement, replacementLength); }
};

struct PhonRules {
    uint16_t ruleCount;
    uint16_t groupCount;
    uint16_t symbolCount;
    uint16_t elementCount;
    uint16_t setCount;         // one set per dialect
    uint16_t matrixSize;       // bytes
    uint16_t defaultSetCount;  // the leading sets that the default selection merges
    PhonRule* rules;           // in the order of application
    PhonElement* elements;
    uint32_t* symbolNames;  // a phone's name, or "#" for a boundary
    uint32_t* setNames;
    uint8_t* modeMatrix;  // two bits for entry group + set * groupCount, low bits first
    uint32_t poolSize;
    char* pool;

    std::span<PhonRule> ruleSpan() const { return spanOf(rules, ruleCount); }
    std::span<PhonElement> elementSpan() const { return spanOf(elements, elementCount); }
    std::span<uint32_t> symbolNameSpan() const { return spanOf(symbolNames, symbolCount); }
    std::span<uint32_t> setNameSpan() const { return spanOf(setNames, setCount); }
    std::span<uint8_t> modeMatrixSpan() const { return spanOf(modeMatrix, matrixSize); }
    std::span<char> poolSpan() const { return spanOf(pool, poolSize); }

    // Empty for an offset outside the pool.
    std::string_view textAt(uint32_t offset) const {
        return offset < poolSpan().size() ? textOf(poolSpan().subspan(offset)) : std::string_view();
    }
};

template <>
inline constexpr const char* kTypeName<PhonElement> = "usearch/phonelement";
template <>
inline constexpr const char* kTypeName<PhonRule> = "usearch/phonrule";
template <>
inline constexpr const char* kTypeName<PhonRules> = "usearch/phonrules";

}  // namespace zyn
