// The running MFCC front end. A row holds a frame's cepstra less their running mean, then their deltas, then their
// accelerations. Rows lag the input by half the delta window; the first and the last frame are repeated to fill it.
#pragma once

#include <optional>

#include "acoustic/frontend/feature_rows.h"
#include "acoustic/frontend/frame_cutter.h"
#include "acoustic/frontend/mfcc_config.h"
#include "acoustic/frontend/mfcc_frame.h"

namespace zyn {

// All that the stream remembers of its input.
struct MfccHistory {
    FrameCutter cutter;
    FrameBlock ring;  // cepstra; frame f is in row f mod deltaWindow
    HeapVector<int16_t> mean;
    uint32_t frameCount = 0;  // since the last reset
    int16_t meanFrames = 0;   // counted into the mean, with MFCC_MEAN_COUNTED
};

struct MfccState {
    explicit MfccState(const MfccConfig& usableConfig);

    const MfccConfig& config;
    MfccWorkspace workspace;
    MfccHistory history;
};

// Borrows the configuration. Null when that is null or not usable.
HeapPtr<MfccState> imfccddInit(const MfccConfig* config);

void imfccddReset(MfccState& state, bool clearMean);

// The number of rows that imfccddPush would make of so many samples.
uint32_t imfccddFrameCount(const MfccState& state, size_t sampleCount, bool flush);

// The frames that wait for the right half of their delta window, which only a flush releases.
uint32_t imfccddHeldFrames(const MfccConfig& config);

// Returns the number of rows written; those that do not fit are dropped. `energies` is empty or has one per row.
uint32_t imfccddPush(MfccState& state, std::span<const int16_t> samples, FeatureRows rows, std::span<int16_t> energies,
                     bool flush);

struct MfccFeatures {
    FrameBlock rows;
    HeapVector<int16_t> energies;
};

// The rows of a whole recording, through the given state, which is reset, or else through a temporary one. Priming runs
// the recording twice beforehand to settle the mean. Nothing, with a log line, when there is no state to be had.
std::optional<MfccFeatures> imfccddGetFeats(MfccState* state, const MfccConfig* config, bool prime,
                                            std::span<const int16_t> samples);

}  // namespace zyn
