// Ready-made front-end configurations: 15 ms frames of 16 kHz audio.
#pragma once

#include "acoustic/frontend/fbank_config.h"
#include "demo/models/acoustic_file.h"

namespace zyn::test {

using demo::kMfccFlags;
using demo::kMfccParams;
inline constexpr uint32_t kMfccFeatureDim = 39;

inline constexpr int32_t kFbankContext = 5;  // on either side
inline constexpr uint32_t kFbankFeatureDim = 440;

inline constexpr size_t kFrameShift = 240;
inline constexpr size_t kWindowLength = 384;

// The fewest samples that make so many frames.
constexpr size_t samplesForFrames(size_t frames) { return frames ? kWindowLength + (frames - 1) * kFrameShift : 0; }

inline Owned<MfccConfig> makeMfccConfig(uint16_t flags = kMfccFlags, uint32_t deltaWindow = 9) {
    mfccBuildParams params = kMfccParams;
    params.flags = flags;
    params.deltaWindow = deltaWindow;
    return imfccddConfigCreate(params);
}

inline Owned<FbankConfig> makeFbankConfig() { return fbankConfigCreate(fbankDefaults()); }

}  // namespace zyn::test
