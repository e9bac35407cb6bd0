#include "acoustic/frontend/band_power.h"

#include <algorithm>
#include <bit>

#include "acoustic/frontend/analysis_tables.h"
#include "acoustic/net/cpu_features.h"
#include "runtime/base/fixed_point.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zyn {
namespace {

constexpr uint32_t kMantissaLimit = 1u << 31;
constexpr int kWeightBits = 15;

uint64_t weightedSum(std::span<const uint32_t> powers, std::span<const uint16_t> weights, size_t first) {
    uint64_t sum = 0;
    for (size_t i = first; i < weights.size(); ++i) sum += (uint64_t{powers[i]} * weights[i]) >> kWeightBits;
    return sum;
}

uint64_t plainBandSum(std::span<const uint32_t> powers, std::span<const uint16_t> weights) {
    return weightedSum(powers, weights, 0);
}

#ifdef __SSE2__

// Four bins a step, as two pairs of 64-bit products. A 32-bit processor would otherwise take each product and each
// addition in two halves.
uint64_t simdBandSum(std::span<const uint32_t> powers, std::span<const uint16_t> weights) {
    constexpr size_t kBinsAtOnce = 4;
    __m128i evenSums = _mm_setzero_si128(), oddSums = evenSums;
    size_t i = 0;
    for (; i + kBinsAtOnce <= weights.size(); i += kBinsAtOnce) {
        const __m128i power = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&powers[i]));
        const __m128i weight =
            _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&weights[i])), _mm_setzero_si128());
        const __m128i even = _mm_mul_epu32(power, weight);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(power, 32), _mm_srli_epi64(weight, 32));
        evenSums = _mm_add_epi64(evenSums, _mm_srli_epi64(even, kWeightBits));
        oddSums = _mm_add_epi64(oddSums, _mm_srli_epi64(odd, kWeightBits));
    }
    uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi64(evenSums, oddSums));
    return lanes[0] + lanes[1] + weightedSum(powers, weights, i);
}

#else

constexpr BandSum simdBandSum = plainBandSum;

#endif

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

// Until the mantissa is first halved, accumulating is plain addition, and few bands ever get that far.
BandPower weightedPower(std::span<const uint32_t> powers, std::span<const uint16_t> weights) {
    static const BandSum plainSum = selectBandSum(true);
    if (const uint64_t sum = plainSum(powers, weights); sum < kMantissaLimit) return {static_cast<uint32_t>(sum), 0};
    BandPower sum;
    for (size_t i = 0; i < weights.size(); ++i) melAccumulate(sum, powers[i], weights[i]);
    return sum;
}

BandSum selectBandSum(bool useSimd) { return useSimd && cpuFeatureLevel() != kCpuPlain ? simdBandSum : plainBandSum; }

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
