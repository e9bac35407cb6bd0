// ITU-T G.721: ADPCM of four bits a sample, packed two to a byte with the earlier one in the low nibble.
// Every call starts from the coder's initial state, so a recording is coded in one piece.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/base/heap.h"

namespace zyn {

// An odd count leaves the last high nibble 0, which decodes as one more sample.
HeapVector<uint8_t> g721Encode(std::span<const int16_t> samples);

HeapVector<int16_t> g721Decode(std::span<const uint8_t> bytes);

}  // namespace zyn
