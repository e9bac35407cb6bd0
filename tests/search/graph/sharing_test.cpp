/*
 * Checks that joining like state nodes leaves the set of paths unchanged, whether nodes are alike
 * in what precedes them or in what follows. The tests sketch graphs, merge or compare nodes by
 * number, and read the outcome from paths, node counts and freed slots. A merge leaves its freed
 * slots in place, so the numbers hold until compactGraph runs.
 */
#include "search/graph/sharing.h"

#include <gtest/gtest.h>

#include "runtime/records/record.h"
#include "search/graph/editing.h"
#include "search/graph/graph_handle.h"
#include "support/graphs.h"

namespace zyn::test {
namespace {

TEST(NodeSharing, MergingAnyAlikePairKeepsThePaths) {
    std::mt19937 random(6);
    int mergeCount = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        Graph graph = randomStateGraph(random, 2 + round % 9, 2);
        sortGraphArcs(graph);
        const Paths paths = pathsOf(graph, 6);
        const NodeIndex stateCount = countStateNodes(graph);
        for (NodeIndex a = 0; a < stateCount; ++a) {
            for (NodeIndex b = 0; b < stateCount && graph.isState(a); ++b) {
                mergeCount += mergePrefixNodes(graph, a, b) || mergeSuffixNodes(graph, a, b);
            }
        }
        compactGraph(graph);
        expectSoundArcs(graph);
        ASSERT_EQ(pathsOf(graph, 6), paths);
    }
    // Without this floor the test would pass even if no pair ever merged.
    EXPECT_GT(mergeCount, 100);
}

TEST(NodeSharing, LoopsAreAlikeAheadButNotBehind) {
    const Graph graph = stateGraphOf({"a b+ c", "a b+ c"});
    EXPECT_TRUE(sameSuffixStructure(graph, 0, 3));
    EXPECT_FALSE(samePrefixStructure(graph, 2, 5));
}

TEST(NodeSharing, PrefixesMergeWithTheirPredecessorsUnlessWordsDiffer) {
    Graph graph = stateGraphOf({"a b/x c", "a b/x d", "a b/y c"});
    // Nodes 1, 4 and 7 are the three b's. The differing paramA does not keep 4 from merging into
    // 1, which keeps its own 0, and the a at 3 goes with it.
    graph[4].paramA = 7;
    EXPECT_FALSE(mergePrefixNodes(graph, 1, 7));
    EXPECT_FALSE(mergePrefixNodes(graph, 2, 8));
    EXPECT_FALSE(mergePrefixNodes(graph, 1, 1));
    EXPECT_TRUE(mergePrefixNodes(graph, 1, 4));
    EXPECT_TRUE(graph[3].isFreeSlot());
    EXPECT_EQ(graph[1].paramA, 0);
}

TEST(NodeSharing, LongChainsOfDiamondsAreComparedOncePerPair) {
    constexpr NodeIndex kLayers = 5000;
    Graph graph = sketchGraph(std::string(4 * kLayers, 'a'), {});
    // Pairs of nodes form two separate chains: 0 and 1 both lead to 4 and 5, while 2 and 3 lead to
    // 6 and 7. The paths double with each layer, so a comparison that forgot the pairs it had seen
    // would not end.
    for (NodeIndex index = 0; index + 4 < graph.nodeCount(); ++index) {
        graph.addArc(index, (index & ~1u) + 4);
        graph.addArc(index, (index & ~1u) + 5);
    }
    EXPECT_TRUE(sameSuffixStructure(graph, 0, 2));
    EXPECT_TRUE(samePrefixStructure(graph, 4 * kLayers - 1, 4 * kLayers - 3));
}

TEST(NodeSharing, AWorkListBuildsAPrefixTree) {
    zynGraph graph(sketchGraph(
        "abcdbce", {{kGraphStart, 0}, {0, 1}, {1, 2}, {2, 3}, {3, kGraphEnd}, {0, 4}, {4, 5}, {5, 6}, {6, kGraphEnd}}));
    uint32_t length = 2;
    uint32_t* list = newArrayFrom(ArcList{0, 6});
    list = ::mergeSuccessorSiblings(&graph, list, &length);
    EXPECT_EQ(ArcList(list, list + length), (ArcList{1, 5}));
    while (list) list = ::mergeSuccessorSiblings(&graph, list, &length);
    EXPECT_EQ(graph.nodeCount(), 5u);
    EXPECT_EQ(pathsOf(graph), (Paths{"a b c d", "a b c e"}));
}

}  // namespace
}  // namespace zyn::test
