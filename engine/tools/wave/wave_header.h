// The encodings of WAVE files, and the header that announces mono audio in one of them.
#pragma once

#include <bit>
#include <cstddef>

#include "zyn/audio.h"

namespace zyn {

static_assert(std::endian::native == std::endian::little, "headers and samples pass between file and memory unchanged");
static_assert(sizeof(zynWaveHeader) == 44);

// The format tag of a file, which may hold any other value too.
enum class WaveEncoding : uint16_t { kPcm = 1, kUlaw = 7, kG721 = 0x40 };

inline constexpr uint32_t kWaveFormatSize = 16;
inline constexpr uint32_t kMaxWaveChunkLength = 0xFFFF0000;

// With both sizes still 0. Samples of less than a byte give a byte rate and a block alignment of 0; our G.721 files
// have always said so.
constexpr zynWaveHeader monoWaveHeader(WaveEncoding encoding, uint16_t bitsPerSample, uint32_t sampleRate) {
    const uint16_t bytesPerSample = bitsPerSample / 8;
    return {.riffId = {'R', 'I', 'F', 'F'},
            .formType = {'W', 'A', 'V', 'E'},
            .formatId = {'f', 'm', 't', ' '},
            .formatSize = kWaveFormatSize,
            .formatTag = static_cast<uint16_t>(encoding),
            .channels = 1,
            .sampleRate = sampleRate,
            .byteRate = sampleRate * bytesPerSample,
            .blockAlign = bytesPerSample,
            .bitsPerSample = bitsPerSample,
            .dataId = {'d', 'a', 't', 'a'}};
}

}  // namespace zyn
