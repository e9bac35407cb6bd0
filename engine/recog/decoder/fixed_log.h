// The exponential and the logarithm in the decoder's integer arithmetic.
#pragma once

#include <cstdint>

namespace zyn {

// 4096 e^(x / 1024), within 1. A positive x counts as 0.
int32_t fixedExp(int16_t x);

// 256 ln x, within 14, for x from 1 to 524160.
int32_t fixedLn(uint32_t x);

}  // namespace zyn
