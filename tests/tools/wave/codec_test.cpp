/*
 * Checks the u-law and G.721 coders by round trips, by error bounds and against known checksums.
 * Coder output goes through crc32() as raw memory, so one number covers a whole table or signal.
 * G.721 adapts to what it has already coded, so its tests use long signals instead of single
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/files.h"
#include "support/signals.h"
#include "tools/wave/g721.h"
#include "tools/wave/ulaw.h"

namespace zyn::test {
namespace {

// The usual reflected CRC-32: lowest bit first, starting from all ones, inverted at the end.
// Samples are hashed as they lie in memory, so the expected sums assume a little-endian machine.
uint32_t crc32(std::span<const std::byte> bytes) {
    uint32_t crc = ~0u;
    for (const std::byte byte : bytes) {
        crc ^= static_cast<uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return ~crc;
}

TEST(Ulaw, EveryCodeSurvivesARoundTripButTheTrappedOneAndMinusZero) {
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(linearToUlaw(ulawToLinear(code)), code == 0x00 ? 0x02 : code == 0x7F ? 0xFF : code);
    }
    EXPECT_EQ(linearToUlaw(INT16_MIN), 0x02);
    EXPECT_EQ(linearToUlaw(INT16_MAX), 0x80);
}

// The checksums come from an independent G.711 coder. It rounds negative samples otherwise, so they are left out.
TEST(Ulaw, EqualsTheStandardCoder) {
    std::vector<uint8_t> codes;
    for (int sample = 0; sample <= INT16_MAX; ++sample) codes.push_back(linearToUlaw(sample));
    EXPECT_EQ(crc32(std::as_bytes(std::span(codes))), 0x542f2ac0u);

    Samples decoded;
    for (int code = 0; code < 256; ++code) decoded.push_back(ulawToLinear(code));
    EXPECT_EQ(crc32(std::as_bytes(std::span(decoded))), 0x0c847a9fu);
}

TEST(Ulaw, EverySampleGetsTheCodeOfItsOwnStep) {
    // The range stops short of the loudest negative samples, where 0x02 replaces the trapped code
    // and the error exceeds half a step.
    for (int sample = -30000; sample <= 32124; ++sample) {
        const uint8_t code = linearToUlaw(sample);
        // Bits 4 to 6 of the inverted code give the segment. 1000 is coded 0xCE, whose segment is
        // 3, so it may be off by 4 << 3 = 32; it decodes to 988.
        const int halfStep = 4 << (~code >> 4 & 7);
        ASSERT_LE(std::abs(ulawToLinear(code) - sample), halfStep) << sample;
    }
}

// The checksums come from an independent G.726 coder at 32 kbit/s.
TEST(G721, EqualsTheStandardCoderBitForBit) {
    const struct {
        const char* name;
        int (*sampleAt)(int);
        uint32_t codesCrc;
        uint32_t samplesCrc;
    } cases[] = {
        {"sawtooth", [](int i) { return 1237 * i % 16001 - 8000; }, 0x0f10ef22, 0x0c3ea01d},
        {"tones that change abruptly, and silence",
         [](int i) {
             // Stretches of 600 samples: quiet square wave, loud one, silence, loud one. 4800
             // samples go through this twice.
             const int stretch = i / 600 % 4;
             return stretch % 2 ? (i % 4 < 2 ? 12000 : -12000) : stretch == 0 ? (i % 6 < 3 ? 300 : -300) : 0;
         },
         0x4673f9ce, 0xf967fcc2},
    };
    for (const auto& signal : cases) {
        Samples samples;
        for (int i = 0; i < 4800; ++i) samples.push_back(signal.sampleAt(i));
        const auto codes = g721Encode(samples);
        const auto decoded = g721Decode(codes);
        EXPECT_EQ(crc32(std::as_bytes(std::span(codes))), signal.codesCrc) << signal.name;
        EXPECT_EQ(crc32(std::as_bytes(std::span(decoded))), signal.samplesCrc) << signal.name;
    }
}

TEST(G721, FullScaleInputDoesNotWrap) {
    const Samples loud = tone(8000, 440, 32767);
    const auto decoded = g721Decode(g721Encode(loud));
    // The first samples are skipped because the coder must first adapt its step to the loud
    // signal. A wrapped sample would be off by far more than 8000.
    for (size_t i = 200; i < loud.size(); ++i) ASSERT_NEAR(decoded[i], loud[i], 8000) << i;
}

}  // namespace
}  // namespace zyn::test
