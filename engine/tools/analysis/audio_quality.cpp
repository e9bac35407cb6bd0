/*
 * Looks for clipping, saturation and flat runs in a recording and reports them as durations,
 * fractions and counts. audioQualityCheck() rejects input without samples or without a whole
 * frame, and the helpers rely on that when they divide or look for extremes. Clipping and
 * saturation share one counting loop and differ in the test applied to a sample.
 */
#include "tools/analysis/audio_quality.h"

#include <algorithm>
#include <cmath>

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

// So the first three samples of a plateau are not counted themselves.
constexpr size_t kPlateauHistory = 3;

struct Recording {
    std::span<const int16_t> samples;
    uint32_t sampleRate;
    size_t frameSize;

    // At 16000 samples per second 48 samples last 3 ms. The rate cannot be 0 here, because that
    // would have given an empty frame.
    float msOf(size_t sampleCount) const { return static_cast<float>(1000.0 * sampleCount / sampleRate); }
    float fractionOf(size_t sampleCount) const { return static_cast<float>(1.0 * sampleCount / samples.size()); }
};

struct FaultCount {
    unsigned samples = 0;
    unsigned frames = 0;
};

// A run that lasts to the end is not counted: recordings are often padded with zeros.
int32_t audioCountFlatRuns(const Recording& recording, const QualityParams& params) {
    // A minimum of 0 turns the check off.
    if (params.minFlatRunMs == 0) return 0;
    int32_t runs = 0;
    size_t repeats = 0;
    for (size_t i = 1; i < recording.samples.size(); ++i) {
        if (recording.samples[i] == recording.samples[i - 1]) {
            ++repeats;
        } else {
            // Repeats are counted, not samples: 161 equal samples at 16000 per second are 160
            // repeats, or 10 ms, and a run must exceed the minimum to count.
            runs += recording.msOf(repeats) > params.minFlatRunMs;
            repeats = 0;
        }
    }
    return runs;
}

// `isFaulty` takes a sample's index. `logFrame`, when wanted, takes a faulty frame and its start in ms.
FaultCount countFaults(const Recording& recording, bool verbose, auto isFaulty, auto logFrame) {
    FaultCount count;
    size_t nextUncountedFrame = 0;
    for (size_t i = 0; i < recording.samples.size(); ++i) {
        if (!isFaulty(i)) continue;
        ++count.samples;
        const size_t frame = i / recording.frameSize;
        if (frame < nextUncountedFrame) continue;
        ++count.frames;
        nextUncountedFrame = frame + 1;
        if (verbose) logFrame(static_cast<unsigned>(frame), recording.msOf(frame * recording.frameSize));
    }
    return count;
}

FaultCount countClipping(const Recording& recording, const QualityParams& params) {
    // The absolute value is taken as an int, so -32768 becomes 32768 instead of overflowing.
    return countFaults(
        recording, params.verbose, [&](size_t i) { return std::abs(recording.samples[i]) > params.clippingLevel; },
        [](unsigned frame, float ms) { logInfo("\tclipping at frame %u = %.2f msec\n", frame, ms); });
}

// An amplifier at its limit leaves plateaus below the clipping level. Only positive ones are looked for.
FaultCount countSaturation(const Recording& recording, const QualityParams& params) {
    const auto [lowest, highest] = std::ranges::minmax(recording.samples);
    // The peak may be on either side: extremes of -20000 and 15000 with a fraction of 0.9 give a
    // threshold of 18000. Negating as an int keeps -32768 intact.
    const float threshold = params.saturationFraction * static_cast<float>(std::max<int>(-lowest, highest));

    const auto isSaturated = [&](size_t i) {
        const float sample = recording.samples[i];
        // The index test keeps the look back inside the recording, and the sign test keeps the
        // division below away from 0. Samples above the clipping level are left to
        // countClipping().
        if (i < kPlateauHistory || sample <= 0 || sample < threshold || recording.samples[i] >= params.clippingLevel) {
            return false;
        }
        return std::ranges::all_of(recording.samples.subspan(i - kPlateauHistory, kPlateauHistory), [&](float earlier) {
            // With a tolerance of 0.01 a sample of 10000 needs its three predecessors between 9900
            // and 10100.
            return std::abs((sample - earlier) / sample) <= params.flatnessTolerance;
        });
    };
    return countFaults(recording, params.verbose, isSaturated,
                       [](unsigned frame, float ms) { logInfo("\tsaturation at frame %u = %.2f msec\n", frame, ms); });
}

QualityReport audioClipReport(const Recording& recording, const QualityParams& params) {
    const FaultCount clipped = countClipping(recording, params);
    const FaultCount saturated = countSaturation(recording, params);
    // A frame that has both faults is counted twice.
    const QualityReport report = {.faultyFrames = static_cast<float>(clipped.frames + saturated.frames),
                                  .clippedMs = recording.msOf(clipped.samples),
                                  .clippedFraction = recording.fractionOf(clipped.samples),
                                  .saturatedMs = recording.msOf(saturated.samples),
                                  .saturatedFraction = recording.fractionOf(saturated.samples)};
    if (params.verbose) {
        // In these lines "percent" is a fraction, and the "frames" of clipping are samples.
        logInfo("CLIPPING: msec = %f, percent = %f, frames = %u\n", report.clippedMs, report.clippedFraction,
                clipped.samples);
        logInfo("SATURATION: count = %u/%u, msec = %f, percent = %f\n", saturated.samples,
                static_cast<unsigned>(recording.samples.size()), report.saturatedMs, report.saturatedFraction);
        logInfo("CLIP+SAT:   total frames = %u\n", clipped.frames + saturated.frames);
    }
    return report;
}

}  // namespace

std::optional<QualityReport> audioQualityCheck(std::span<const int16_t> samples, float frameMs, uint32_t sampleRate,
                                               const QualityParams& params) {
    // 10 ms at 22050 samples per second are 220.5 samples, cut to 220. A rate or period of 0 gives
    // no whole frame and so no report.
    const int32_t frameSize = truncateToInt(double{frameMs} * sampleRate / 1000);
    if (samples.empty() || frameSize < 1) return std::nullopt;

    const Recording recording = {samples, sampleRate, static_cast<size_t>(frameSize)};
    QualityReport report = audioClipReport(recording, params);
    report.flatRuns = audioCountFlatRuns(recording, params);
    return report;
}

}  // namespace zyn
