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

TEST_F(SizeLimits, TooManyLoopsToChooseAmongAreStillAllBroken) {
    constexpr NodeIndex kLoopCount = 10000;
    Graph graph = sketchGraph(std::string(2 * kLoopCount, 'a'), {});
    for (NodeIndex first = 0; first < 2 * kLoopCount; first += 2) {
        for (const auto& [from, to] : {std::pair{kGraphStart, first}, {first, first + 1}, {first + 1, first}}) {
            graph.addArc(from, to);
        }
    }
    sortGraphNodes(graph, SortMode::kStates);
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        ASSERT_EQ(hasBackArc(graph, index, graph.nodeCount()), index < kLoopCount);
    }
}

}  // namespace
}  // namespace zyn::test
