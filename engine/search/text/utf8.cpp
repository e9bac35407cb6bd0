#include "search/text/utf8.h"

#include <bit>

namespace zyn {
namespace {

constexpr int kPayloadBits = 6;  // of a continuation byte
constexpr uint8_t kPayloadMask = 0x3F;
constexpr uint8_t kContinuationMark = 0x80;
constexpr size_t kLongestDecoded = 6;
constexpr size_t kLongestEncoded = 4;

size_t encodedLength(int32_t codePoint) {
    if (codePoint < 0 || codePoint > kLargestEncodable) return 0;
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : kLongestEncoded;
}

}  // namespace

int32_t utf8DecodeChar(std::string_view text, size_t& position) {
    if (position >= text.size()) return kNoCodePoint;
    const auto lead = static_cast<uint8_t>(text[position]);
    const size_t length = std::countl_one(lead);
    if (length == 0) return text[position++];
    if (length == 1 || length > kLongestDecoded || length > text.size() - position) return kNoCodePoint;

    int32_t codePoint = lead & (0x7F >> length);
    for (const char byte : text.substr(position + 1, length - 1)) {
        if ((static_cast<uint8_t>(byte) & ~kPayloadMask) != kContinuationMark) return kNoCodePoint;
        codePoint = codePoint << kPayloadBits | (byte & kPayloadMask);
    }
    position += length;
    return codePoint;
}

bool utf8EncodeChar(int32_t codePoint, std::span<char> buffer, size_t& position) {
    const size_t length = encodedLength(codePoint);
    if (length == 0) return true;
    if (position + length > buffer.size()) return false;

    for (size_t i = length - 1; i > 0; --i, codePoint >>= kPayloadBits) {
        buffer[position + i] = static_cast<char>(kContinuationMark | (codePoint & kPayloadMask));
    }
    const int leadMark = length > 1 ? 0xFF00 >> length : 0;
    buffer[position] = static_cast<char>(leadMark | codePoint);
    position += length;
    return true;
}

void appendUtf8(HeapString& text, int32_t codePoint) {
    char bytes[kLongestEncoded];
    size_t length = 0;
    utf8EncodeChar(codePoint, bytes, length);
    text.append(bytes, length);
}

}  // namespace zyn
