// Estimates the signal-to-noise ratio of a phrase after the fact. It smooths the frame energies into a slow and a fast
// level and keeps a few seconds of both; the noise is the fast level shortly before the phrase.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/base/heap.h"

namespace zyn {

// What an energy value means.
enum SnrFeatureKind : uint16_t {
    SNR_MFCC_ENERGY,
    SNR_NATURAL_LOG_Q10,
    SNR_DECIBELS_Q8,
};

// What counts as the signal.
enum SnrMode : uint16_t {
    SNR_LEVEL_AT_END,
    SNR_MEAN_OF_PHRASE,
};

enum class SnrCode {
    kOk = 0,
    kBelowRange = -3,
    kAboveRange = -4,
    kUnsupportedKind = -5,
    kReservedKey = -6,
    kNoEstimate = -7,
};

enum class SnrParam {
    kMode,
    kFeatureKind,
    kSlowMs,
    kFastMs,
    kUnsetSnr,
    kLeadMs,
    kStepMs,
    kSpanMs,
    kUnsetSpread,
    kReserved,
};

enum class SnrResult { kSnrDb, kSignalDb, kNoiseDb, kNoiseLevel, kSpreadDb };

struct SnrEstimator {
    // Linear powers. A slot that was never written holds zeros.
    struct Levels {
        float slow = 0;
        float fast = 0;
        float raw = 0;
    };

    // Settings, which all travel as floats.
    float snrMode = 0;
    float featureKind = 0;
    float periodMs = 0;
    float slowMs = 500;
    float fastMs = 150;
    float unsetSnr = 1024;  // reported while there is no estimate; high enough to pass any threshold
    float unsetSpread = 10;
    float leadMs = 90;    // how long before the phrase the noise is read
    float stepMs = 45;    // between slots of the ring
    float spanMs = 3150;  // covered by the ring

    float slowFrames = 0;
    float fastFrames = 0;
    int32_t leadFrames = 0;
    int32_t stepFrames = 1;

    Levels levels;
    HeapVector<Levels> ring;
    int32_t ringIndex = 0;  // the slot written last

    // The last estimate.
    float snrDb = 0;
    float noiseLevel = 0;  // linear; -1 after a reset
    float signalDb = 0;
    float noiseDb = 0;
    float spreadDb = 0;  // standard deviation of the phrase's levels, with SNR_MEAN_OF_PHRASE
};

// Null for a period that is not positive.
HeapPtr<SnrEstimator> snrCreate(SnrFeatureKind kind, SnrMode mode, float periodMs);

void snrReset(SnrEstimator& estimator);

// A value out of range changes no setting, and `limit` receives the bound that it broke. The step and the span reset
// the estimator and answer kOk even then.
SnrCode snrSetParam(SnrEstimator& estimator, SnrParam param, float value, float* limit = nullptr);
SnrCode snrGetParam(const SnrEstimator& estimator, SnrParam param, float& value);

// Frames are numbered from 0 after a reset.
SnrCode snrUpdate(SnrEstimator& estimator, uint32_t frame, int16_t energy);

// Estimates over a phrase, `now` being the last frame given. When the ring does not cover the phrase, snrDb is left at
// unsetSnr.
SnrCode snrCompute(SnrEstimator& estimator, uint32_t now, uint32_t phraseStart, uint32_t phraseEnd);

std::optional<float> snrGetResult(const SnrEstimator& estimator, SnrResult result);

// Without an estimator, or with a threshold of -1024 or less, everything passes.
bool snrMeetsThreshold(const SnrEstimator* estimator, float thresholdDb);
inline bool snrMeetsThresholdAlt(const SnrEstimator* estimator, float thresholdDb) {
    return snrMeetsThreshold(estimator, thresholdDb);
}

}  // namespace zyn
