// The activation functions of the nets, in fixed point by table and in floating point.
#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "runtime/base/fixed_point.h"

namespace zyn {

inline constexpr int16_t kOneQ12 = 4096;
inline constexpr int32_t kOneQ13 = 8192;
inline constexpr int32_t kOneQ24 = 1 << 24;

// A value as the nets take it in fixed point, rounded and saturated.
inline int16_t toQ12(double value) { return saturate16(roundToInt(value * kOneQ12)); }

// ln 1e-5, the lowest score that a net gives, in natural-log units: exact, and as the float that most callers take.
// Stored thresholds were computed from one or the other, so both stay.
inline constexpr double kLowestNetLogScoreExact = -11.512925464970229;
inline constexpr float kLowestNetLogScore = static_cast<float>(kLowestNetLogScoreExact);
static_assert(kLowestNetLogScore == -11.512925f);
// The same in the nets' output unit, natural log times 1024.
inline constexpr int16_t kLowestNetScoreQ10 = -11789;

inline constexpr size_t kActivationTableLength = 64;
using ActivationTable = std::span<const int16_t, kActivationTableLength>;

ActivationTable dnnSigmoidTable();
ActivationTable dnnLogSigmoidTable();

// How a table lies over the Q12 axis. Its entries are divided by `stepQ12` beforehand, so interpolation needs only a
// shift.
struct TableGrid {
    static constexpr int kZeroEntry = 32;
    static constexpr int kLastInterval = kActivationTableLength - 2;

    int32_t stepQ12;
    int32_t inverseStepQ16;

    constexpr int32_t stepsOf(int32_t sumQ12) const { return wrapMul(sumQ12, inverseStepQ16) >> 16; }

    // Between the entry `steps` from zero and the next one.
    constexpr int32_t interpolate(int32_t sumQ12, int32_t steps, ActivationTable table) const {
        const int32_t offset = wrap16(wrapSub(sumQ12, stepQ12 * steps));
        const int32_t entry = steps + kZeroEntry;
        return wrapAdd(table[entry + 1] * offset, (stepQ12 - offset) * table[entry]);
    }
};
inline constexpr TableGrid kSigmoidGrid = {565, 116};
inline constexpr TableGrid kLogSigmoidGrid = {356, 184};

// The sigmoid interpolates to Q24 and the log-sigmoid to a score times 1024.
inline constexpr int kQ24ToQ12 = 12;
inline constexpr int kLogSigmoidToScore = 10;

// Q12 to Q24.
inline int32_t tableSigmoidQ24(int32_t sumQ12, ActivationTable table) {
    const int32_t steps = kSigmoidGrid.stepsOf(sumQ12);
    if (steps + TableGrid::kZeroEntry < 0) return 0;
    if (steps + TableGrid::kZeroEntry > TableGrid::kLastInterval) return kOneQ24;
    return kSigmoidGrid.interpolate(sumQ12, steps, table);
}

// Q12 to Q12.
inline int16_t tableSigmoid(int32_t sumQ12, ActivationTable table) {
    return wrap16(tableSigmoidQ24(sumQ12, table) >> kQ24ToQ12);
}

// Q12 to a score. Below the table the function is its own argument.
inline int16_t tableLogSigmoid(int32_t sumQ12, ActivationTable table) {
    const int32_t steps = kLogSigmoidGrid.stepsOf(sumQ12);
    if (steps + TableGrid::kZeroEntry < 0) return wrap16(std::max<int32_t>(sumQ12 >> 2, kLowestNetScoreQ10));
    if (steps + TableGrid::kZeroEntry > TableGrid::kLastInterval) return 0;
    return wrap16(kLogSigmoidGrid.interpolate(sumQ12, steps, table) >> kLogSigmoidToScore);
}

// The exponential, Q11 to Q11, of an argument that is not positive.
int32_t fixExp(int32_t valueQ11);

// The natural logarithm, Q13 to Q13, limited to the arguments from 1e-5 to 2.
int32_t fixLog(int32_t valueQ13);

// Float units limit their sums to this magnitude.
inline constexpr double kMaxFloatSum = 100;

float dnnSigmoid(double sum);

}  // namespace zyn
