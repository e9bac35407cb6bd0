#include "runtime/objects/wire.h"

#include <bit>
#include <cstring>

namespace zyn {
namespace {

uint16_t byteSwapped(uint16_t word) { return __builtin_bswap16(word); }
uint32_t byteSwapped(uint32_t word) { return __builtin_bswap32(word); }
uint64_t byteSwapped(uint64_t word) { return __builtin_bswap64(word); }

template <class Word>
void copySwapped(uint8_t* to, const uint8_t* from, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Word word;
        std::memcpy(&word, from + i * sizeof word, sizeof word);
        word = byteSwapped(word);
        std::memcpy(to + i * sizeof word, &word, sizeof word);
    }
}

// Converts either way. Floats travel as their bit patterns, so no NaN is altered.
void copyBigEndian(void* to, const void* from, size_t count, size_t width) {
    auto* target = static_cast<uint8_t*>(to);
    const auto* source = static_cast<const uint8_t*>(from);
    if (count == 0) return;
    if (width == 1 || std::endian::native == std::endian::big) {
        std::memcpy(target, source, count * width);
    } else if (width == 2) {
        copySwapped<uint16_t>(target, source, count);
    } else if (width == 4) {
        copySwapped<uint32_t>(target, source, count);
    } else {
        copySwapped<uint64_t>(target, source, count);
    }
}

}  // namespace

void WireReader::read(void* values, size_t count, size_t width) {
    copyBigEndian(values, rest_.data(), count, width);
    skip(count * width);
}

void WireWriter::write(const void* values, size_t count, size_t width) {
    const size_t start = bytes_.size();
    bytes_.resize(start + count * width);
    if (values) copyBigEndian(bytes_.data() + start, values, count, width);
}

}  // namespace zyn
