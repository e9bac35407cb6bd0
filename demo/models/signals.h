// Plain audio at 16 kHz. The same arguments give the same samples in every build.
//
// Digital silence saturates the first MFCC feature where speech follows it, so a quiet stretch should be noise with a
// sigma of 30 or more, unless the silence itself is what is tried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zyn::demo {

using Samples = std::vector<int16_t>;

inline constexpr size_t kSamplesPerSecond = 16000;

// White and nearly Gaussian.
Samples noise(size_t count, double sigma, int32_t seed = 1);

Samples tone(size_t count, double hertz, double amplitude);

// The saturated sum, as long as the longer of the two.
Samples mixed(const Samples& first, const Samples& second);

Samples joined(std::initializer_list<Samples> pieces);

}  // namespace zyn::demo
