// The sizes, scales and tables that the two front ends have in common.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "runtime/base/heap.h"

namespace zyn {

inline constexpr uint16_t kUnitWeight = 0x8000;  // 1.0 in the Q15 of windows and band weights
inline constexpr int kMfccCosineBits = 8;
inline constexpr int kFbankCosineBits = 12;
inline constexpr uint32_t kMaxFeatureDim = 65534;  // a net counts its inputs, the bias too, in 16 bits

// Features never take the value -32768, so any of them can be negated.
template <class Wide>
constexpr int16_t clampSymmetric16(Wide value) {
    return static_cast<int16_t>(std::min<Wide>(std::max<Wide>(value, -INT16_MAX), INT16_MAX));
}

struct FrameGeometry {
    float framePeriodMs;
    int32_t sampleRate;
    int32_t frameShift;
    int32_t windowLength;
    int32_t fftSize;
};

bool isUsable(const FrameGeometry& geometry);

// Nothing when the result would not be usable.
std::optional<FrameGeometry> frameGeometry(float framePeriodMs, float windowMs, uint32_t sampleRate);

double melOfHertz(double hertz);
double hertzOfMel(double mel);

HeapVector<uint16_t> hammingWindow(int32_t length);  // Q15
HeapVector<int16_t> quarterCosine(int32_t fftSize, int fractionBits);
HeapVector<int16_t> octaveLogTable();  // ln(1 + k / 512), Q10

// Appends the Q15 weights of a triangle over the bins strictly between `low` and `high`. False when a side has no
// width, or the weights become too many for a record to count.
bool appendTriangle(HeapVector<uint16_t>& weights, int32_t low, int32_t peak, int32_t high);

}  // namespace zyn
