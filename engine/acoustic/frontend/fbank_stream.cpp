#include "acoustic/frontend/fbank_stream.h"

#include "acoustic/frontend/band_power.h"
#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr int kWindowPowerBits = 2;  // the window halves every amplitude
constexpr int kEnergyBitsDropped = 16;

// Roughly the number of bins that the bands cover.
uint32_t binSpan(const FbankConfig& config) {
    const int16_t* edges = config.edges;
    const int last = config.bandCount - 1;
    const int span = edges[last - 1] - edges[1] + (edges[1] - edges[0]) / 2 + (edges[last] - edges[last - 1]) / 2;
    return std::max(span, 0);
}

// The exponent of the band powers under automatic gain. The level drops at once to three quarters of a quiet frame's
// scale and creeps back by a step a frame.
int32_t gainedExponent(int32_t& agcLevel, int32_t frameBits) {
    constexpr int32_t kStepsPerBit = 64;
    constexpr int32_t kCeiling = 416;
    const int32_t wanted = frameBits * kStepsPerBit * 3 / 4;
    agcLevel = wanted < agcLevel ? wanted : std::min(agcLevel + 1, 0);
    return std::min(frameBits * kStepsPerBit - agcLevel, kCeiling) / (kStepsPerBit / 2);
}

void addPower(BandPower& total, BandPower term) {
    const int bitsUp = term.exponent - total.exponent;
    uint64_t sum = term.mantissa;
    sum = bitsUp >= 0 ? sum << std::min(bitsUp, 32) : sum >> std::min(-bitsUp, 32);
    for (sum += total.mantissa; sum > UINT32_MAX; sum /= 2) ++total.exponent;
    total.mantissa = static_cast<uint32_t>(sum);
}

// Fills state.bands and returns the frame's energy, which the automatic gain does not touch.
int16_t computeFrame(fbankState& state, std::span<const int16_t> frame) {
    const FbankConfig& config = state.config;
    int32_t frameBits = state.spectrum.scaleThenWindow(frame);
    frameBits += state.spectrum.transformRescaling();
    const int32_t trueExponent = 2 * frameBits;
    const int32_t bandExponent =
        fbankGetOption(state, FBANK_AGC) ? gainedExponent(state.agcLevel, frameBits) : trueExponent;

    BandPower energy;
    std::span<const uint16_t> weights = config.bandWeightSpan();
    for (int band = 0; band < config.bandCount; ++band) {
        const size_t width = bandWidthOf(config, band);
        const BandPower power =
            weightedPower(state.spectrum.powers().subspan(config.edges[band] + 1), weights.first(width));
        weights = weights.subspan(width);

        addPower(energy, {power.mantissa, power.exponent + trueExponent - kEnergyBitsDropped});
        const int64_t log =
            fbankLog(config.logSpan(), {power.mantissa, power.exponent + bandExponent + kWindowPowerBits});
        state.bands[band] = wrap16((log - config.bandOffsets[band]) * config.bandScales[band] / kUnitBandScale);
    }
    return wrap16(fbankLog(config.logSpan(), energy) - state.energyOffset);
}

}  // namespace

fbankState::fbankState(const FbankConfig& usableConfig, uint32_t initialOptions)
    : config(usableConfig),
      cutter(config.windowLength, config.frameShift),
      spectrum(config.windowLength, config.windowSpan(), config.fftSize, config.cosineSpan(), 0),
      bands(config.bandCount),
      energyOffset(fbankLog(config.logSpan(), {binSpan(config), 0})),
      options(initialOptions) {}

HeapPtr<fbankState> fbankInit(const FbankConfig* config, uint32_t options) {
    return config && isUsable(*config) ? makeHeap<fbankState>(*config, options) : nullptr;
}

void fbankReset(fbankState& state) {
    state.cutter.reset();
    state.agcLevel = 0;
}

uint32_t fbankComputeFrames(fbankState& state, std::span<const int16_t> samples, FeatureRows rows,
                            std::span<int16_t> energies) {
    uint32_t written = 0;
    state.cutter.cut(samples, [&](std::span<const int16_t> frame) {
        const int16_t energy = computeFrame(state, frame);
        if (written == rows.count) return;
        if (!energies.empty()) energies[written] = energy;
        std::copy(state.bands.begin(), state.bands.end(), rows[written++].begin());
    });
    return written;
}

std::optional<FrameBlock> fbankGetFeats(fbankState* state, const FbankConfig* config, bool prime,
                                        std::span<const int16_t> samples) {
    const auto refuse = [](const char* line) {
        logInfo("%s", line);
        return std::nullopt;
    };
    if (!config) return refuse("Error: featObC is NULL\n");
    const HeapPtr<fbankState> temporary = state ? nullptr : fbankInit(config, 0);
    if (!state) state = temporary.get();
    if (!state) return refuse("Error: featOb is NULL\n");

    fbankReset(*state);
    FrameBlock frames(fbankFrameCount(*state, samples.size()), state->config.bandCount);
    if (prime && frames.count() == 0) return refuse("Error: no frames of data were generated\n");
    fbankComputeFrames(*state, samples, frames.rows(), {});
    fbankReset(*state);
    return frames;
}

}  // namespace zyn
