/*
 * Decodes exported files back into plain numbers, so that tests can compare values without caring
 * about word size or byte order. word() is the base on which words() and weights() read the image,
 * while wordsInSource() picks the array elements out of the generated C text.
 */
#include "target_image.h"

#include <sstream>

namespace zyn::test {

// The code name must be a known one, since the result of the lookup is dereferenced unchecked.
// Targets with 8-bit words still store 16-bit units, hence the minimum of 2 bytes.
TargetImage::TargetImage(const char* codeName, const std::string& path)
    : target(*embeddedTargetFind(codeName)), bytes_(readFile(path)), wordBytes_(std::max(2, target.wordBits / 8)) {}

int TargetImage::word(size_t index) const {
    const bool bigEndian = target.wordBits == 32 || target.has(kByteSwap);
    uint32_t value = 0;
    for (size_t i = 0; i < wordBytes_; ++i) {
        // at() throws beyond the end of the image. The bytes 0x34, 0x12 give 0x1234, or 0x3412 on
        // a target that stores the high byte first.
        value = value << 8 | bytes_.at(index * wordBytes_ + (bigEndian ? i : wordBytes_ - 1 - i));
    }
    return static_cast<int>(value);
}

Numbers TargetImage::words(size_t first, size_t count) const {
    Numbers values;
    for (size_t i = 0; i < count; ++i) values.push_back(word(first + i));
    return values;
}

Numbers TargetImage::weights(size_t& index, size_t count) const {
    constexpr int kMultiLayerVersion = 20;  // such a file leaves half of each 32-bit word empty
    Numbers values;
    const auto take = [&](int bits, std::initializer_list<int> bytes) {
        for (const int byte : bytes) values.push_back(static_cast<int8_t>(bits >> 8 * byte));
    };
    while (values.size() < count) {
        const int bits = word(index++);
        if (target.has(kUnpacked)) {
            // Shifting up and down by 8 extends the sign of a 24-bit word: 0xFFFFFE becomes -2.
            values.push_back(target.wordBits == 24 ? bits << 8 >> 8 : static_cast<int16_t>(bits));
        } else if (target.family == 11) {
            // The XOR takes away the 0x80 added to each weight. The words 0x8381 and 0x0082 give
            // 1, 2, 3 in the order 0, 2, 1, 3, and then -128 for the padding byte.
            take((bits | word(index++) << 16) ^ 0x80808080, {0, 2, 1, 3});
        } else if (target.family == 12) {
            take(bits | word(index++) << 16, {2, 0, 3, 1});
        } else if (target.wordBits == 32 && word(0) != kMultiLayerVersion) {
            take(bits, {3, 2, 1, 0});
        } else if (target.wordBits == 24) {
            take(bits, {0, 1, 2});
        } else {
            // Also reached by 32-bit words of multi-layer files, of which only the low half holds
            // weights.
            take(bits, {0, 1});
        }
    }
    return values;
}

Numbers wordsInSource(const std::string& path, const EmbeddedTarget& target) {
    // At least 16 bits are kept, even for 8-bit targets. The type is wider than int because the
    // shift can be 32; -2 on a 24-bit target becomes 0xFFFFFE, the value word() reads.
    const long long mask = (1LL << std::max<int>(16, target.wordBits)) - 1;
    Numbers values;
    std::istringstream text(readTextFile(path));
    for (std::string line; std::getline(text, line);) {
        // Only element lines carry this hex comment, so declarations, banners and braces are
        // skipped.
        if (line.find("\t // 0x") != std::string::npos) values.push_back(static_cast<int>(std::stoll(line) & mask));
    }
    return values;
}

}  // namespace zyn::test
