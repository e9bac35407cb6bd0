// Building and checking the configuration of the filter-bank front end.
#pragma once

#include "runtime/objects/owned.h"
#include "runtime/records/front_end.h"

namespace zyn {

inline constexpr uint16_t kUnitBandScale = 4096;

// The one option of a running filter bank: automatic gain control.
inline constexpr uint32_t FBANK_AGC = 0x1;

struct fbankParams {
    float framePeriodMs;
    float windowMs;
    uint32_t sampleRate;
    uint32_t lowEdgeHz;
    uint32_t bandCount;
    std::span<const uint16_t> bandOffsets;  // one per band, or empty for zeros
    std::span<const uint16_t> bandScales;   // one per band, or empty for kUnitBandScale
};

// 40 bands at 16 kHz, with offsets and scales that suit speech.
fbankParams fbankDefaults();

// Computes every table. Null when the parameters give no usable front end, as when the FFT has too few bins to keep the
// bands apart.
Owned<FbankConfig> fbankConfigCreate(const fbankParams& params);

// Whether the sizes are in range and the tables cover every index that the front end will use.
bool isUsable(const FbankConfig& config);

// The number of bins, and so of weights, in a band.
inline size_t bandWidthOf(const FbankConfig& config, int band) {
    return static_cast<size_t>(std::max(0, config.edges[band + 2] - config.edges[band] - 1));
}

}  // namespace zyn
