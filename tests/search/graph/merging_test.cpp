/*
 * Checks that merging two graphs keeps the paths of both and that end flags tell which graph each
 * path came from, then tests single pair merges, the overlap ratio and the comparison of graphs.
 * The main check sorts the expected paths into three sets, merges determinized and sorted copies,
 * and reads each set back by its combination of end flags. Paths are compared only up to
 * kPathLength, since a loop gives endlessly many.
 */
#include "search/graph/merging.h"

#include <gtest/gtest.h>

#include <numeric>

#include "search/graph/comparison.h"
#include "search/graph/editing.h"
#include "search/graph/optimize.h"
#include "search/graph/ordering.h"
#include "support/graphs.h"
#include "support/log_capture.h"

namespace zyn::test {
namespace {

constexpr size_t kPathLength = 6;

Graph prepared(Graph graph) {
    EXPECT_TRUE(determinizeAndMinimize(graph));
    sortGraphNodes(graph, SortMode::kStates);
    return graph;
}

// The paths that end at nodes with exactly these end flags.
Paths pathsEndingIn(Graph graph, uint16_t endFlags) {
    // Works on its own copy and cuts the arc to the end from each node whose two flags differ from
    // those asked for, so a node with both flags does not count for either alone.
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if ((graph[index].flags & (kEndsInFirstGraph | kEndsInSecondGraph)) != endFlags)
            graph.removeArc(index, kGraphEnd);
    }
    return pathsOf(graph, kPathLength);
}

void expectMergeKeepsBothApart(const Graph& first, const Graph& second) {
    Paths onlyFirst = pathsOf(first, kPathLength);
    Paths onlySecond;
    Paths common;
    // erase returns 1 where the first graph has the path too, which moves it from onlyFirst to
    // common. For a/x and a/x b/y against a/x b/y, onlyFirst keeps a/x and onlySecond stays empty.
    for (const std::string& path : pathsOf(second, kPathLength))
        (onlyFirst.erase(path) ? common : onlySecond).insert(path);

    Graph merged = mergeGraphs(prepared(first), prepared(second)).value();
    expectSoundArcs(merged);
    EXPECT_EQ(pathsEndingIn(merged, kEndsInFirstGraph), onlyFirst);
    EXPECT_EQ(pathsEndingIn(merged, kEndsInSecondGraph), onlySecond);
    EXPECT_EQ(pathsEndingIn(merged, kEndsInFirstGraph | kEndsInSecondGraph), common);
    EXPECT_EQ(pathsEndingIn(merged, 0), Paths());

    const NodeIndex stateCount = countStateNodes(merged);
    const auto states = std::span(merged.nodes).first(stateCount);
    // The merge must leave its loop nodes marked; ordering puts these first, and no state after
    // them may be reached from a later one.
    const auto loopCount =
        std::count_if(states.begin(), states.end(), [](const Node& node) { return node.flags & kPlacementMark; });
    orderGraphNodes(merged);
    for (NodeIndex index = loopCount; index < stateCount; ++index) {
        EXPECT_TRUE(merged.isState(index) && !hasBackArc(merged, index, stateCount));
    }
}

TEST(GraphMerging, EndFlagsTellTheUnionsPartsApart) {
    const std::pair<Words, Words> cases[] = {
        {{"a/x", "a/x b/y"}, {"a/x b/y"}},
        {{"a b/one", "a b/won"}, {"a b/won", "a c/two"}},
        {{"a+ b/x"}, {"a a b/x", "a+ c+/y"}},
        {{"a/x"}, {}},
    };
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(first[0]);
        expectMergeKeepsBothApart(stateGraphOf(first), stateGraphOf(second));
        expectMergeKeepsBothApart(stateGraphOf(second), stateGraphOf(first));
    }
    std::mt19937 random(5);
    // The helper's failures do not end the test, so the loop itself stops after the first failing
    // round.
    for (int round = 0; round < 150 && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        const Graph first = randomStateGraph(random, 1 + round % 7, 2);
        expectMergeKeepsBothApart(first, randomStateGraph(random, 1 + round % 5, 2));
    }
    EXPECT_TRUE(mergeGraphs({}, {}).value().empty());
}

