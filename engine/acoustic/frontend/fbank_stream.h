// The running filter-bank front end. A frame is the logarithms of its mel band powers, each shifted and scaled as the
// model says. There is no lag: a frame comes out as soon as its window is full.
#pragma once

#include <optional>

#include "acoustic/frontend/fbank_config.h"
#include "acoustic/frontend/feature_rows.h"
#include "acoustic/frontend/frame_cutter.h"
#include "acoustic/frontend/spectrum.h"

namespace zyn {

struct fbankState {
    fbankState(const FbankConfig& usableConfig, uint32_t initialOptions);

    const FbankConfig& config;
    FrameCutter cutter;
    Spectrum spectrum;
    HeapVector<int16_t> bands;  // of the last frame
    int16_t energyOffset;       // turns the summed band powers into a power per bin
    uint32_t options;
    int32_t agcLevel = 0;  // in 64ths of a bit of amplitude; never above 0
};

// Borrows the configuration. Null when that is null or not usable.
HeapPtr<fbankState> fbankInit(const FbankConfig* config, uint32_t options);

void fbankReset(fbankState& state);

inline uint32_t fbankFrameCount(const fbankState& state, size_t sampleCount) {
    return state.cutter.framesFrom(sampleCount);
}

// Writes each frame to the start of a row and returns how many; those that do not fit are dropped. `energies` is empty
// or has one per row.
uint32_t fbankComputeFrames(fbankState& state, std::span<const int16_t> samples, FeatureRows rows,
                            std::span<int16_t> energies);

// The frames of a whole recording, through the given state, which is reset, or else through a temporary one. Nothing,
// with a log line, when there is no state to be had. A reset leaves nothing to prime, so `prime` only makes a recording
// without a frame an error.
std::optional<FrameBlock> fbankGetFeats(fbankState* state, const FbankConfig* config, bool prime,
                                        std::span<const int16_t> samples);

inline bool fbankGetOption(const fbankState& state, uint32_t bits) { return (state.options & bits) != 0; }

inline void fbankSetOption(fbankState& state, uint32_t bits, bool on) {
    state.options = on ? state.options | bits : state.options & ~bits;
}

}  // namespace zyn
