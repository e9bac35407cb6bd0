// UTF-8, one code point at a time, at a byte position that each call moves on.
//
// Decoding is lenient: overlong forms, surrogates and the old 5- and 6-byte sequences all pass.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/base/heap.h"

namespace zyn {

inline constexpr int32_t kNoCodePoint = -1;
inline constexpr int32_t kLargestEncodable = 0x1FFFFF;

// kNoCodePoint, with the position unchanged, at the end of the text and for a sequence that is invalid or cut short.
int32_t utf8DecodeChar(std::string_view text, size_t& position);

// False, with nothing written, when the bytes do not fit. A value outside 0 to kLargestEncodable takes no bytes.
bool utf8EncodeChar(int32_t codePoint, std::span<char> buffer, size_t& position);

void appendUtf8(HeapString& text, int32_t codePoint);

// Calls `visit` with each code point in turn, and passes over the bytes that do not decode.
template <class Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
    for (size_t position = 0; position < text.size();) {
        const int32_t codePoint = utf8DecodeChar(text, position);
        if (codePoint == kNoCodePoint) {
            ++position;
        } else {
            visit(codePoint);
        }
    }
}

}  // namespace zyn
