/*
 * Checks the Fourier transform, the weighting filter and the two ways of adding noise by comparing
 * measured power with values worked out directly. The helpers copy each returned buffer into
 * Samples and free it, so a test sees a refused call as an empty result. Signal-to-noise ratios
 * refer to weighted signals, which is why outputs go through weighted() before they are measured.
 * The test phrase keeps its tone in the middle third, so the noise can be measured alone before or
 * after it.
 */
#include "zyn/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <numbers>
#include <numeric>

#include "support/signals.h"
#include "zyn/memory.h"

namespace zyn::test {
namespace {

constexpr uint16_t kRate = 16000;
// Coefficients are in Q12: 4096 is a gain of 1, which passes the samples unchanged.
constexpr waveFilter kPassAll = {4096, 0, 0, 0, 0};

uint32_t lengthOf(const Samples& samples) { return static_cast<uint32_t>(samples.size()); }

// Empty for NULL.
Samples taken(int16_t* result, const Samples& input) {
    // The result carries no length of its own; it has as many samples as the input.
    const Samples samples(result, result + (result ? input.size() : 0));
    zynFree(result);
    return samples;
}

Samples weighted(const Samples& samples, uint16_t rate = kRate) {
    return taken(waveWeightingFilter(samples.data(), lengthOf(samples), rate), samples);
}

// Mean square over [begin, end) in decibels. A sine of amplitude 1000 has a mean square of 500000,
// which gives 57 dB. The range must not be empty.
double powerDb(const Samples& samples, size_t begin, size_t end) {
    // The end may equal the size, so it is formed from data() and not by indexing one past the
    // last sample.
    const double sum = std::inner_product(&samples[begin], samples.data() + end, &samples[begin], 0.0);
    return 10 * std::log10(sum / static_cast<double>(end - begin));
}

// The negation happens in int, so a sample of -32768 counts as 32768 instead of overflowing.
int peakOf(const Samples& samples) { return std::max<int>(std::ranges::max(samples), -std::ranges::min(samples)); }

struct Noisy {
    Samples samples;
    float before = 0;
    float after = 0;
};

Noisy addNoise(const Samples& samples, const Samples& added, float target, float startMs, float endMs,
               uint16_t rate = kRate) {
    Noisy noisy;
    noisy.samples = taken(addNoiseAtSNR(samples.data(), lengthOf(samples), added.data(), lengthOf(added), target, rate,
                                        startMs, endMs, &noisy.before, &noisy.after),
                          samples);
    return noisy;
}

// The call is told no length for the noise, so the tests pass either as many noise samples as
// signal samples or none. The spans form a flat list of begins and ends, and its count is that of
// the numbers, not of the pairs.
Samples mix(const Samples& samples, const Samples& added, float snrDb, const std::vector<uint32_t>& spans = {},
            const Samples& response = {}, uint16_t rate = kRate) {
    return taken(
        waveMixNoise(samples.data(), lengthOf(samples), rate, added.data(), snrDb, spans.data(),
                     static_cast<uint16_t>(spans.size()), response.data(), static_cast<uint16_t>(response.size())),
        samples);
}

// A tone from 500 to 1000 ms of 1500, over faint noise. It stops in time for the filter to ring out.
Samples phrase(double amplitude = 5000) {
    // At 16000 Hz the tone covers samples 8000 to 15949, which leaves 50 silent samples before the
    // 1000 ms mark.
    return mixed(joined({Samples(8000), tone(7950, 3000, amplitude)}), noise(24000, 20));
}

TEST(Fft, MatchesTheDirectTransformAndComesBack) {
    constexpr size_t kSize = 256;
    const Samples first = noise(kSize, 100, 1), second = noise(kSize, 100, 2);
    std::vector<double> real(first.begin(), first.end()), imaginary(second.begin(), second.end());
    fftComplex(ZYN_FFT_FORWARD, 8, real.data(), imaginary.data());
    for (size_t bin = 0; bin < kSize; ++bin) {
        std::complex<double> sum;
        for (size_t i = 0; i < kSize; ++i) {
            // The forward transform carries the factor 1/256, so the inverse restores the input
            // without further scaling. Reducing bin * i modulo the size leaves the angle
            // equivalent but small, which keeps the reference sum precise.
            sum += std::complex<double>(first[i], second[i]) *
                   std::polar(1.0 / kSize, -2 * std::numbers::pi * static_cast<double>(bin * i % kSize) / kSize);
        }
        ASSERT_LT(std::abs(sum - std::complex(real[bin], imaginary[bin])), 1e-11) << bin;
    }
    fftComplex(ZYN_FFT_INVERSE, 8, real.data(), imaginary.data());
    for (size_t i = 0; i < kSize; ++i) ASSERT_NEAR(imaginary[i], second[i], 1e-9);
}

TEST(Weighting, IsAButterworthHighPassAt1000HzForEveryRate) {
    for (const uint16_t rate : {8000, 11025, 16000, 18655, 18656, 22050, 44100}) {
        const double toleranceDb = rate == 44100 ? 0.5 : 0.1;  // there the Q12 numerator has a leak at 0 Hz
        for (const double hertz : {500, 1000, 3000}) {
            // The frequency is scaled because tone() works at kRate: 1000 Hz at a rate of 8000 is
            // requested as 2000 Hz, an eighth of a cycle per sample in both cases.
            const Samples input = tone(rate / 5, hertz * kRate / rate, 10000);
            // The tangents allow for the frequency warping of the bilinear transform. At 1000 Hz
            // the ratio is 1 and the expected loss 10 log10(2), about 3 dB. Power is taken over
            // the second half, after the filter has settled.
            const double ratio = std::tan(std::numbers::pi * 1000 / rate) / std::tan(std::numbers::pi * hertz / rate);
            EXPECT_NEAR(
                powerDb(weighted(input, rate), rate / 10, input.size()) - powerDb(input, rate / 10, input.size()),
                -10 * std::log10(1 + std::pow(ratio, 4)), toleranceDb)
                << hertz << " Hz at " << rate;
        }
    }
    // The filter has no setting for 12000 Hz and returns nothing.
    EXPECT_TRUE(weighted(phrase(), 12000).empty());
}

TEST(Weighting, SaturatesOnAFullScaleStep) {
    const Samples output = weighted(joined({Samples(100, INT16_MIN), Samples(100, INT16_MAX)}));
    // By sample 100 the output has settled near 0. Most of the jump of 65535 then comes through at
    // once, beyond the 16-bit range, and has to be clamped, not wrapped to a negative value.
    EXPECT_EQ(output[100], INT16_MAX);
}

TEST(Weighting, EnergyIsCloseForModerateInputAndDoesNotWrapForLoud) {
    const auto errorDb = [](const Samples& samples) {
        return 10 * std::log10(weightedEnergy(samples.data(), lengthOf(samples), &kPassAll)) -
               powerDb(samples, 0, samples.size());
    };
    // The energy is a mean per sample, directly comparable with powerDb(). The tolerance widens as
    // the input gets louder.
    EXPECT_NEAR(errorDb(noise(16000, 100)), 0, 0.01);
    EXPECT_NEAR(errorDb(noise(16000, 1500)), 0, 0.1);
    EXPECT_NEAR(errorDb(noise(16000, 10000)), 0, 3.1);

    Samples buzz(4, INT16_MAX);
    buzz[1] = buzz[3] = INT16_MIN;
    const waveFilter difference = {4096, -4096, 0, 0, 0};
    // The differences reach 65535 in size. Wrapped to 16 bits they would become 1 or -1, and the
    // first sample alone would give a mean of only about 2^28.
    EXPECT_GT(weightedEnergy(buzz.data(), lengthOf(buzz), &difference), 1u << 29);
    // An empty signal has energy 0 and causes no division by its length.
    EXPECT_EQ(weightedEnergy(buzz.data(), 0, &kPassAll), 0u);
}

TEST(AddNoise, ReachesTheTargetWithEachKindOfNoise) {
    const Samples builtIn(enrollNoiseWave, enrollNoiseWave + ZYN_ENROLL_NOISE_LENGTH);
    EXPECT_NEAR(powerDb(builtIn, 0, builtIn.size()), 20 * std::log10(1120), 0.2);
    const Samples clean = phrase();
    const double speechDb = powerDb(weighted(clean), 8000, 16000);
    // An empty noise must reach the target as well, and the 700 samples have to serve for a
    // recording of 24000.
    for (const Samples& added : {builtIn, Samples(), noise(700, 3000)}) {
        for (const float target : {5.0f, 40.0f}) {  // at 40 dB the recording's own noise is a good part of it
            const Noisy noisy = addNoise(clean, added, target, 500, 1000);
            // Measuring starts 100 samples after the 1000 ms mark, when the filter has finished
            // ringing from the tone.
            EXPECT_NEAR(speechDb - powerDb(weighted(noisy.samples), 16100, 24000), target, 0.3);
            EXPECT_NEAR(noisy.after, target, 0.3);
            EXPECT_GT(noisy.before, 43);
            // The same call gives the same samples again.
            EXPECT_EQ(addNoise(clean, added, target, 500, 1000).samples, noisy.samples);
        }
    }
}

TEST(AddNoise, LeavesTheRecordingAloneWhenThereIsNothingToAdd) {
    const Samples clean = phrase(), added = noise(1000, 500);
    const float own = addNoise(clean, added, 10, 500, 1000).before;
    // The recording stays as it is for a target of 255, a target above its own ratio, and silent
    // noise. A span that holds just the faint noise reports -50. A reversed span, one that starts
    // after the end, and an unsupported rate report -1000.
    const std::pair<Noisy, float> cases[] = {
        {addNoise(clean, added, 255, 500, 1000), own},         {addNoise(clean, added, own + 1, 500, 1000), own},
        {addNoise(clean, Samples(1000), 10, 500, 1000), own},  {addNoise(clean, added, 10, 0, 400), -50},
        {addNoise(clean, added, 10, 1000, 500), -1000},        {addNoise(clean, added, 10, 2000, 9000), -1000},
        {addNoise(clean, added, 10, 500, 1000, 12000), -1000},
    };
    for (const auto& [noisy, snr] : cases) {
        EXPECT_EQ(noisy.samples, clean) << snr;
        EXPECT_EQ(noisy.before, snr);
        EXPECT_EQ(noisy.after, snr);
    }
    EXPECT_EQ(addNoiseAtSNR(clean.data(), 0, nullptr, 0, 10, kRate, 0, 0, nullptr, nullptr), nullptr);
}

TEST(AddNoise, LimitsTheSpanToTheRecordingAndTheMixToFullScale) {
    const Samples loud = phrase(30000);
    const Noisy whole = addNoise(loud, {}, 0, 7, 7);
    // Equal start and end times stand for the whole recording, and times outside it are cut to the
    // same span.
    EXPECT_EQ(addNoise(loud, {}, 0, -100, 1e9f).samples, whole.samples);
    EXPECT_EQ(whole.after, INFINITY);
    EXPECT_NEAR(peakOf(whole.samples), 32766, 1);
}

TEST(MixNoise, ConvolutionMatchesTheDirectSumAndSaturates) {
    const Samples input = noise(500, 9000), response = noise(12, 3000, 2);
    const Samples output = mix(input, {}, 0, {}, response);
    // The signal must reach full scale here, otherwise the clamp in the comparison below would go
    // untested.
    ASSERT_EQ(peakOf(output), 32768);
    for (size_t i = 0; i < input.size(); ++i) {
        double sum = 0;
        for (size_t lag = 0; lag <= std::min(i, response.size() - 1); ++lag)
            sum += response[lag] / 4096.0 * input[i - lag];
        ASSERT_NEAR(output[i], std::clamp(sum, -32768.0, 32767.0), 1.5) << i;
    }
    // A response of {0, 4096} delays by one sample at gain 1. The result keeps the length of the
    // input, so the 9 drops off the end.
    EXPECT_EQ(mix({5, -7, 9}, {}, 0, {}, {0, 4096}), (Samples{0, 5, -6}));
}

TEST(MixNoise, HoldsTheRatioOverTheSpans) {
    const Samples clean = phrase(2000), added = noise(clean.size(), 500, 3);
    const auto noiseDb = [&](const std::vector<uint32_t>& spans) {
        return powerDb(weighted(mix(clean, added, 10, spans)), 0, 8000);
    };
    const double speechDb = powerDb(weighted(clean), 8000, 16000);
    // The empty span 5 to 5 and the unpaired 1 at the end do not count. The other two lie within
    // the tone and have its full power.
    EXPECT_NEAR(noiseDb({8000, 10000, 5, 5, 12000, 16000, 1}), speechDb - 10, 0.3);
    // An end past the recording is cut to 24000. The tone then fills half of the span, so its mean
    // power and the noise are 3 dB lower. Without spans it fills a third, which makes 4.8 dB.
    EXPECT_NEAR(noiseDb({8000, UINT32_MAX}), speechDb - 10 - 10 * std::log10(2), 0.3);
    EXPECT_NEAR(noiseDb({}), speechDb - 10 - 10 * std::log10(3), 0.3);

    // Without speech to measure, or with silent noise, the input comes back unchanged.
    EXPECT_EQ(mix(clean, added, 10, {9, 9}), clean);
    EXPECT_EQ(mix(clean, Samples(clean.size()), 10), clean);
    EXPECT_TRUE(mix(clean, added, 10, {}, {}, 12000).empty());
}

TEST(MixNoise, ScalesAMixDownThatWouldOverflow) {
    const Samples added = noise(24000, 3000, 3);
    const Samples output = mix(phrase(3000), added, -45);
    // At -45 dB the noise would go far beyond 16 bits. The whole mix is scaled down until its peak
    // lies near full scale.
    EXPECT_NEAR(peakOf(output), 32400, 300);
    // Scaling keeps the sign of the noise, while wrapping would flip it at the peaks. Samples
    // below 300 are skipped because the speech may tip them over.
    const auto keepsSign = [](int16_t from, int16_t to) { return std::abs(from) < 300 || (from < 0) == (to < 0); };
    EXPECT_TRUE(std::ranges::equal(added, output, keepsSign));
}

}  // namespace
}  // namespace zyn::test