TEST(GraphMerging, RefusesLoopsThatPairEveryStateWithEveryOther) {
    const auto ring = [](NodeIndex length) {
        Graph graph = sketchGraph(std::string(length, 'a'), {{kGraphStart, 0}, {length - 1, kGraphEnd}});
        for (NodeIndex index = 0; index < length; ++index) graph.addArc(index, (index + 1) % length);
        return graph;
    };
    // Walked in step, rings of 10 and 11 meet in every pair of states before they repeat, since
    // the lengths share no factor: 110 nodes. The next two would need 10000 times 10001, about a
    // hundred million, and the merge returns no value.
    EXPECT_EQ(mergeGraphs(ring(10), ring(11)).value().nodeCount(), 110u);
    EXPECT_FALSE(mergeGraphs(ring(10000), ring(10001)));
}

TEST(GraphMerging, FlagsDescribeTheArgumentsWhicheverIsLarger) {
    const Graph merged = mergeGraphs(stateGraphOf({"a b/x"}), stateGraphOf({"a c d/y"})).value();
    std::map<char, uint16_t> flags;
    for (const Node& node : merged.nodes) {
        if (node.isState()) flags[static_cast<char>(node.label)] += node.flags;
    }
    EXPECT_EQ(flags, (std::map<char, uint16_t>{{'a', 0x30}, {'b', 0x150}, {'c', 0x20}, {'d', 0x2A0}}));
}

TEST(GraphMerging, APairThatEndsDifferentWordsListsThemAll) {
    Graph graph = stateGraphOf({"a/u", "a/v", "a/w"});
    mergeContext context(graph);
    const auto merge = [&](NodeIndex a, NodeIndex b) { return mergeNodePair(graph, a, b, context); };
    const NodeIndex two = merge(0, 1);
    const NodeIndex three = merge(two, 2);
    EXPECT_STREQ(graph.wordText(graph.wordSuccessor(three)), "((u|v)|w)");
    // The context remembers merged pairs, so the same two nodes give the same result again. Word
    // lists are matched by their content: adding v once more, or joining w, v and u in another
    // order, reuses the word node of three.
    EXPECT_EQ(merge(0, 1), two);
    EXPECT_EQ(graph.wordSuccessor(merge(three, 1)), graph.wordSuccessor(three));
    EXPECT_EQ(graph.wordSuccessor(merge(merge(2, 1), 0)), graph.wordSuccessor(three));
}

TEST(GraphMerging, OverlapIsTheShareOfStatesSaved) {
    const Graph graph = stateGraphOf({"a b c d/x"});
    EXPECT_EQ(graphOverlapRatio(graph, graph), 1);
    // The shared states a and d are two of the smaller graph's four, hence 0.5. An empty graph has
    // no states to share, which -1 tells apart from 0.
    EXPECT_EQ(graphOverlapRatio(graph, stateGraphOf({"a e f g d/y"})), 0.5);
    EXPECT_EQ(graphOverlapRatio(graph, stateGraphOf({"e"})), 0);
    EXPECT_EQ(graphOverlapRatio(graph, {}), -1);
}

TEST(GraphComparison, MatchesRenumberedGraphsAndNoOthers) {
    const Graph graph = stateGraphOf({"a a a b/x", "a a+ a c/y"});
    Graph renumbered = graph;
    std::vector<NodeIndex> order(graph.nodeCount());
    std::iota(order.rbegin(), order.rend(), 0);
    permuteGraphNodes(renumbered, order);
    EXPECT_EQ(compareGraphs(graph, renumbered), 0);
    EXPECT_EQ(compareGraphs(graph, stateGraphOf({"a a+ a c/y", "a a a b/x"})), 0);

    EXPECT_EQ(compareGraphs(graph, stateGraphOf({"a a+ a b/x", "a a a c/y"})), 1);
    EXPECT_EQ(compareGraphs(graph, stateGraphOf({"a a a b/y", "a a+ a c/x"})), 1);
    EXPECT_EQ(compareGraphs(graph, stateGraphOf({"a"})), 1);
    // Node counts agree and each node of the first graph has a like one in the second, but z has
    // none in the first.
    EXPECT_EQ(compareGraphs(stateGraphOf({"x", "x", "y"}), stateGraphOf({"x", "y", "z"})), 1);

    const LogCapture log;
    const Graph twins = stateGraphOf({"a", "a"});
    // The two nodes cannot be told apart, so even a graph against itself gives 1 and a log
    // message; 1 thus means not shown to be equal.
    EXPECT_EQ(compareGraphs(twins, twins), 1);
    EXPECT_TRUE(log.contains("have to actually check"));
}

}  // namespace
}  // namespace zyn::test
