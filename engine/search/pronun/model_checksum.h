// The checksum at the end of a letter-to-sound model's byte pool.
//
// It covers only the pool's tail, back to a zero byte, and a trailer of four zeros always passes.
#pragma once

#include <cstdint>
#include <span>

namespace zyn {

// No standard CRC-16: the feedback comes from bit 7. Stored models rely on it.
uint16_t modelChecksum(std::span<const uint8_t> bytes, uint16_t polynomial);

// Null if the pool passes, otherwise the reason why not.
const char* checksumFault(std::span<const uint8_t> bytePool);

}  // namespace zyn
