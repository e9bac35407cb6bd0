#include "acoustic/frontend/mfcc_frame.h"

#include "acoustic/frontend/analysis_tables.h"
#include "acoustic/frontend/band_power.h"
#include "acoustic/frontend/mfcc_config.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

size_t binsUsed(const MfccConfig& config) {
    size_t end = 0;
    for (int band = 0; band < config.bandCount(); ++band) {
        end = std::max(end, config.bandStart[config.firstBand + band] + bandWeightsOf(config, band).size());
    }
    return end;
}

// Returns the binary exponent of the powers. The default path leaves the window's halving out of it, so its powers are
// a quarter of the other's. Trained models rely on that.
int computeSpectrum(const MfccConfig& config, Spectrum& spectrum, std::span<const int16_t> frame) {
    const int frameBits =
        config.has(MFCC_NORMALISE_FIRST) ? spectrum.scaleThenWindow(frame) + 1 : spectrum.windowThenScale(frame);
    return 2 * (frameBits + spectrum.transformHalving());
}

// The roots of mantissa and exponent are added, not multiplied. Trained models rely on it.
int16_t cubeRoot(BandPower power) {
    constexpr float kThird = 0.33f;
    const auto raised = [](double base, double exponent) { return static_cast<float>(std::pow(base, exponent)); };
    const float root = raised(1024 * static_cast<float>(power.mantissa), kThird) + raised(2, kThird * power.exponent);
    return saturate16(roundToInt(root));
}

int16_t compress(const MfccConfig& config, const GeometricLog& geometricLog, BandPower power) {
    if (config.has(MFCC_CUBE_ROOT)) return cubeRoot(power);
    return config.has(MFCC_LOG512) ? fbankLog(config.logSpan(), power) : geometricLog(power);
}

void computeCepstra(const MfccConfig& config, std::span<const int16_t> bands, std::span<int16_t> cepstra) {
    for (size_t k = 0; k < cepstra.size(); ++k) {
        const int16_t* cosines = config.dct + k * bands.size();
        uint32_t sum = 0;
        for (size_t band = 0; band < bands.size(); ++band) sum += bands[band] * cosines[band];
        cepstra[k] = clampSymmetric16((int64_t{wrap32(sum) >> 8} * config.lifter[k]) >> 8);
    }
}

}  // namespace

MfccWorkspace::MfccWorkspace(const MfccConfig& config)
    : spectrum(config.windowLength, config.windowSpan(), config.fftSize, config.cosineSpan(), binsUsed(config)),
      bands(config.bandCount()),
      geometricLog(config) {}

void mfccComputeFrame(const MfccConfig& config, MfccWorkspace& workspace, std::span<const int16_t> frame,
                      std::span<int16_t> cepstra) {
    const int exponent = computeSpectrum(config, workspace.spectrum, frame);
    for (int band = 0; band < config.bandCount(); ++band) {
        const auto powers = workspace.spectrum.powers().subspan(config.bandStart[config.firstBand + band]);
        BandPower power = weightedPower(powers, bandWeightsOf(config, band));
        power.exponent += exponent;
        workspace.bands[band] = compress(config, workspace.geometricLog, power);
    }
    computeCepstra(config, workspace.bands, cepstra);
}

}  // namespace zyn
