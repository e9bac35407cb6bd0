// The tables that turn a language's letters into phones.
//
// An array called first... holds where each owner's run begins in another array; the run ends where the next begins.
#pragma once

#include "runtime/records/record.h"

namespace zyn {

// A dictionary, and rules for the words that it lacks. Letters and phones are indexes throughout.
struct PronunModel {
    static constexpr uint8_t kBoundaryPhone = 0;
    static constexpr uint8_t kEndOfCompound = 0xFF;
    static constexpr int kLeftContextShift = 8;
    static constexpr uint16_t kWindowReference = 0x8000;  // in a replacement: the other bits are a place in the match
    static constexpr uint8_t kLastClassPhone = 244;       // a higher member means the phone at place 255 - member

    // A variant is a header, a count, that many symbols and, if another follows, its offset in little-endian bytes.
    static constexpr uint8_t kVariantFollows = 0x80;
    static constexpr int kVariantClassShift = 3;
    static constexpr int kClassCount = 16;  // parts of speech; 0 is "any"
    static constexpr int kSlotCount = 8;
    static constexpr int kVariantLinkBytes = 3;

    int32_t unused0;
    int32_t unused1;
    uint8_t letterCount;      // also the symbol for a word's boundary
    uint8_t highLetterCount;  // 0 when all letters fit 16 bits
    uint8_t compoundCount;
    uint8_t phoneCount;
    uint16_t bucketCount;
    uint16_t rewriteCount;
    uint16_t classCount;
    int32_t entryCount;
    int32_t ruleCount;
    int32_t rewriteSymbolCount;
    int32_t stringPoolSize;
    int32_t bytePoolSize;

    uint16_t* lettersLow;  // the halves of each letter's code point
    uint16_t* lettersHigh;
    uint32_t* phoneNames;  // offsets in stringPool
    uint32_t* compounds;   // likewise: a list of phones to a letter rule, but a name to a variant

    uint32_t* firstRule;     // per letter
    uint16_t* ruleWindows;   // the length of the left context above that of the whole context
    uint8_t* ruleOutputs;    // the top compoundCount phone numbers mean compounds; anything above them is silent
    uint32_t* ruleContexts;  // offsets in stringPool

    uint32_t* firstEntry;  // per bucket, which a word's first two letters choose
    uint8_t* tailLengths;  // per entry: the letters after those two
    uint32_t* tails;       // offsets in bytePool
    uint32_t* variants;    // likewise
    uint8_t* bytePool;     // ends in the checksum trailer

    uint32_t* rewritePatterns;  // where each pattern of class numbers begins in rewriteSymbols
    uint32_t* rewriteReplacements;
    uint16_t* rewriteSymbols;
    uint32_t* firstClassMember;  // in stringPool
    uint8_t* stringPool;

    std::span<uint32_t> phoneNameSpan() const { return spanOf(phoneNames, phoneCount); }
    std::span<uint32_t> compoundSpan() const { return spanOf(compounds, compoundCount); }
    std::span<uint32_t> firstRuleSpan() const { return spanOf(firstRule, letterCount); }
    std::span<uint32_t> firstEntrySpan() const { return spanOf(firstEntry, bucketCount); }
    std::span<uint8_t> bytePoolSpan() const { return spanOf(bytePool, bytePoolSize); }
    std::span<uint32_t> rewritePatternSpan() const { return spanOf(rewritePatterns, rewriteCount); }
    std::span<uint32_t> rewriteReplacementSpan() const { return spanOf(rewriteReplacements, rewriteCount); }
    std::span<uint16_t> rewriteSymbolSpan() const { return spanOf(rewriteSymbols, rewriteSymbolCount); }
    std::span<uint32_t> firstClassMemberSpan() const { return spanOf(firstClassMember, classCount); }
    std::span<uint8_t> stringPoolSpan() const { return spanOf(stringPool, stringPoolSize); }

    std::string_view textAt(uint32_t offset) const {
        return textOf(spanOf(reinterpret_cast<const char*>(stringPool), stringPoolSize).subspan(offset));
    }
    std::string_view phoneName(size_t phone) const { return textAt(phoneNames[phone]); }
};
template <>
inline constexpr const char* kTypeName<PronunModel> = "pronunx/constant4";

// A hash table from a letter in its context to its new spelling.
struct NgramTable {
    uint8_t leftContext;  // letters
    uint8_t rightContext;
    uint8_t entryWidth;  // bytes: a key, all zero in an empty entry, then a value
    uint16_t slotCount;
    int32_t areaSize;
    uint8_t* area;

    std::span<uint8_t> areaSpan() const { return spanOf(area, areaSize); }
};
template <>
inline constexpr const char* kTypeName<NgramTable> = "pronunx/ngram";

// The orthographic lexicon. It holds no words: it respells a text letter by letter.
struct OrtLexicon {
    uint8_t symbolWidth;  // bytes per letter of a key, little-endian
    uint8_t valueWidth;   // bytes of an offset in outputPool, big-endian
    uint8_t tableCount;
    uint16_t alphabetSize;
    uint16_t outputCount;
    int32_t outputPoolSize;
    int32_t* alphabet;  // ascending code points; entry 0 is never matched
    int32_t* outputs;
    char* outputPool;    // NUL-terminated UTF-8 whose code points are indexes into outputs
    NgramTable* tables;  // in the order in which they are tried

    std::span<int32_t> alphabetSpan() const { return spanOf(alphabet, alphabetSize); }
    std::span<char> outputPoolSpan() const { return spanOf(outputPool, outputPoolSize); }
    std::span<NgramTable> tableSpan() const { return spanOf(tables, tableCount); }
};
template <>
inline constexpr const char* kTypeName<OrtLexicon> = "pronunx/ortnorm3";

}  // namespace zyn
