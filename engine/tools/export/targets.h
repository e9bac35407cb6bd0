// The small processors for which nets and searches can be exported, and how each wants its data laid out.
//
// A code name is two letters for the platform, two digits for the version of the search image, and perhaps a suffix:
// "p" for padded rows, "u" for unpacked weights, "b" for big-endian and "x" for external memory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zyn {

// The platform families, 1 to 16, that differ from the default in more than their traits.
enum TargetFamily : uint16_t {
    kFamilyYMemory = 4,        // arrays go into the second data memory
    kFamilyLongWords = 5,      // addresses count 32-bit words
    kFamilyRomSegment = 6,     // arrays go into a named segment
    kFamilyOffsetBinary = 11,  // multiplies four unsigned weights at once
    kFamilyInterleaved = 12,   // multiplies four signed weights at once
    kFamilyShortArrays = 13,   // its compiler limits the length of an array
};

enum TargetTrait : uint16_t {
    kUnpacked = 1 << 0,     // one weight per word
    kByteSwap = 1 << 1,     // 16-bit words and offsets are big-endian
    kPack24 = 1 << 2,       // three weights per word
    kLong32 = 1 << 3,       // four weights per 32-bit value, which is one word
    kPadRows = 1 << 4,      // rows, row counts and scale lists are multiples of 4
    kWord24 = 1 << 5,       // every word takes 3 bytes
    kWord32 = 1 << 6,       // every word takes 4 bytes
    kNnsvCapable = 1 << 7,  // takes multi-layer and speaker-verification nets
    kExtMem = 1 << 8,       // kFamilyShortArrays: the arrays lie in external memory
};

struct EmbeddedTarget {
    const char* codeName;
    uint16_t family;
    uint16_t wordBits;  // offsets count bytes for 8 and words otherwise
    uint16_t traits = 0;

    bool has(TargetTrait trait) const { return (traits & trait) != 0; }
    uint16_t letters() const { return static_cast<uint16_t>(codeName[0] << 8 | codeName[1]); }
    int searchVersion() const { return (codeName[2] - '0') * 10 + (codeName[3] - '0'); }
};

// The code names, in an array that lives for ever and has a null pointer after them.
std::span<const char* const> embeddedTargetsList();

// Null for a name that is not listed in exactly this spelling.
const EmbeddedTarget* embeddedTargetFind(std::string_view codeName);

}  // namespace zyn
