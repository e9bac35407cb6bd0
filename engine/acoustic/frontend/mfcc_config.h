// Building, upgrading and checking the configuration of the MFCC front end.
#pragma once

#include "runtime/objects/owned.h"
#include "runtime/records/front_end.h"

namespace zyn {

struct mfccBuildParams {
    float framePeriodMs;
    float windowMs;
    uint32_t sampleRate;
    uint32_t filterCount;
    uint32_t cepstrumCount;
    uint32_t deltaWindow;  // 3, 5, 7 or 9 frames
    uint16_t flags;        // MfccFlag bits
};

// Computes every table. Null when the parameters give no usable front end, as when the FFT has too few bins to keep the
// filters apart.
Owned<MfccConfig> imfccddConfigCreate(const mfccBuildParams& params);

// The tables move into the new record, whose flags are 0.
Owned<MfccConfig> imfccddUpgradeConfig(Owned<MfccConfig5> old);

// Whether the sizes are in range and the tables cover every index that the front end will use.
bool isUsable(const MfccConfig& config);

// Statics, deltas and accelerations.
inline uint32_t mfccRowWidth(const MfccConfig& config) { return 3u * config.cepstrumCount; }

// The weights of a band, counted from firstBand.
inline std::span<const uint16_t> bandWeightsOf(const MfccConfig& config, int band) {
    const uint16_t first = config.bandRange[2 * band];
    const uint16_t last = config.bandRange[2 * band + 1];
    return first <= last ? config.bandWeightSpan().subspan(first, last - first + 1) : std::span<uint16_t>();
}

}  // namespace zyn
