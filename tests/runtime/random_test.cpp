/*
 * Pins the generator's output to fixed numbers, by batch and by single value.
 */
#include "runtime/base/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn {
namespace {

TEST(Random, PassesThePublishedCheck) {
    // Before the last batch, 2009 * 1009 or 1009 * 2009 values have passed, so both rounds must
    // end alike.
    for (const auto& [batchSize, batches] : {std::pair{1009, 2010}, {2009, 1010}}) {
        const auto state = ran_start(310952);
        std::vector<uint32_t> values(batchSize);
        for (int i = 0; i < batches; ++i) ran_array(*state, values);
        EXPECT_EQ(values[0], 995235265u);
    }
}

TEST(Random, HandsOutAHundredValuesPerBatch) {
    // These seeds share their low 30 bits, and the top two must not matter.
    for (const int32_t seed : {42, 42 + (1 << 30), 42 + INT32_MIN}) {
        const auto state = ran_start(seed);
        std::vector<uint32_t> values(101);
        for (uint32_t& value : values) value = ran_arr_next(*state);
        EXPECT_EQ(values[0], 943903070u);
        EXPECT_EQ(values[1], 520268190u);
        EXPECT_EQ(values[2], 497655158u);
        EXPECT_EQ(values[100], 815102518u);
    }
}

}  // namespace
}  // namespace zyn
