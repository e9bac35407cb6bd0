// The power in a mel band, and its logarithm.
#pragma once

#include <cstdint>
#include <span>

namespace zyn {

inline constexpr int32_t kLn2Q15 = 22713;

// mantissa * 2^exponent
struct BandPower {
    uint32_t mantissa = 0;
    int32_t exponent = 0;
};

// Adds weight * power, the weight in Q15, and halves the mantissa when it reaches 2^31.
void melAccumulate(BandPower& sum, uint32_t power, uint16_t weight);

// What melAccumulate makes of the weights and as many powers.
BandPower weightedPower(std::span<const uint32_t> powers, std::span<const uint16_t> weights);

// The natural logarithm in Q10, by a table of the logarithms from 1 to 2. A power whose exponent is negative even after
// normalising gives entry 0, and a mantissa of 0 counts as 1.
int16_t fbankLog(std::span<const int16_t> octaveTable, BandPower power);

}  // namespace zyn
