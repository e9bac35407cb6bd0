// The high-pass filter behind which the power of speech and noise is measured, so that hum and rumble do not count.
#pragma once

#include <span>

#include "runtime/base/heap.h"
#include "zyn/noise.h"

namespace zyn {

inline constexpr int kGainShift = 12;  // filters, gains and impulse responses are Q12
inline constexpr int kUnitGain = 1 << kGainShift;

// Null for a rate without a filter.
const waveFilter* weightingFilterFor(uint16_t sampleRate);

HeapVector<int16_t> waveWeightingFilter(std::span<const int16_t> samples, const waveFilter& filter);

uint32_t weightedEnergy(std::span<const int16_t> samples, const waveFilter& filter);

}  // namespace zyn
