// Adding as much noise as the recording's own background leaves room for.
#include <numeric>

#include "runtime/base/fixed_point.h"
#include "runtime/base/random.h"
#include "speaker/noise/convolution.h"
#include "speaker/noise/mixing.h"

namespace zyn {
namespace {

// Targets from here upwards ask for a measurement only, and the samples come back unchanged.
constexpr float kNoNoiseDb = 255;
constexpr float kNoSpeechDb = -50;
// Stands in for the background when the speech fills the whole recording, so that the ratio has no
// zero divisor.
constexpr double kNoBackgroundPower = 1e-10;
constexpr double kMaxPeak = 32766;

struct SpeechSpan {
    size_t start;
    size_t end;

    size_t size() const { return end - start; }
};

SpeechSpan speechSpanOf(size_t sampleCount, const NoiseTarget& target) {
    // Equal times, such as two zeros, mean that the whole recording is speech.
    if (target.startMs == target.endMs) return {0, sampleCount};
    const auto sampleAt = [&](double ms) {
        // At 8000 Hz, 250 ms is sample 2000. Times past the end are cut to the sample count, which
        // keeps the later subspans in range.
        return std::min(saturate<size_t>(truncateToInt(addHalfAndTruncate(ms / 1000 * target.sampleRate))),
                        sampleCount);
    };
    return {sampleAt(target.startMs), sampleAt(target.endMs)};
}

double sumOfSquares(std::span<const int16_t> samples) {
    // The start value is a double on purpose: in int, three full-scale samples would already
    // overflow the sum.
    return std::inner_product(samples.begin(), samples.end(), samples.begin(), 0.0);
}

double powerInside(std::span<const int16_t> weighted, SpeechSpan span) {
    return sumOfSquares(weighted.subspan(span.start, span.size())) / static_cast<double>(span.size());
}

std::optional<double> powerOutside(std::span<const int16_t> weighted, SpeechSpan span) {
    // Nothing lies outside the span, and the division below would be by zero.
    if (span.size() == weighted.size()) return std::nullopt;
    return (sumOfSquares(weighted.first(span.start)) + sumOfSquares(weighted.subspan(span.end))) /
           static_cast<double>(weighted.size() - span.size());
}

float ratioDb(double speechPower, double noisePower) {
    // Speech no louder than the background has no usable logarithm. A power ratio of 100 gives 20
    // dB.
    return speechPower > 0 ? static_cast<float>(10 * std::log10(speechPower / noisePower)) : kNoSpeechDb;
}

// A recording always gets the same noise, and different recordings different noise.
int32_t seedOf(std::span<const int16_t> samples) {
    // Needs at least one sample; an empty recording has an empty span and is returned before this
    // is called.
    return wrap32(samples.front() + int64_t{std::ssize(samples)} + samples.back());
}

HeapVector<int16_t> uniformNoise(size_t count, int32_t seed) {
    constexpr int kAmplitude = 4000;
    const HeapPtr<ranState> random = ran_start(seed);
    HeapVector<int16_t> noise(count);
    for (int16_t& sample : noise) {
        // The draw is scaled to 0 to 8000 and then shifted, which gives -4000 to 4000.
        sample = wrap16(truncateToInt(ran_arr_next(*random) / (kRandomModulus - 1.0) * (2 * kAmplitude)) - kAmplitude);
    }
    return noise;
}

HeapVector<int16_t> looped(std::span<const int16_t> noise, size_t offset, size_t count) {
    HeapVector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = noise[(offset + i) % noise.size()];
    return samples;
}

void addWithoutClipping(std::span<int16_t> signal, std::span<const int16_t> noise, double gain) {
    const auto mixAt = [&](size_t i) { return signal[i] + noise[i] * gain; };
    double peak = 0;
    // The peak of the whole mix must be known before the first sample is overwritten.
    for (size_t i = 0; i < signal.size(); ++i) peak = std::max(peak, std::abs(addHalfAndTruncate(mixAt(i))));
    // Speech and noise shrink together, so their ratio stays: a peak of 65532 halves both.
    const double scale = peak > kMaxPeak ? kMaxPeak / peak : 1;
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = toSample(mixAt(i) * scale);
}

// Adds noise that has this weighted power within the span. False, with the signal unchanged, when no gain gives that.
bool addNoiseOfPower(std::span<int16_t> signal, std::span<const int16_t> noise, double power, SpeechSpan span,
                     const waveFilter& filter) {
    if (noise.empty()) return false;
    // The same offset serves for measuring and for mixing; otherwise the gain would belong to a
    // different stretch of noise.
    const size_t offset = ran_arr_next(*ran_start(seedOf(signal))) % noise.size();
    const double gain =
        std::sqrt(power / powerInside(looped(waveWeightingFilter(noise, filter), offset, span.end), span));
    // Written as a negation so that NaN fails too, which is the root of a negative power when the
    // background is already too loud. Silent noise gives an infinite gain.
    if (!(gain > 0) || std::isinf(gain)) return false;
    addWithoutClipping(signal, looped(noise, offset, signal.size()), gain);
    return true;
}

}  // namespace

NoisyRecording addNoiseAtSNR(std::span<const int16_t> samples, std::optional<std::span<const int16_t>> noise,
                             const NoiseTarget& target) {
    NoisyRecording result = {{samples.begin(), samples.end()}};
    const waveFilter* filter = weightingFilterFor(target.sampleRate);
    const SpeechSpan span = speechSpanOf(samples.size(), target);
    // An unsupported rate or an empty or reversed span returns a plain copy with both ratios left
    // at kUnmeasured.
    if (!filter || span.start >= span.end) return result;

    const HeapVector<int16_t> weighted = waveWeightingFilter(samples, *filter);
    const double backgroundPower = powerOutside(weighted, span).value_or(kNoBackgroundPower);
    // The span holds speech and background together, so the background is taken off: 1000 inside
    // and 100 outside leave 900.
    const double speechPower = powerInside(weighted, span) - backgroundPower;
    result.snrBeforeDb = result.snrAfterDb = ratioDb(speechPower, backgroundPower);
    if (target.snrDb >= kNoNoiseDb) return result;

    // A quarter of a second, repeated as needed. It stays in a variable because the span passed on
    // below points into it.
    const HeapVector<int16_t> generated = uniformNoise(noise ? 0 : target.sampleRate / 4, seedOf(samples));
    // With speech 900 and background 100, a target of 0 dB lacks 800. At 10 dB only 90 is allowed,
    // so the result is -10 and no noise is added.
    const double missingPower = speechPower / std::pow(10.0, target.snrDb / 10.0) - backgroundPower;
    if (!addNoiseOfPower(result.samples, noise.value_or(generated), missingPower, span, *filter)) return result;

    // Measured again on the finished mix, as clipping protection and rounding may have changed the
    // level.
    const double noisePower = powerOutside(waveWeightingFilter(result.samples, *filter), span).value_or(0);
    result.snrAfterDb = ratioDb(speechPower, noisePower);
    return result;
}

HeapVector<int16_t> withEnrollmentNoise(std::span<const int16_t> samples, const NoiseTarget& target) {
    return addNoiseAtSNR(samples, std::span(enrollNoiseWave, ZYN_ENROLL_NOISE_LENGTH), target).samples;
}

}  // namespace zyn
