#include "acoustic/frontend/band_power.h"

#include <algorithm>
#include <bit>

#include "acoustic/frontend/analysis_tables.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr uint32_t kMantissaLimit = 1u << 31;

}  // namespace

void melAccumulate(BandPower& sum, uint32_t power, uint16_t weight) {
    // The halves of the power are weighted apart, and each product is truncated by itself.
    const uint32_t lowPart = (weight * (power & 0xFFFF)) >> 15;
    const uint32_t highPart = weight * (power >> 16) * 2;
    sum.mantissa +=
        weight == kUnitWeight ? power >> sum.exponent : (lowPart >> sum.exponent) + (highPart >> sum.exponent);
    if (sum.mantissa >= kMantissaLimit) {
        sum.mantissa /= 2;
        ++sum.exponent;
    }
}

BandPower weightedPower(std::span<const uint32_t> powers, std::span<const uint16_t> weights) {
    // Until the mantissa is first halved, accumulating is plain addition, and few bands ever get that far.
    uint64_t plainSum = 0;
    for (size_t i = 0; i < weights.size(); ++i) plainSum += (uint64_t{powers[i]} * weights[i]) >> 15;
    if (plainSum < kMantissaLimit) return {static_cast<uint32_t>(plainSum), 0};

    BandPower sum;
    for (size_t i = 0; i < weights.size(); ++i) melAccumulate(sum, powers[i], weights[i]);
    return sum;
}

int16_t fbankLog(std::span<const int16_t> octaveTable, BandPower power) {
    constexpr int kBitsKept = 20;
    uint32_t entry = 0;
    if (power.mantissa > 0) {
        const int topBit = std::countl_zero(uint32_t{1}) - std::countl_zero(power.mantissa);
        const int dropped = std::max(0, topBit + 1 - kBitsKept);
        const uint64_t scaled = uint64_t{power.mantissa >> dropped} * octaveTable.size();
        entry = static_cast<uint32_t>((scaled >> (topBit - dropped)) - octaveTable.size());
        power.exponent += topBit;
    }
    if (power.exponent < 0) return octaveTable[0];
    return saturate16(((power.exponent * kLn2Q15) >> 5) + octaveTable[entry]);
}

}  // namespace zyn
