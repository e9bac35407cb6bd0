// Built-in frames of speech that is nobody's phrase, for enrollment to train against when it has little else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zyn {

inline constexpr size_t kAntiPadFrameCount = 256;
inline constexpr size_t kAntiPadDimension = 39;  // 13 cepstra, their deltas and their delta-deltas

extern const int16_t antiPadFrames[kAntiPadFrameCount][kAntiPadDimension];

}  // namespace zyn
