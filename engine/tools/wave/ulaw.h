// ITU-T G.711 u-law: a sample as a sign, a 3-bit exponent and a 4-bit mantissa, all inverted.
#pragma once

#include <cstdint>

namespace zyn {

int16_t ulawToLinear(uint8_t code);

// Never 0x00, which some lines cannot carry: the loudest negative samples become 0x02.
uint8_t linearToUlaw(int16_t sample);

}  // namespace zyn
