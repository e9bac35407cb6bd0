/*
 * Makes test audio as vectors of 16-bit samples, either generated from a formula or built by
 * adding or appending other pieces. Computed values are rounded and saturated, so loud input clips
 * instead of wrapping round.
 */
#include "demo/models/signals.h"

#include <numbers>

#include "runtime/base/fixed_point.h"
#include "runtime/base/random.h"

namespace zyn::demo {

Samples noise(size_t count, double sigma, int32_t seed) {
    constexpr int kTerms = 12;  // so many uniform values add up to a variance of 1
    const auto random = ran_start(seed);
    Samples samples(count);
    for (int16_t& sample : samples) {
        double sum = 0;
        for (int term = 0; term < kTerms; ++term) sum += ran_arr_next(*random);
        // Twelve uniform shares of the modulus have a mean of 6, which is taken off to centre the
        // noise on zero.
        sample = saturate16(roundToInt(sigma * (sum / kRandomModulus - kTerms / 2.0)));
    }
    return samples;
}

Samples tone(size_t count, double hertz, double amplitude) {
    const double step = 2 * std::numbers::pi * hertz / kSamplesPerSecond;
    Samples samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = saturate16(roundToInt(amplitude * std::sin(step * i)));
    return samples;
}

Samples mixed(const Samples& first, const Samples& second) {
    Samples sum = first;
    // The zeros that this appends let a longer second piece be added without running past the end.
    sum.resize(std::max(first.size(), second.size()));
    for (size_t i = 0; i < second.size(); ++i) sum[i] = saturate16(sum[i] + second[i]);
    return sum;
}

Samples joined(std::initializer_list<Samples> pieces) {
    Samples whole;
    for (const Samples& piece : pieces) whole.insert(whole.end(), piece.begin(), piece.end());
    return whole;
}

}  // namespace zyn::demo
