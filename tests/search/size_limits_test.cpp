// Short texts that describe graphs beyond any memory, or that would take hours.
#include <gtest/gtest.h>

#include "search/compile/pipeline.h"
#include "search/graph/optimize.h"
#include "search/graph/ordering.h"
#include "support/names.h"
#include "support/phone_graphs.h"

namespace zyn::test {
namespace {

std::string repeated(const std::string& text, int count) { return joined(Words(count, text)); }

// Anything with an "a" that far from the end: determinised, it must remember that many words.
std::string lookingBack(int distance) { return "g = {a | b} a " + repeated("(a | b)", distance) + ";"; }

class SizeLimits : public testing::Test {
protected:
    Owned<Names> names = makeNames({.phones = {"a", "b"}});
    errorStatus status;
};

TEST_F(SizeLimits, DeterminisationFailsButOptimisationKeepsTheGraph) {
    EXPECT_EQ(parseGrammarGraph(lookingBack(9), {}, true, status).value().nodeCount(), 1u << 10);
    EXPECT_FALSE(parseGrammarGraph(lookingBack(40), {}, true, status));
    EXPECT_EQ(status.code, kStatusSizeOverflow);

    Graph phones = phoneGraphOf(lookingBack(40), {{"a", "a"}, {"b", "b"}}, *names);
    const NodeIndex nodeCount = phones.nodeCount();
    optimizeGraph(phones);
    EXPECT_EQ(phones.nodeCount(), nodeCount);
    expectSoundArcs(phones);
}

TEST_F(SizeLimits, ExpandingManyLongWordsFails) {
    const std::string grammar = "x = " + repeated("w", 100) + "; g = " + repeated("$x", 100) + ";";
    EXPECT_FALSE(expandGrammar(grammar, {{"w", repeated("a b", 5000)}}, *names, status));
    EXPECT_EQ(status.code, kStatusSizeOverflow);
}

TEST_F(SizeLimits, LoopsAreAllBrokenEvenWhenChoosingTakesTooLong) {
    std::mt19937 random(4);
    size_t bestCount = 0;
    size_t hastyCount = 0;
    for (int round = 0; round < 100; ++round) {
        Graph graph = randomStateGraph(random, 12, 2);
        const NodeIndex end = countStateNodes(graph);
        Allowance allowance(0);
        bestCount += findLoopNodes(graph, 0, end, allowance).size();
        allowance.spend(kMaxWordGraphBytes - 2 * round);
        const HeapVector<NodeIndex> loopNodes = findLoopNodes(graph, 0, end, allowance);
        hastyCount += loopNodes.size();

        for (const NodeIndex index : loopNodes) graph[index].flags |= kPlacementMark;
        orderGraphNodes(graph);
        for (auto index = static_cast<NodeIndex>(loopNodes.size()); index < end; ++index) {
            ASSERT_FALSE(hasBackArc(graph, index, end)) << round;
        }
    }
    EXPECT_GT(hastyCount, bestCount);
}

}  // namespace
}  // namespace zyn::test
