#include "acoustic/frontend/mfcc_stream.h"

#include <array>
#include <bit>
#include <cstdlib>

#include "acoustic/frontend/analysis_tables.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr size_t kWidestDeltaWindow = 9;

uint32_t halfWindow(const MfccConfig& config) { return config.deltaWindow / 2; }

std::span<int16_t> ringRow(MfccHistory& history, uint32_t frame) {
    return history.ring.rows()[frame % history.ring.count()];
}

void copyFrame(MfccHistory& history, uint32_t from, uint32_t to) {
    const auto source = ringRow(history, from);
    std::copy(source.begin(), source.end(), ringRow(history, to).begin());
}

// The weight of the old mean against the new frame's 1. It steps from meanLength - 1 straight to meanLength + 1.
int32_t countIntoMean(const MfccConfig& config, MfccHistory& history) {
    return history.meanFrames < config.meanLength ? history.meanFrames++ : config.meanLength + 1;
}

// Each mean becomes the frame's value at weight 1 and the old mean's at `weight`, in `Wide` integers.
template <class Wide>
void blendIntoMean(std::span<const int16_t> cepstra, int32_t weight, int extraBits, std::span<int16_t> means) {
    for (size_t i = 0; i < cepstra.size(); ++i) {
        const Wide sum = cepstra[i] + weight * means[i];
        means[i] = clampSymmetric16((sum << extraBits) / (weight + 1) >> extraBits);
    }
}

// Up to this weight a sum of 16-bit values, shifted by its extra bits, fits in 32 bits: 32768 * (weight + 1) * 4 stays
// below 2^31. The 32-bit build divides wider integers in a library call.
constexpr int32_t kMostWeightIn32Bits = 16382;

void imfccddUpdateMean(const MfccConfig& config, MfccHistory& history) {
    // Before the window has filled, its oldest frame wraps to nearly 2^32. That picks some row of the ring at full
    // weight, and the mean starts over at frame 0. Trained models rely on it.
    const uint32_t frame =
        history.frameCount - (config.has(MFCC_MEAN_CENTRE) ? halfWindow(config) : config.deltaWindow - 1);
    const auto cepstra = ringRow(history, frame);

    const bool counted = config.has(MFCC_MEAN_COUNTED);
    const int32_t weight = counted ? countIntoMean(config, history) : std::min<uint32_t>(config.meanLength, frame);
    const int extraBits = counted ? 2 : 0;
    if (weight >= 0 && weight <= kMostWeightIn32Bits) {
        blendIntoMean<int32_t>(cepstra, weight, extraBits, history.mean);
    } else {
        blendIntoMean<int64_t>(cepstra, weight, extraBits, history.mean);
    }
}

// One coefficient through the delta window, oldest first.
using Track = std::array<int32_t, kWidestDeltaWindow>;

struct Dynamics {
    int32_t level;
    int32_t delta;
    int32_t acceleration;
};

Dynamics overThreeFrames(const Track& track, int32_t mean) {
    return {track[1] - mean, track[2] - track[0], track[0] + track[2] - 2 * track[1]};
}

Dynamics overFiveFrames(const Track& track, int32_t mean) {
    return {2 * (track[2] - mean), (track[3] + track[4]) - (track[0] + track[1]), track[0] + track[4] - 2 * track[2]};
}

Dynamics overSevenFrames(const Track& track, int32_t mean) {
    return {2 * (track[3] - mean), (track[4] + track[5]) - (track[1] + track[2]),
            (2 * (track[0] + track[6]) + (track[1] + track[5]) - (track[2] + track[4]) - 4 * track[3]) >> 1};
}

// The nine-frame regression. Its weights are indexed by the distance from the centre frame, and the slope's weigh the
// later frame minus the earlier one.
constexpr size_t kNineFrameCentre = 4;
constexpr int32_t kNineFrameLevelScale = 4;
constexpr std::array<int32_t, kNineFrameCentre + 1> kSlopeWeights = {0, 4, 8, 0, 0};
constexpr int32_t kSlopeDivisor = 10;
constexpr std::array<int32_t, kNineFrameCentre + 1> kCurvatureWeights = {-40, -16, 4, 16, 16};
constexpr int32_t kCurvatureDivisor = 100;

