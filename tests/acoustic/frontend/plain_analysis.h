// The frame analysis in its textbook form: interleaved points, an in-place FFT, one value at a time. It shares no code
// with the engine's vectorised form, which has to give the same bits.
#pragma once

#include <vector>

#include "runtime/records/front_end.h"

namespace zyn::test {

// `frame` is the sample before the window followed by those in it.

std::vector<int16_t> plainCepstra(const MfccConfig& config, std::span<const int16_t> frame);

// The bands, then the energy. `agcLevel` is null without automatic gain.
std::vector<int16_t> plainBands(const FbankConfig& config, std::span<const int16_t> frame, int* agcLevel);

}  // namespace zyn::test
