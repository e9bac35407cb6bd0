/*
 * Holds the SIMD kernels of the FFT stages, the unfolding and the window to the scalar ones, bit
 * for bit. Each test selects both forms, feeds them the same random values with many extremes
 * among them, and compares the outputs. The stages must also agree on the peak they return.
 * twiddlePairs lays out the factors in the order the stages read them, while the unfolding test
 * builds its own order. The seeds are fixed, so a failure repeats.
 */
#include "acoustic/frontend/spectrum_kernels.h"

#include <gtest/gtest.h>

#include "runtime/base/fixed_point.h"
#include "runtime/base/random.h"

namespace zyn {
namespace {

// Random values with a good share of the extremes. Twiddles are never -32768, whose negation the stage could not hold.
std::vector<int16_t> randomValues(ranState& random, size_t count, int16_t lowest) {
    const int16_t extremes[] = {lowest, -1, 0, 1, INT16_MAX};
    std::vector<int16_t> values(count);
    for (int16_t& value : values) {
        const uint32_t draw = ran_arr_next(random);
        // About one draw in four picks an extreme. The low bits make that choice and the value
        // comes from bit 8 upward. Raising to `lowest` matters when that is -32767, since the
        // wrapped draw can still be -32768.
        value = draw % 4 == 0 ? extremes[draw / 4 % std::size(extremes)] : std::max(lowest, wrap16(draw >> 8));
    }
    return values;
}

// In the pairs that a stage takes: (cos, -sin) for each butterfly, then (sin, cos).
std::vector<int16_t> twiddlePairs(std::span<const int16_t> cosines, std::span<const int16_t> sines) {
    std::vector<int16_t> pairs;
    // A point (re, im) times the first pair gives re * cos - im * sin, the turned real part; times
    // the second it gives the imaginary part. For two butterflies the order is c0, -s0, c1, -s1,
    // s0, c0, s1, c1.
    for (size_t i = 0; i < cosines.size(); ++i) pairs.insert(pairs.end(), {cosines[i], wrap16(-sines[i])});
    for (size_t i = 0; i < cosines.size(); ++i) pairs.insert(pairs.end(), {sines[i], cosines[i]});
    return pairs;
}

// The plain stages are held to the textbook transform by the frame tests; here the SIMD ones are held to them.
TEST(FftStages, SimdEqualsPlainForAnyPointsAndTwiddles) {
    const HeapPtr<ranState> random = ran_start(17);
    const FftStages plain = selectFftStages(false), simd = selectFftStages(true);
    const std::pair<FftStage, FftStage> kernels[] = {
        {plain.q8, simd.q8}, {plain.q8Halving, simd.q8Halving}, {plain.q12, simd.q12}};
    // Counts on and off the multiples of 4 and 8, so that a kernel working in blocks also has to
    // handle what is left over.
    for (const size_t butterflies : {1, 2, 3, 4, 7, 8, 64, 256}) {
        for (int round = 0; round < 20; ++round) {
            // A butterfly takes two complex points, which makes four values.
            const auto points = randomValues(*random, 4 * butterflies, INT16_MIN);
            const auto twiddles = twiddlePairs(randomValues(*random, butterflies, -INT16_MAX),
                                               randomValues(*random, butterflies, -INT16_MAX));
            for (const auto& [plainStage, simdStage] : kernels) {
                std::vector<int16_t> expected(points.size()), results(points.size());
                const int32_t expectedPeak = plainStage(butterflies, points.data(), twiddles.data(), expected.data());
                // The returned peak has to be that of the values just written. The SIMD form is
                // then held to the same number.
                ASSERT_EQ(expectedPeak, peakMagnitude(expected));
                ASSERT_EQ(simdStage(butterflies, points.data(), twiddles.data(), results.data()), expectedPeak);
                ASSERT_EQ(results, expected) << butterflies << " butterflies";
            }
        }
    }
}

// The stage that turns by 0 degrees gives the results of the one that multiplies by its twiddles of (1, 0).
TEST(FftStages, TheUnturnedStageEqualsTheTurningOneAtAngleZero) {
    const HeapPtr<ranState> random = ran_start(23);
    const FftStages plain = selectFftStages(false), simd = selectFftStages(true);
    // One in the Q8 format of this stage: 256 * v >> 8 is exactly v, so turning by these twiddles
    // changes nothing and the results can be compared bit for bit.
    constexpr int16_t kOne = 1 << 8;
    for (const size_t butterflies : {1, 2, 3, 4, 7, 8, 64, 256}) {
        const auto twiddles =
            twiddlePairs(std::vector<int16_t>(butterflies, kOne), std::vector<int16_t>(butterflies, 0));
        for (int round = 0; round < 20; ++round) {
            const auto points = randomValues(*random, 4 * butterflies, INT16_MIN);
            std::vector<int16_t> expected(points.size());
            const int32_t expectedPeak = plain.q8(butterflies, points.data(), twiddles.data(), expected.data());
            // The unturned stages share the signature of the turning ones and get the same
            // twiddles, so they can stand in for each other.
            for (const FftStage unturned : {plain.q8Unturned, simd.q8Unturned}) {
                std::vector<int16_t> results(points.size());
                ASSERT_EQ(unturned(butterflies, points.data(), twiddles.data(), results.data()), expectedPeak);
                ASSERT_EQ(results, expected) << butterflies << " butterflies";
            }
        }
    }
}

// Bins 0 and n belong to the caller, so the kernels leave them alone.
TEST(UnfoldKernels, SimdEqualsPlainForAnyPointsAndTwiddles) {
    const HeapPtr<ranState> random = ran_start(29);
    const UnfoldKernels plain = selectUnfoldKernels(false), simd = selectUnfoldKernels(true);
    const std::pair<UnfoldKernel, UnfoldKernel> kernels[] = {
        {plain.halving, simd.halving}, {plain.quartering, simd.quartering}, {plain.truncating, simd.truncating}};
    // Fills the outputs beforehand, so that a write to bin 0 or to the last bin shows.
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    for (const size_t count : {2, 3, 4, 5, 8, 9, 128}) {
        for (int round = 0; round < 20; ++round) {
            // The points and their mirrors are two separate runs of `count` complex points, hence
            // two values for each.
            const auto points = randomValues(*random, 2 * count, INT16_MIN);
            const auto mirrors = randomValues(*random, 2 * count, INT16_MIN);
            const auto cosines = randomValues(*random, count, -INT16_MAX);
            const auto sines = randomValues(*random, count, -INT16_MAX);
            std::vector<int16_t> twiddles;
            // The odd part (re, im) times the first pair gives re * sin - im * cos, and times the
            // second re * cos + im * sin. The sine leads here, unlike in twiddlePairs.
            for (size_t k = 0; k < count; ++k) twiddles.insert(twiddles.end(), {sines[k], wrap16(-cosines[k])});
            for (size_t k = 0; k < count; ++k) twiddles.insert(twiddles.end(), {cosines[k], sines[k]});
            for (const auto& [plainUnfold, simdUnfold] : kernels) {
                std::vector<uint32_t> expected(2 * count + 1, kUntouched), powers(2 * count + 1, kUntouched);
                plainUnfold(count, points.data(), mirrors.data(), twiddles.data(), expected.data());
                simdUnfold(count, points.data(), mirrors.data(), twiddles.data(), powers.data());
                ASSERT_EQ(powers, expected) << count << " points";
                // The vectors are already known to be equal, so looking at the ends of one shows
                // that neither kernel wrote there.
                ASSERT_EQ(std::pair(powers.front(), powers.back()), std::pair(kUntouched, kUntouched));
            }
        }
    }
}

TEST(WindowKernels, SimdEqualsPlainForAnySamplesAndWeights) {
    const HeapPtr<ranState> random = ran_start(23);
    const WindowKernel plain = selectWindowKernel(false), simd = selectWindowKernel(true);
    // Length 0 must be accepted and write nothing; 1, 7, 9 and 31 leave a remainder after blocks
    // of eight.
    for (const size_t length : {0, 1, 7, 8, 9, 31, 400}) {
        for (int round = 0; round < 50; ++round) {
            // One sample more than the length, because the kernel also reads the sample before the
            // window.
            const auto frame = randomValues(*random, 1 + length, INT16_MIN);
            const auto signedWeights = randomValues(*random, length, INT16_MIN);
            // The conversion wraps modulo 2^16: -1 becomes 65535 and -32768 becomes 32768, so
            // weights from the whole unsigned range occur, including those above one half.
            std::vector<uint16_t> weights(signedWeights.begin(), signedWeights.end());
            std::vector<int16_t> expected(length), results(length);
            plain(length, frame.data(), weights.data(), expected.data());
            simd(length, frame.data(), weights.data(), results.data());
            ASSERT_EQ(results, expected) << length << " samples";
        }
    }
}

}  // namespace
}  // namespace zyn