Dynamics overNineFramesWide(const Track& track, int32_t mean) {
    int32_t slope = 0;
    int32_t curvature = kCurvatureWeights[0] * track[kNineFrameCentre];
#pragma GCC unroll 4
    for (size_t distance = 1; distance <= kNineFrameCentre; ++distance) {
        const int32_t later = track[kNineFrameCentre + distance], earlier = track[kNineFrameCentre - distance];
        slope += kSlopeWeights[distance] * (later - earlier);
        curvature += kCurvatureWeights[distance] * (later + earlier);
    }
    return {kNineFrameLevelScale * (track[kNineFrameCentre] - mean), slope / kSlopeDivisor,
            curvature / kCurvatureDivisor};
}

// The narrow form weighs by shifts: each weight is 128 shifted right, times a small odd factor (4 is 128 >> 5, and 40
// is 5 times 128 >> 4), so that only the sums are multiplied, by 128. That drops every term's low bits before it is
// weighted, which the features of this form show in their low bits. Trained models rely on them.
constexpr int kShiftedUnitBits = 7;

constexpr int32_t shiftedTerm(int32_t value, int32_t weight) {
    if (weight == 0) return 0;
    const int32_t magnitude = std::abs(weight);
    const int factorsOfTwo = std::countr_zero(static_cast<uint32_t>(magnitude));
    const int32_t term = (value >> (kShiftedUnitBits - factorsOfTwo)) * (magnitude >> factorsOfTwo);
    return weight < 0 ? -term : term;
}

Dynamics overNineFrames(const Track& track, int32_t mean) {
    int32_t slope = 0;
    int32_t curvature = shiftedTerm(track[kNineFrameCentre], kCurvatureWeights[0]);
#pragma GCC unroll 4
    for (size_t distance = 1; distance <= kNineFrameCentre; ++distance) {
        const int32_t later = track[kNineFrameCentre + distance], earlier = track[kNineFrameCentre - distance];
        slope += shiftedTerm(later, kSlopeWeights[distance]) - shiftedTerm(earlier, kSlopeWeights[distance]);
        curvature +=
            shiftedTerm(later, kCurvatureWeights[distance]) + shiftedTerm(earlier, kCurvatureWeights[distance]);
    }
    constexpr int32_t kShiftedUnit = 1 << kShiftedUnitBits;
    return {shiftedTerm(track[kNineFrameCentre] - mean, kNineFrameLevelScale) * kShiftedUnit,
            slope * kShiftedUnit / kSlopeDivisor, curvature * kShiftedUnit / kCurvatureDivisor};
}

// Where in the ring each frame of the delta window starts, oldest first. Frame numbers wrap at 2^32 before they pick a
// row, as in ringRow.
std::array<size_t, kWidestDeltaWindow> windowRowStarts(const MfccHistory& history) {
    const uint32_t rowCount = history.ring.count();
    std::array<size_t, kWidestDeltaWindow> starts;
    uint32_t frame = history.frameCount + 1;
    uint32_t row = frame % rowCount;
    for (size_t& start : starts) {
        start = size_t{row} * history.ring.width();
        ++frame;
        row = frame == 0 || row + 1 == rowCount ? 0 : row + 1;
    }
    return starts;
}

// The rows are read and written through pointers that nothing else reaches, which lets the compiler work on several
// coefficients at once.
template <Dynamics (*Formula)(const Track&, int32_t)>
void writeDynamicsOf(const int16_t* __restrict ring, const std::array<size_t, kWidestDeltaWindow>& rowStarts,
                     const int16_t* __restrict means, size_t count, int16_t* __restrict levels,
                     int16_t* __restrict deltas, int16_t* __restrict accelerations) {
    for (size_t i = 0; i < count; ++i) {
        Track track;
#pragma GCC unroll 9  // kWidestDeltaWindow, which the pragma cannot name
        for (size_t j = 0; j < track.size(); ++j) track[j] = ring[rowStarts[j] + i];
        const Dynamics dynamics = Formula(track, means[i]);
        levels[i] = clampSymmetric16(dynamics.level);
        deltas[i] = clampSymmetric16(dynamics.delta);
        accelerations[i] = clampSymmetric16(dynamics.acceleration);
    }
}

template <Dynamics (*Formula)(const Track&, int32_t)>
void writeDynamics(MfccHistory& history, std::span<int16_t> row) {
    const size_t count = history.mean.size();
    writeDynamicsOf<Formula>(history.ring.values().data(), windowRowStarts(history), history.mean.data(), count,
                             row.data(), row.data() + count, row.data() + 2 * count);
}

void imfccddDeltas(const MfccConfig& config, MfccHistory& history, std::span<int16_t> row) {
    if (config.deltaWindow == 3) return writeDynamics<overThreeFrames>(history, row);
    if (config.deltaWindow == 5) return writeDynamics<overFiveFrames>(history, row);
    if (config.deltaWindow == 7) return writeDynamics<overSevenFrames>(history, row);
    if (config.has(MFCC_DELTA9_WIDE)) return writeDynamics<overNineFramesWide>(history, row);
    writeDynamics<overNineFrames>(history, row);
}

