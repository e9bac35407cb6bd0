// The tables that normalise written text: compiled rewrite rules, and the costs that cut a text into words.
//
// An array called first... holds where each owner's run begins in another array; the run ends where the next begins.
#pragma once

#include "runtime/records/record.h"

namespace zyn {

// A rule's pattern is a small graph of elements. Each of the rule's groups names an element at which a match can begin.
struct RegexpRules {
    // Bits of a rule's mask. The others are the condition bits that it requires.
    static constexpr uint16_t kRescan = 0x8000;

    // Bits of an element's flags.
    static constexpr uint16_t kNegate = 1;
    static constexpr uint16_t kSet = 2;      // the operand is a set number
    static constexpr uint16_t kLiteral = 4;  // the operand is an offset in literalPool
    static constexpr int kCaptureShift = 8;

    // Operands of the other elements. Any lower value is an offset in codePointPool.
    static constexpr uint16_t kTextEnd = 0xFFFD;
    static constexpr uint16_t kAnyCodePoint = 0xFFFE;
    static constexpr uint16_t kTextStart = 0xFFFF;

    uint16_t ruleCount;
    uint16_t setCount;
    uint16_t literalPoolSize;
    uint16_t codePointPoolSize;
    uint16_t groupCount;
    uint16_t elementCount;
    uint16_t successorCount;
    uint16_t memberCount;

    uint16_t* unusedPerRule;
    uint16_t* firstElement;  // per rule
    uint16_t* firstGroup;
    uint16_t* templates;  // offsets in literalPool
    uint16_t* masks;
    uint16_t* groupElements;
    uint16_t* elementFlags;
    uint16_t* operands;
    uint16_t* firstSuccessor;  // per element
    uint16_t* successors;      // element numbers; one past the rule's own elements completes the match
    uint16_t* firstMember;     // per set
    uint16_t* members;         // offsets in codePointPool; code point 0 joins its neighbours into a range
    char* literalPool;         // NUL-terminated texts
    char* codePointPool;       // UTF-8

    std::span<uint16_t> firstElementSpan() const { return spanOf(firstElement, ruleCount); }
    std::span<uint16_t> firstGroupSpan() const { return spanOf(firstGroup, ruleCount); }
    std::span<uint16_t> templateSpan() const { return spanOf(templates, ruleCount); }
    std::span<uint16_t> groupElementSpan() const { return spanOf(groupElements, groupCount); }
    std::span<uint16_t> firstSuccessorSpan() const { return spanOf(firstSuccessor, elementCount); }
    std::span<uint16_t> successorSpan() const { return spanOf(successors, successorCount); }
    std::span<uint16_t> firstMemberSpan() const { return spanOf(firstMember, setCount); }
    std::span<uint16_t> memberSpan() const { return spanOf(members, memberCount); }
    std::span<char> literalPoolSpan() const { return spanOf(literalPool, literalPoolSize); }
};
template <>
inline constexpr const char* kTypeName<RegexpRules> = "textnorm/regexpC5";

// The same layout under its earlier name.
inline constexpr const char* kRegexpC4TypeName = "textnorm/regexpC4";

// What it costs for one code point to follow another.
struct BigramTable {
    static constexpr int kCostShift = 16;

    uint16_t defaultCost;
    uint16_t codePointCount;
    uint16_t unused;
    uint16_t pairCount;
    int32_t* codePoints;  // ascending
    uint16_t* firstPair;  // per code point, as the first of a pair
    uint32_t* pairs;      // the cost above the index of the second code point; each run ascends by that index

    std::span<int32_t> codePointSpan() const { return spanOf(codePoints, codePointCount); }
    std::span<uint16_t> firstPairSpan() const { return spanOf(firstPair, codePointCount); }
    std::span<uint32_t> pairSpan() const { return spanOf(pairs, pairCount); }
};
template <>
inline constexpr const char* kTypeName<BigramTable> = "utterance/word";

}  // namespace zyn
