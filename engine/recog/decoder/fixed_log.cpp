#include "recog/decoder/fixed_log.h"

#include <algorithm>
#include <array>

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr int kLowestExponent = -9227;  // below it the result rounds to 0
constexpr int kFineSteps = 128;

// e^-y is the product of a coarse factor for y's high bits and a fine one for its low bits.
struct ExpTables {
    std::array<uint16_t, -kLowestExponent / kFineSteps + 1> coarseQ15;
    std::array<uint16_t, kFineSteps> fineQ16;

    ExpTables() {
        for (int step = 0; step < std::ssize(coarseQ15); ++step) {
            coarseQ15[step] = static_cast<uint16_t>(roundToInt(32768 * std::exp(-step * kFineSteps / 1024.0)));
        }
        for (int step = 0; step < kFineSteps; ++step) {
            fineQ16[step] = saturate<uint16_t>(floorToInt(65536 * std::exp(-step / 1024.0)));
        }
    }
};

// Each step scales a value above its limit down and books the logarithm of the factor, times 256.
struct Reduction {
    uint32_t above;
    int shift;
    int32_t logQ8;
};
constexpr Reduction kDivisions[] = {{0x7FFF, 9, 1597}, {0x3FF, 5, 887}, {0xFF, 2, 355}, {0x7F, 2, 354}, {0x3F, 1, 177}};
constexpr Reduction kTrims[] = {{48, 2, 74}, {40, 3, 34}, {37, 3, 34}};  // these take off value >> shift

}  // namespace

int32_t fixedExp(int16_t x) {
    static const ExpTables tables;
    if (x < kLowestExponent) return 0;
    const int magnitude = std::max(0, -x);
    const int32_t productQ31 = tables.coarseQ15[magnitude / kFineSteps] * tables.fineQ16[magnitude % kFineSteps];
    return roundShift(productQ31, 31 - 12);
}

int32_t fixedLn(uint32_t x) {
    uint32_t restQ5 = x << 5;
    int32_t logQ8 = 0;
    for (const Reduction& step : kDivisions) {
        if (restQ5 <= step.above) continue;
        restQ5 >>= step.shift;
        logQ8 += step.logQ8;
    }
    for (const Reduction& step : kTrims) {
        if (restQ5 <= step.above) continue;
        restQ5 -= restQ5 >> step.shift;
        logQ8 += step.logQ8;
    }
    // The rest is close to 1, where ln r is close to r - 1.
    return logQ8 + static_cast<int32_t>(restQ5) * 8 - 256;
}

}  // namespace zyn
