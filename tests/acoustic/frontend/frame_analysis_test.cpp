// A single frame through either front end: close to floating point, and equal to the textbook form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

#include "acoustic/frontend/analysis_tables.h"
#include "acoustic/frontend/band_power.h"
#include "acoustic/frontend/fbank_stream.h"
#include "acoustic/frontend/mfcc_frame.h"
#include "plain_analysis.h"
#include "runtime/base/random.h"
#include "support/front_ends.h"
#include "support/signals.h"

namespace zyn::test {
namespace {

using std::numbers::pi;
// Holds for the default configurations only, whose 384 samples are padded to 512. The tests over
// kShapes compare with plain_analysis.h instead.
constexpr int kFftSize = 512;

// Expects one sample more than the window, because pre-emphasis of the first sample needs its
// predecessor.
std::vector<double> exactPowers(std::span<const int16_t> frame) {
    std::vector<double> windowed;
    for (size_t i = 0; i < kWindowLength; ++i) {
        const double hamming = 0.54 - 0.46 * std::cos(2 * pi * i / (kWindowLength - 1));
        windowed.push_back((frame[i + 1] - 0.97 * frame[i]) * hamming);
    }
    std::vector<double> powers;
    // Bins 0 to 256 suffice for real input. The recurrence stops after the 384 windowed samples,
    // since the zeros that pad them to 512 would turn the phase but leave the power as it is.
    for (int bin = 0; bin <= kFftSize / 2; ++bin) {
        // Goertzel's recurrence.
        const double twiceCosine = 2 * std::cos(2 * pi * bin / kFftSize);
        double last = 0, beforeLast = 0;
        // The new value is computed from both old ones before std::exchange stores it and hands
        // back the former last.
        for (const double value : windowed) beforeLast = std::exchange(last, value + twiceCosine * last - beforeLast);
        powers.push_back(last * last + beforeLast * beforeLast - twiceCosine * last * beforeLast);
    }
    return powers;
}

double exactBandPower(const std::vector<double>& powers, int firstBin, std::span<const uint16_t> weights) {
    // A weight of 32768 stands for one. The start value has to be 0.0, as an integer 0 would make
    // the whole sum an integer.
    return std::inner_product(weights.begin(), weights.end(), powers.begin() + firstBin, 0.0) / 32768;
}

// The scale of the band outputs: doubling a power adds about 710, and an error of 10 is about one
// percent of power.
double logQ10(double value) { return 1024 * std::log(value); }

// Sorts its own copy. For an even count it takes the upper of the middle two, and the list must
// not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The bands, then the energy.
Samples filterBankFrame(fbankState& state, std::span<const int16_t> samples) {
    // The row covers the bands only, and the extra last element receives the energy. The samples
    // must complete exactly one frame: a full window for a fresh state, one shift after that.
    Samples result(state.config.bandCount + 1);
    const FeatureRows row = {result.data(), 1, state.config.bandCount, state.config.bandCount};
    EXPECT_EQ(fbankComputeFrames(state, samples, row, std::span(result).last(1)), 1u);
    return result;
}

// Pre-emphasis leaves the lowest bands little above the rounding noise, so only their median error is bounded.
TEST(FrameAnalysis, MfccIsCloseToFloatingPoint) {
    // Without flags the bands are expected at a quarter of the power, which is 1024 ln 4 or about
    // 1420 lower on the logarithmic scale.
    const struct {
        uint16_t flags;
        double sigma;
        double powerScale;
    } cases[] = {{kMfccFlags, 30, 1},
                 {kMfccFlags, 500, 1},
                 {kMfccFlags, 8000, 1},
                 {kMfccFlags | MFCC_LOG512, 500, 1},
                 {0, 3000, 0.25}};
    for (const auto& [flags, sigma, powerScale] : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << flags << ", sigma " << sigma);
        const auto config = makeMfccConfig(flags);
        const int bandCount = config->bandCount();
        MfccWorkspace workspace(*config);
        std::vector<double> errors;
        for (int seed = 1; seed <= 4; ++seed) {
            const Samples frame = noise(1 + kWindowLength, sigma, seed);
            Samples cepstra(config->cepstrumCount);
            mfccComputeFrame(*config, workspace, frame, cepstra);

            const auto powers = exactPowers(frame);
            std::vector<double> sums(cepstra.size());
            for (int band = 0; band < bandCount; ++band) {
                const int firstBin = config->bandStart[config->firstBand + band];
                const double exact =
                    logQ10(powerScale * exactBandPower(powers, firstBin, bandWeightsOf(*config, band)));
                // mfccComputeFrame leaves the logarithmic bands in the workspace, so they have to
                // be read before the next frame overwrites them.
                errors.push_back(std::abs(workspace.bands[band] - exact));
                EXPECT_TRUE(band < 4 || errors.back() <= 80) << "band " << band << " is off by " << errors.back();
                // Accumulates the cosine transform of the exact logarithms, band by band, to
                // compare the cepstra without going through the fixed-point bands.
                for (size_t k = 0; k < sums.size(); ++k) sums[k] += exact * std::cos((band + 0.5) * k * pi / bandCount);
            }
            for (size_t k = 0; k < sums.size(); ++k) {
                // The lifter is in units of 1/256 and includes the division by the number of
                // bands: with 22 bands lifter[0] is 12, so the first cepstrum is roughly the mean
                // band.
                EXPECT_NEAR(cepstra[k], sums[k] * config->lifter[k] / 256, 160) << k;
            }
        }
        EXPECT_LE(median(errors), 5);
    }
}

TEST(FrameAnalysis, FilterBankIsCloseToFloatingPoint) {
    fbankParams params = fbankDefaults();
    // Without offsets and scales the output is the bare logarithm, which can be compared with
    // logQ10 directly.
    params.bandOffsets = params.bandScales = {};
    const auto config = fbankConfigCreate(params);
    const int16_t* edges = config->edges;
    const int binSpan = edges[38] - edges[1] + (edges[1] - edges[0]) / 2 + (edges[39] - edges[38]) / 2;

    std::vector<double> errors;
    for (const int sigma : {300, 700, 1500, 4000, 8000}) {
        SCOPED_TRACE(sigma);
        const Samples samples = noise(kWindowLength, sigma, sigma);
        // A new state for each loudness, so that no sample of the previous one reaches this frame
        // through pre-emphasis.
        const Samples result = filterBankFrame(*fbankInit(config.get(), 0), samples);

        // A fresh stream has no earlier sample, so a zero takes the place of the predecessor.
        const auto powers = exactPowers(joined({{0}, samples}));
        double total = 0;
        const uint16_t* weights = config->bandWeights;
        // The weights of all bands lie back to back. The step adds the width of the band just done
        // and only then moves on to the next band.
        for (int band = 0; band < config->bandCount; weights += bandWidthOf(*config, band++)) {
            // A triangle is zero at its edge, so its stored weights begin one bin later.
            const double power = exactBandPower(powers, edges[band] + 1, {weights, bandWidthOf(*config, band)});
            total += power;
            errors.push_back(std::abs(result[band] - logQ10(power)));
            EXPECT_TRUE(band < 10 || errors.back() <= 50) << "band " << band << " is off by " << errors.back();
        }
        EXPECT_NEAR(result.back(), logQ10(total / (1 << 18) / binSpan), 10);
    }
    EXPECT_LE(median(errors), 5);
}

// Stretches that drive the scaling to its ends: silence, single bits, full scale, and all power in one bin.
std::vector<Samples> awkwardSignals(size_t length) {
    std::vector<Samples> signals = {Samples(length), Samples(length, INT16_MIN), Samples(length, 16385)};
    // Loud and faint stretches alternate, so a stream fed with all of them in turn meets abrupt
    // changes of level.
    for (const double sigma : {30000.0, 0.4, 3000.0, 2.0, 9000.0, 40.0}) signals.push_back(noise(length, sigma));
    for (const double hertz : {250, 4000, 6100, 7900}) signals.push_back(tone(length, hertz, 32767));
    signals.push_back(tone(length, 5500, 1e6));
    Samples alternating(length, INT16_MAX);
    // The fastest change that 16 bits allow: after pre-emphasis a sample can reach 32767 + 0.97 *
    // 32768, about 64552, which no longer fits in 16 bits.
    for (size_t i = 0; i < length; i += 2) alternating[i] = INT16_MIN;
    signals.push_back(alternating);
    return signals;
}

// Times become sample counts through the rate: 24.95 ms at 11025 Hz is 275.07, hence a window of
// 275.
struct Shape {
    float periodMs;
    float windowMs;
    uint32_t sampleRate;
    uint32_t bands;
};
// Windows of 384 samples, of an odd 275, of the FFT's full 1024, and of 7 for the smallest FFT.
constexpr Shape kShapes[] = {{15, 24, 16000, 24}, {10, 24.95, 11025, 20}, {32, 64, 16000, 40}, {5, 7, 1000, 3}};

TEST(FrameAnalysis, MfccEqualsTheTextbookForm) {
    const uint16_t flagSets[] = {0, MFCC_NORMALISE_FIRST, MFCC_LOG512 | MFCC_NORMALISE_FIRST | MFCC_MEL_FROM_50HZ,
                                 MFCC_CUBE_ROOT | MFCC_LOG512};
    for (const auto& [periodMs, windowMs, sampleRate, bands] : kShapes) {
        for (const uint16_t flags : flagSets) {
            const auto config = imfccddConfigCreate({periodMs, windowMs, sampleRate, bands, 13, 9, flags});
            ASSERT_TRUE(config) << windowMs << " ms, flags " << flags;
            // Shared by all 15 signals, so whatever one frame leaves in the workspace must not
            // reach the next result.
            MfccWorkspace workspace(*config);
            for (const Samples& frame : awkwardSignals(1 + config->windowLength)) {
                Samples cepstra(config->cepstrumCount);
                mfccComputeFrame(*config, workspace, frame, cepstra);
                EXPECT_EQ(cepstra, plainCepstra(*config, frame)) << windowMs << " ms, flags " << flags;
            }
        }
    }
}

TEST(FrameAnalysis, FilterBankEqualsTheTextbookForm) {
    for (const auto& [periodMs, windowMs, sampleRate, bands] : kShapes) {
        fbankParams params = fbankDefaults();
        // The braces are evaluated before the assignment, so the default offsets and scales
        // survive while the rest is replaced.
        params = {periodMs, windowMs, sampleRate, 0, bands, params.bandOffsets, params.bandScales};
        const auto config = fbankConfigCreate(params);
        ASSERT_TRUE(config) << windowMs;
        // The leading zero stands for the sample before the recording. It belongs to the first
        // textbook frame but is never fed to the stream, which is why fed starts at 1.
        Samples audio = {0};
        for (const Samples& signal : awkwardSignals(config->windowLength)) audio = joined({audio, signal});

        for (const uint32_t options : {0u, FBANK_AGC}) {
            const auto state = fbankInit(config.get(), options);
            // Gain depends on earlier frames, so the textbook form needs a level that lasts as
            // long as the state beside it.
            int agcLevel = 0;
            size_t fed = 1;
            for (size_t start = 0; start + config->windowLength < audio.size(); start += config->frameShift) {
                const auto frame = std::span(audio).subspan(start, 1 + config->windowLength);
                // The samples the stream has not had yet. With a window of 384 and a shift of 240
                // the first step gives 385 - 1 = 384, the second 240 + 385 - 385 = 240.
                const size_t fresh = start + frame.size() - std::exchange(fed, start + frame.size());
                ASSERT_EQ(filterBankFrame(*state, frame.last(fresh)),
                          plainBands(*config, frame, options ? &agcLevel : nullptr))
                    << windowMs << " ms, options " << options << ", sample " << start;
            }
        }
    }
}

TEST(FrameAnalysis, LogarithmSaturatesOnLoudTonesAndHasAFloorInSilence) {
    const auto config = makeMfccConfig(MFCC_LOG512 | MFCC_NORMALISE_FIRST);
    MfccWorkspace workspace(*config);
    Samples cepstra(config->cepstrumCount);
    // At 16 kHz 6375 Hz is exactly bin 204 of 512, so the tone's power gathers in very few bins.
    mfccComputeFrame(*config, workspace, tone(1 + kWindowLength, 6375, 1e6), cepstra);
    EXPECT_EQ(*std::max_element(workspace.bands.begin(), workspace.bands.end()), INT16_MAX);

    // The workspace still holds the loud frame, so silence must overwrite each band and not merely
    // leave it alone.
    mfccComputeFrame(*config, workspace, Samples(1 + kWindowLength), cepstra);
    const Samples bands(workspace.bands.begin(), workspace.bands.begin() + config->bandCount());
    EXPECT_EQ(bands, Samples(config->bandCount(), 1419));
}

TEST(FrameAnalysis, BandPowerOutgrowsItsMantissa) {
    // Twelve powers but eight weights: the last four must not count. Four whole and four half
    // weights make 6 * 2^30, too much for 32 bits, so it is held as 6 * 2^28 with exponent 2.
    const std::vector<uint32_t> powers(12, 1u << 30);
    const std::vector<uint16_t> weights = {0x8000, 0x4000, 0x8000, 0x4000, 0x8000, 0x4000, 0x8000, 0x4000};
    const BandPower sum = weightedPower(powers, weights);
    EXPECT_EQ(sum.exponent, 2);
    EXPECT_EQ(sum.mantissa, 6u << 28);
}

// Summing at once is a shortcut that must give what adding one bin at a time gives, up to the extremes of both.
TEST(FrameAnalysis, BandPowerIsThatOfAccumulatingBinByBin) {
    const auto expectSame = [](const std::vector<uint32_t>& powers, const std::vector<uint16_t>& weights) {
        BandPower expected;
        for (size_t bin = 0; bin < powers.size(); ++bin) melAccumulate(expected, powers[bin], weights[bin]);
        const BandPower sum = weightedPower(powers, weights);
        // Compares the representation and not just the value: 2^31 with exponent 0 and 2^30 with
        // exponent 1 would count as different.
        return std::pair(sum.mantissa, sum.exponent) == std::pair(expected.mantissa, expected.exponent);
    };
    // Sums of exactly 2^31 and just below it.
    EXPECT_TRUE(expectSame({1u << 31}, {kUnitWeight}));
    EXPECT_TRUE(expectSame({(1u << 31) - 1}, {kUnitWeight}));
    EXPECT_TRUE(expectSame({1u << 30, 1u << 30}, {kUnitWeight, kUnitWeight}));
    EXPECT_TRUE(expectSame({UINT32_MAX, UINT32_MAX}, {UINT16_MAX, UINT16_MAX}));

    // A fixed seed, so the band number in a failure message leads back to the same input.
    const HeapPtr<ranState> random = ran_start(19);
    const uint32_t powerExtremes[] = {0, 0xFFFF, 0x10000, 1u << 30, 1u << 31, UINT32_MAX};
    const uint16_t weightExtremes[] = {0, 1, kUnitWeight, UINT16_MAX};
    for (int band = 0; band < 20000; ++band) {
        // From 0 to 39 bins, so the empty band is covered too.
        const size_t width = ran_arr_next(*random) % 40;
        // One magnitude per band, from 1 to 32 bits. The shift below thus stays between 31 and 0,
        // never the undefined 32.
        const int magnitudeBits = 1 + static_cast<int>(ran_arr_next(*random) % 32);
        std::vector<uint32_t> powers(width);
        std::vector<uint16_t> weights(width);
        for (size_t bin = 0; bin < width; ++bin) {
            // One draw decides for both tables: every eighth on average makes the power an
            // extreme, every fifth the weight, and the quotient picks which.
            const uint32_t draw = ran_arr_next(*random);
            powers[bin] = draw % 8 == 0 ? powerExtremes[draw / 8 % std::size(powerExtremes)]
                                        : ran_arr_next(*random) >> (32 - magnitudeBits);
            weights[bin] = draw % 5 == 0 ? weightExtremes[draw / 5 % std::size(weightExtremes)]
                                         : static_cast<uint16_t>(ran_arr_next(*random));
        }
        ASSERT_TRUE(expectSame(powers, weights)) << band;
    }
}

}  // namespace
}  // namespace zyn::test
