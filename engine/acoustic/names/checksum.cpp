// The checksums of a names object. Model, search and speaker files store them, so nothing here may change.
#include <array>

#include "acoustic/names/names.h"

namespace zyn {
namespace {

constexpr uint32_t kPolynomial = 0xDEADBEEF;

// The effect of each possible top byte of the register, so that the checksum advances by bytes and not by bits.
constexpr std::array<uint32_t, 256> kByteRemainders = [] {
    std::array<uint32_t, 256> remainders{};
    for (uint32_t byte = 0; byte < remainders.size(); ++byte) {
        uint32_t remainder = byte << 24;
        for (int bit = 0; bit < 8; ++bit) remainder = (remainder << 1) ^ (remainder >> 31 ? kPolynomial : 0);
        remainders[byte] = remainder;
    }
    return remainders;
}();

class Checksum {
public:
    void feed(std::span<const uint16_t> words) {
        for (const uint16_t word : words) {
            feedByte(word >> 8);
            feedByte(word & 0xFF);
        }
    }
    void feed(std::initializer_list<uint16_t> words) { feed(std::span(words.begin(), words.size())); }

    uint32_t value() const { return register_; }

private:
    void feedByte(uint32_t byte) { register_ = (register_ << 8) ^ kByteRemainders[(register_ >> 24) ^ byte]; }

    uint32_t register_ = 0;
};

uint32_t checksumOf(const Names& names, bool (*counts)(const PhoneMap&)) {
    Checksum checksum;
    const auto mapCount = static_cast<uint16_t>(std::ranges::count_if(names.mapSpan(), counts));
    checksum.feed({names.phoneCount, mapCount, names.stateCount});
    // Bytes enter with their sign extended.
    for (const char byte : names.stateNameSpan()) checksum.feed({static_cast<uint16_t>(static_cast<int8_t>(byte))});
    for (const Triphone& phone : names.phoneSpan()) {
        checksum.feed({phone.centreState, phone.minDuration, phone.maxDuration});
        checksum.feed(phone.leftSpan());
        checksum.feed(phone.rightSpan());
        checksum.feed(phone.contextSpan());
    }
    for (const PhoneMap& map : names.mapSpan()) {
        if (counts(map)) checksum.feed({map.phone, map.minDuration, map.maxDuration});
    }
    return checksum.value();
}

}  // namespace

uint32_t namesCrc(const Names& names) {
    return checksumOf(names, [](const PhoneMap&) { return true; });
}

uint32_t namesCrcTimedMaps(const Names& names) {
    return checksumOf(names, [](const PhoneMap& map) { return map.minDuration != 0 && map.maxDuration != 0; });
}

}  // namespace zyn