struct Output {
    FeatureRows rows;
    std::span<int16_t> energies;
    uint32_t written = 0;
};

// The newest frame is in the ring, which completes the window around the one half a window back.
void finishFrame(const MfccConfig& config, MfccHistory& history, Output& output) {
    if (history.frameCount >= halfWindow(config) && output.written < output.rows.count) {
        const auto centre = ringRow(history, history.frameCount - halfWindow(config));
        if (!output.energies.empty()) output.energies[output.written] = centre.empty() ? int16_t{0} : centre[0];
        imfccddUpdateMean(config, history);
        imfccddDeltas(config, history, output.rows[output.written++]);
    }
    ++history.frameCount;
}

MfccFeatures pushAll(MfccState& state, std::span<const int16_t> samples, bool flush) {
    const uint32_t count = imfccddFrameCount(state, samples.size(), flush);
    MfccFeatures features = {FrameBlock(count, mfccRowWidth(state.config)), HeapVector<int16_t>(count)};
    imfccddPush(state, samples, features.rows.rows(), features.energies, flush);
    return features;
}

}  // namespace

MfccState::MfccState(const MfccConfig& usableConfig)
    : config(usableConfig),
      workspace(config),
      history{FrameCutter(config.windowLength, config.frameShift), FrameBlock(config.deltaWindow, config.cepstrumCount),
              HeapVector<int16_t>(config.cepstrumCount)} {}

HeapPtr<MfccState> imfccddInit(const MfccConfig* config) {
    return config && isUsable(*config) ? makeHeap<MfccState>(*config) : nullptr;
}

void imfccddReset(MfccState& state, bool clearMean) {
    MfccHistory& history = state.history;
    history.cutter.reset();
    history.frameCount = 0;
    std::fill(history.ring.values().begin(), history.ring.values().end(), int16_t{0});
    if (clearMean) {
        std::fill(history.mean.begin(), history.mean.end(), int16_t{0});
        history.meanFrames = 0;
    }
}

uint32_t imfccddHeldFrames(const MfccConfig& config) { return halfWindow(config); }

uint32_t imfccddFrameCount(const MfccState& state, size_t sampleCount, bool flush) {
    const uint32_t lag = halfWindow(state.config);
    const uint32_t waiting = std::min(state.history.frameCount, lag) + state.history.cutter.framesFrom(sampleCount);
    return flush ? waiting : waiting - std::min(waiting, lag);
}

uint32_t imfccddPush(MfccState& state, std::span<const int16_t> samples, FeatureRows rows, std::span<int16_t> energies,
                     bool flush) {
    const MfccConfig& config = state.config;
    MfccHistory& history = state.history;
    Output output = {rows, energies};
    history.cutter.cut(samples, [&](std::span<const int16_t> frame) {
        mfccComputeFrame(config, state.workspace, frame, ringRow(history, history.frameCount));
        if (history.frameCount == 0) {
            for (uint32_t row = halfWindow(config) + 1; row < history.ring.count(); ++row) copyFrame(history, 0, row);
        }
        finishFrame(config, history, output);
    });
    if (flush && history.frameCount > 0) {
        for (uint32_t padded = 0; padded < halfWindow(config); ++padded) {
            copyFrame(history, history.frameCount - 1, history.frameCount);
            finishFrame(config, history, output);
        }
    }
    return output.written;
}

std::optional<MfccFeatures> imfccddGetFeats(MfccState* state, const MfccConfig* config, bool prime,
                                            std::span<const int16_t> samples) {
    if (!state && !config) {
        logInfo("Error: featOb and featObC are both NULL\n");
        return std::nullopt;
    }
    const HeapPtr<MfccState> temporary = state ? nullptr : imfccddInit(config);
    if (!state) state = temporary.get();
    if (!state) {
        logInfo("Error: featOb is NULL\n");
        return std::nullopt;
    }

    imfccddReset(*state, true);
    if (prime) {
        if (imfccddFrameCount(*state, samples.size(), false) == 0) return pushAll(*state, {}, false);
        pushAll(*state, samples, false);
        pushAll(*state, samples, true);
        imfccddReset(*state, false);
    }
    MfccFeatures features = pushAll(*state, samples, true);
    imfccddReset(*state, true);
    return features;
}

}  // namespace zyn
