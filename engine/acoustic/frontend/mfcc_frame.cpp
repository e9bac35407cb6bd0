/*
 * Computes cepstra from a frame in buffers that are sized once per configuration. The spectrum
 * leaves powers with a shared binary exponent; each band's weighted sum takes on that exponent, is
 * compressed to 16 bits, and goes through the DCT and lifter. The workspace keeps views into the
 * configuration's tables, so the configuration must outlive it and be the one passed with each
 * frame.
 */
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
    // Powers are squared amplitudes, so each bit of scaling counts twice. The extra bit above thus
    // adds 2 to the exponent, a factor of 4.
    return 2 * (frameBits + spectrum.transformHalving());
}

// The roots of mantissa and exponent are added, not multiplied. Trained models rely on it.
int16_t cubeRoot(BandPower power) {
    constexpr float kThird = 0.33f;
    const auto raised = [](double base, double exponent) { return static_cast<float>(std::pow(base, exponent)); };
    // With mantissa 1 and exponent 0 this is 9.85 + 1, which rounds to 11, where a product would
    // give 10. A mantissa of 0 still leaves the exponent's term.
    const float root = raised(1024 * static_cast<float>(power.mantissa), kThird) + raised(2, kThird * power.exponent);
    return saturate16(roundToInt(root));
}

// Each band's weighted power, compressed.
template <class Compress>
void compressBands(MfccWorkspace& workspace, int exponent, Compress compress) {
    const auto powers = workspace.spectrum.powers();
    // Counting melBands rather than bands leaves the padding at the end of bands at zero.
    for (size_t band = 0; band < workspace.melBands.size(); ++band) {
        const MelBand& mel = workspace.melBands[band];
        BandPower power = weightedPower(powers.subspan(mel.firstBin), mel.weights);
        power.exponent += exponent;
        workspace.bands[band] = compress(power);
    }
}

void computeCepstra(const MfccWorkspace& workspace, std::span<const int16_t> lifter, std::span<int16_t> cepstra) {
    const size_t stride = workspace.bands.size();
    for (size_t k = 0; k < cepstra.size(); ++k) {
        const int16_t* cosines = workspace.dct.data() + k * stride;
        // Unsigned arithmetic lets partial sums wrap harmlessly, and wrap32 reads the total back
        // as signed.
        uint32_t sum = 0;
        for (size_t band = 0; band < stride; ++band) sum += workspace.bands[band] * cosines[band];
        // Each shift by 8 removes one Q8 factor, the cosine's and then the lifter's. For 22 bands
        // of 1000, cepstrum 0 goes from 5632000 to 22000, then times 12 to 1031.
        cepstra[k] = clampSymmetric16((int64_t{wrap32(sum) >> 8} * lifter[k]) >> 8);
    }
}

HeapVector<MelBand> melBandsOf(const MfccConfig& config) {
    HeapVector<MelBand> bands;
    for (int band = 0; band < config.bandCount(); ++band) {
        bands.push_back({config.bandStart[config.firstBand + band], bandWeightsOf(config, band)});
    }
    return bands;
}

size_t paddedBandCount(const MfccConfig& config) {
    // Rounding up takes 22 bands to 24 and leaves 24 as it is.
    constexpr size_t kBandsAtOnce = 8;  // 16-bit values in a SIMD register
    return (config.bandCount() + kBandsAtOnce - 1) / kBandsAtOnce * kBandsAtOnce;
}

HeapVector<int16_t> paddedDct(const MfccConfig& config) {
    const size_t bands = config.bandCount();
    const size_t stride = paddedBandCount(config);
    HeapVector<int16_t> dct(config.cepstrumCount * stride);
    for (size_t k = 0; k < config.cepstrumCount; ++k) {
        // Rows lie `bands` apart in the configuration but `stride` apart here, the step that
        // computeCepstra takes.
        std::copy_n(config.dct + k * bands, bands, dct.begin() + k * stride);
    }
    return dct;
}

}  // namespace

MfccWorkspace::MfccWorkspace(const MfccConfig& config)
    : spectrum(config.windowLength, config.windowSpan(), config.fftSize, config.cosineSpan(), binsUsed(config)),
      bands(paddedBandCount(config)),
      melBands(melBandsOf(config)),
      dct(paddedDct(config)),
      geometricLog(config) {}

void mfccComputeFrame(const MfccConfig& config, MfccWorkspace& workspace, std::span<const int16_t> frame,
                      std::span<int16_t> cepstra) {
    const int exponent = computeSpectrum(config, workspace.spectrum, frame);
    // The cube root wins if both compression flags are set.
    if (config.has(MFCC_CUBE_ROOT)) {
        compressBands(workspace, exponent, cubeRoot);
    } else if (config.has(MFCC_LOG512)) {
        compressBands(workspace, exponent, [&](BandPower power) { return fbankLog(config.logSpan(), power); });
    } else {
        compressBands(workspace, exponent, [&](BandPower power) { return workspace.geometricLog(power); });
    }
    // The length of `cepstra` sets how many rows are computed, so it must not exceed
    // cepstrumCount.
    computeCepstra(workspace, config.lifterSpan(), cepstra);
}

}  // namespace zyn
