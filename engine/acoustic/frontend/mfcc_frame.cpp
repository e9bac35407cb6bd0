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

int32_t logOfPowerOfTwo(const MfccConfig& config, int32_t exponent) {
    const auto table = config.ln2Span();
    const int32_t size = std::abs(exponent);
    const int32_t log = size < std::ssize(table) ? table[size] : roundShift(size * kLn2Q15, 5);
    return exponent < 0 ? -log : log;
}

// A binary search without a branch that depends on the value, so that the searches of neighbouring bands overlap.
size_t lastAtMost(std::span<const uint32_t> ascending, uint32_t value) {
    size_t index = 0;
    for (size_t left = ascending.size(); left > 1; left -= left / 2) {
        index += ascending[index + left / 2] <= value ? left / 2 : 0;
    }
    return index;
}

// Interpolates in the table of geometrically spaced logarithms.
int16_t interpolatedLog(const MfccConfig& config, BandPower power) {
    constexpr uint32_t kLargestOffset = 1u << 20;  // keeps the product below within 32 bits
    const auto powers = config.powerSpan();
    for (; power.mantissa >= powers.back() && power.mantissa > 2; power.mantissa /= 2) ++power.exponent;
    if (power.mantissa <= 1) return 0;

    const size_t low = lastAtMost(powers, power.mantissa);
    const size_t high = low + 1;
    if (high == powers.size()) return 0;

    uint32_t offset = power.mantissa - powers[low];
    uint32_t step = powers[high] - powers[low];
    for (; offset > kLargestOffset; offset /= 2) step /= 2;
    if (step == 0) return 0;
    const uint32_t rise = offset * static_cast<uint32_t>(config.logTable[high] - config.logTable[low]) / step;
    return clampSymmetric16(wrapAdd(config.logTable[low] + logOfPowerOfTwo(config, power.exponent), wrap32(rise)));
}

int16_t compress(const MfccConfig& config, BandPower power) {
    if (config.has(MFCC_CUBE_ROOT)) return cubeRoot(power);
    return config.has(MFCC_LOG512) ? fbankLog(config.logSpan(), power) : interpolatedLog(config, power);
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
      bands(config.bandCount()) {}

void mfccComputeFrame(const MfccConfig& config, MfccWorkspace& workspace, std::span<const int16_t> frame,
                      std::span<int16_t> cepstra) {
    const int exponent = computeSpectrum(config, workspace.spectrum, frame);
    for (int band = 0; band < config.bandCount(); ++band) {
        const auto powers = workspace.spectrum.powers().subspan(config.bandStart[config.firstBand + band]);
        BandPower power = weightedPower(powers, bandWeightsOf(config, band));
        power.exponent += exponent;
        workspace.bands[band] = compress(config, power);
    }
    computeCepstra(config, workspace.bands, cepstra);
}

}  // namespace zyn
