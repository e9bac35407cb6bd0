#include "search/pronun/model_checksum.h"

namespace zyn {
namespace {

constexpr size_t kTrailerBytes = 4;        // the polynomial, then the expected value
constexpr size_t kSmallestPoolBytes = 12;  // these last bytes may hold zeros without ending the checked region

std::span<const uint8_t> checkedRegionOf(std::span<const uint8_t> pool) {
    size_t begin = pool.size() - kSmallestPoolBytes;
    while (begin > 0 && pool[begin - 1] != 0) --begin;
    return pool.subspan(begin, pool.size() - kTrailerBytes - begin);
}

uint16_t wordOf(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }

}  // namespace

uint16_t modelChecksum(std::span<const uint8_t> bytes, uint16_t polynomial) {
    uint16_t sum = 0;
    for (const uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool feedback = (byte << bit ^ sum) & 0x80;
            sum = static_cast<uint16_t>(sum << 1 ^ (feedback ? polynomial : 0));
        }
    }
    return sum;
}

const char* checksumFault(std::span<const uint8_t> bytePool) {
    if (bytePool.size() < kSmallestPoolBytes) return "model is too short to hold a checksum";
    const auto region = checkedRegionOf(bytePool);
    const auto trailer = bytePool.last<kTrailerBytes>();
    const bool passesLittleEndian =
        modelChecksum(region, wordOf(trailer[1], trailer[0])) == wordOf(trailer[3], trailer[2]);
    const bool passesBigEndian =
        modelChecksum(region, wordOf(trailer[0], trailer[1])) == wordOf(trailer[2], trailer[3]);
    return passesLittleEndian || passesBigEndian ? nullptr : "model checksum does not match";
}

}  // namespace zyn
