/*
 * Checks a store of paired values keyed by a side and a chain of state numbers, built here on five
 * state names. The fixture reads nodes back as plain pairs so that tests can compare them. Random
 * inserts are held against a std::map first. Later cases cover refused states, filled means,
 * renumbering under other names, and damaged records.
 */
#include "acoustic/names/durations.h"

#include <gtest/gtest.h>

#include <map>

#include "runtime/base/random.h"
#include "support/names.h"

namespace zyn {
namespace {

using Chain = std::vector<uint16_t>;
using Values = std::pair<int, int>;
// Differs from {-1, -1}, which a node holds when it exists without values, for example as the
// start of a longer chain.
constexpr Values kAbsent = {-2, -2};
constexpr auto kLeft = Neighbours::kLeft, kRight = Neighbours::kRight;

class Durations : public testing::Test {
protected:
    static Values valuesOf(const durmodel& in, Neighbours side, const Chain& chain) {
        const int32_t node = durmodelFind(side, chain, in);
        return node < 0 ? kAbsent : Values(in.nodes[node].firstValue, in.nodes[node].secondValue);
    }

    bool insert(Neighbours side, const Chain& chain, int16_t first, int16_t second) {
        return durmodelInsert(side, chain, first, second, *model);
    }

    const Owned<Names> names = test::makeStateNames({"p", "q", "r", "s", "t"});
    Owned<durmodel> model = durmodelCreate(*names);
};

TEST_F(Durations, BehaveLikeAMapFromChainsToValues) {
    const HeapPtr<ranState> random = ran_start(3);
    const auto randomKey = [&] {
        Chain chain(1 + ran_arr_next(*random) % 4);
        for (uint16_t& state : chain) state = ran_arr_next(*random) % 5;
        return std::pair(ran_arr_next(*random) % 2 ? kLeft : kRight, chain);
    };
    std::map<std::pair<Neighbours, Chain>, Values> expected;
    for (int16_t value = 0; value < 300; ++value) {
        auto [side, chain] = randomKey();
        ASSERT_TRUE(insert(side, chain, value, value + 1000));
        expected[{side, chain}] = {value, value + 1000};
        // An insert creates the chain's shorter starts too: {3, 1, 4} also gives {3, 1} and {3}. A
        // start that already has values keeps them.
        for (chain.pop_back(); !chain.empty(); chain.pop_back()) expected.try_emplace({side, chain}, -1, -1);
    }
    // Holds only once the draws have reached all ten single-state chains, since those nodes exist
    // without an insert.
    EXPECT_EQ(model->nodeCount, expected.size());
    EXPECT_TRUE(isSound(*model));
    for (int i = 0; i < 2000; ++i) {
        const auto key = randomKey();
        ASSERT_EQ(valuesOf(*model, key.first, key.second), expected.contains(key) ? expected[key] : kAbsent);
    }
}

TEST_F(Durations, RefuseWhatIsNoState) {
    const uint16_t chain[] = {1, 2, 5};
    EXPECT_EQ(::durmodelFind(7, chain, 0, model.get()), 6);
    EXPECT_EQ(::durmodelInsert(0, chain, 3, 1, 1, model.get()), 0);
    // The refused insert stops at state 5 but keeps the nodes for {1, 2}, still without values.
    EXPECT_EQ(valuesOf(*model, kLeft, {1, 2}), Values(-1, -1));
    EXPECT_FALSE(insert(kLeft, {5}, 1, 1));
    EXPECT_EQ(valuesOf(*model, kLeft, {5}), kAbsent);
}

TEST_F(Durations, MeansCountOnlyChildrenWithValues) {
    insert(kLeft, {0, 1}, 10, 30000);
    insert(kLeft, {0, 2, 1}, 13, 30000);
    insert(kLeft, {0, 3}, -1, 30003);
    insert(kLeft, {0, 4}, -1, -1);
    insert(kRight, {0, 1}, -1, -1);
    insert(kRight, {1}, 7, -1);
    insert(kRight, {1, 1}, 50, 50);
    durmodelFillMeans(*model);
    // The first mean is (10 + 13) / 2 = 11, rounded down, where 13 reached {0, 2} from its own
    // child. The second is 90003 / 3 = 30001, whose sum does not fit in 16 bits.
    EXPECT_EQ(valuesOf(*model, kLeft, {0}), Values(11, 30001));
    EXPECT_EQ(valuesOf(*model, kRight, {0}), Values(-1, -1));
    // One value of its own keeps a node from being filled, so the second stays -1 despite the
    // child's 50.
    EXPECT_EQ(valuesOf(*model, kRight, {1}), Values(7, -1));
}

TEST_F(Durations, FollowTheStateNamesToAnotherObject) {
    insert(kRight, {0, 1, 2}, 4, 5);
    insert(kRight, {0, 3, 2}, 40, 50);
    insert(kLeft, {2}, 8, 9);
    const Owned<Names> other = test::makeStateNames({"new", "r", "q", "p"});
    EXPECT_FALSE(durmodelRemap(*model, *other, *names));

    const Owned<durmodel> remapped = durmodelRemap(*model, *names, *other);
    EXPECT_EQ(remapped->namesChecksum, namesCrc(*other));
    // Two sides of four states make 8 nodes; {3, 2} and {3, 2, 1} add 2. The chain through s is
    // dropped, as the other names lack it, so its 40 and 50 do not enter the mean for {3}.
    EXPECT_EQ(remapped->nodeCount, 8u + 2);
    EXPECT_EQ(valuesOf(*remapped, kRight, {3, 2, 1}), Values(4, 5));
    EXPECT_EQ(valuesOf(*remapped, kRight, {3}), Values(4, 5));
    EXPECT_EQ(valuesOf(*remapped, kLeft, {1}), Values(8, 9));
    EXPECT_EQ(valuesOf(*remapped, kLeft, {0}), Values(-1, -1));
}

TEST_F(Durations, AreUnsoundUnlessTheyFormAForest) {
    insert(kLeft, {0, 1, 2}, 1, 1);
    // Nodes 0 to 9 are the single states, and 10 and 11 the two added ones. The child indices
    // below are thus one past the end, the node itself and a single state; key 5 is beyond the
    // last state, 4.
    void (*const damages[])(durmodel&) = {
        [](durmodel& damaged) { damaged.stateCount = 7; },
        [](durmodel& damaged) { damaged.nodes[10].children[0] = 12; },
        [](durmodel& damaged) { damaged.nodes[10].children[0] = 10; },
        [](durmodel& damaged) { damaged.nodes[10].children[0] = 9; },
        [](durmodel& damaged) { damaged.nodes[11].key = 5; },
    };
    for (const auto damage : damages) {
        const Owned<durmodel> damaged = cloneRecord(*model);
        damage(*damaged);
        EXPECT_FALSE(isSound(*damaged));
    }
}

}  // namespace
}  // namespace zyn
