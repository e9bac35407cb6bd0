#include "tools/wave/wave_header.h"

constinit const zynWaveHeader wav_default = [] {
    constexpr uint32_t kSampleRate = 16000;
    constexpr uint32_t kCapacitySeconds = 20;
    zynWaveHeader header = zyn::monoWaveHeader(zyn::WaveEncoding::kPcm, 16, kSampleRate);
    header.riffSize = kCapacitySeconds * kSampleRate;
    return header;
}();
