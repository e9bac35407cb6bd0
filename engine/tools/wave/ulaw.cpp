#include "tools/wave/ulaw.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr int kSignBit = 0x80;
constexpr int kBias = 132;  // moves the start of every segment to a power of two
constexpr int kMaxMagnitude = INT16_MAX - kBias;
constexpr uint8_t kZeroTrap = 0x02;

}  // namespace

int16_t ulawToLinear(uint8_t code) {
    const int exponent = (~code >> 4) & 0x07;
    const int mantissa = ~code & 0x0F;
    const int magnitude = (((mantissa << 3) + kBias) << exponent) - kBias;
    return wrap16(code & kSignBit ? magnitude : -magnitude);
}

uint8_t linearToUlaw(int16_t sample) {
    const unsigned biased = std::min(std::abs(sample), kMaxMagnitude) + kBias;
    const unsigned exponent = std::bit_width(biased >> 8);
    const unsigned mantissa = (biased >> (exponent + 3)) & 0x0F;
    const auto code = static_cast<uint8_t>(~((sample < 0 ? kSignBit : 0) | exponent << 4 | mantissa));
    return code != 0 ? code : kZeroTrap;
}

}  // namespace zyn
