// Finds the marks that a bad microphone path leaves in a recording: clipping, saturation and stuck samples.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zyn {

struct QualityParams {
    // A saturated sample reaches this fraction of the recording's peak...
    float saturationFraction = 0.88f;
    // ...and differs by at most this fraction of itself from each of the three before it.
    float flatnessTolerance = 0.02f;
    float minFlatRunMs = 1.0f;  // a run of identical samples counts when it is longer; 0 counts none
    int32_t clippingLevel = 32000;
    bool verbose = false;  // logs every faulty frame and the totals
};

struct QualityReport {
    float faultyFrames = 0;  // a frame that is both clipped and saturated counts twice
    float clippedMs = 0;
    float clippedFraction = 0;
    float saturatedMs = 0;
    float saturatedFraction = 0;
    int32_t flatRuns = 0;

    bool acceptable() const { return faultyFrames <= 3 && flatRuns == 0; }
};

// No report for an empty recording, or when a frame would hold no sample.
std::optional<QualityReport> audioQualityCheck(std::span<const int16_t> samples, float frameMs, uint32_t sampleRate,
                                               const QualityParams& params = {});

}  // namespace zyn
