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
        value = draw % 4 == 0 ? extremes[draw / 4 % std::size(extremes)] : std::max(lowest, wrap16(draw >> 8));
    }
    return values;
}

// In the pairs that a stage takes: (cos, -sin) for each butterfly, then (sin, cos).
std::vector<int16_t> twiddlePairs(std::span<const int16_t> cosines, std::span<const int16_t> sines) {
    std::vector<int16_t> pairs;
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
    for (const size_t butterflies : {1, 2, 3, 4, 7, 8, 64, 256}) {
        for (int round = 0; round < 20; ++round) {
            const auto points = randomValues(*random, 4 * butterflies, INT16_MIN);
            const auto twiddles = twiddlePairs(randomValues(*random, butterflies, -INT16_MAX),
                                               randomValues(*random, butterflies, -INT16_MAX));
            for (const auto& [plainStage, simdStage] : kernels) {
                std::vector<int16_t> expected(points.size()), results(points.size());
                const int32_t expectedPeak = plainStage(butterflies, points.data(), twiddles.data(), expected.data());
                ASSERT_EQ(expectedPeak, peakMagnitude(expected));
                ASSERT_EQ(simdStage(butterflies, points.data(), twiddles.data(), results.data()), expectedPeak);
                ASSERT_EQ(results, expected) << butterflies << " butterflies";
            }
        }
    }
}

TEST(WindowKernels, SimdEqualsPlainForAnySamplesAndWeights) {
    const HeapPtr<ranState> random = ran_start(23);
    const WindowKernel plain = selectWindowKernel(false), simd = selectWindowKernel(true);
    for (const size_t length : {0, 1, 7, 8, 9, 31, 400}) {
        for (int round = 0; round < 50; ++round) {
            const auto frame = randomValues(*random, 1 + length, INT16_MIN);
            const auto signedWeights = randomValues(*random, length, INT16_MIN);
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
