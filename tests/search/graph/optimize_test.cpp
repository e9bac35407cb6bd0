#include "search/graph/optimize.h"

#include <gtest/gtest.h>

#include <map>

#include "search/graph/editing.h"
#include "search/graph/state_table.h"
#include "support/graphs.h"

namespace zyn::test {
namespace {

constexpr size_t kPathLength = 6;

std::pair<uint32_t, NodeIndex> readingOf(const Graph& graph, NodeIndex index) {
    return {graph[index].label, graph.wordSuccessor(index)};
}

bool hasDistinctReadings(const Graph& graph, const ArcList& nodes) {
    std::set<std::pair<uint32_t, NodeIndex>> seen;
    return std::all_of(nodes.begin(), nodes.end(), [&](NodeIndex index) {
        return !graph.isState(index) || seen.insert(readingOf(graph, index)).second;
    });
}

// Refines all classes at once by the classes of the successors, as often as there are nodes.
size_t countClassesNaively(const Graph& graph) {
    std::vector<size_t> classes(graph.nodeCount());
    size_t count = 0;
    for (NodeIndex round = 0; round <= graph.nodeCount(); ++round) {
        std::map<std::tuple<uint16_t, uint32_t, std::set<size_t>>, size_t> numbers;
        const std::vector<size_t> before = classes;
        for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
            std::set<size_t> onward;
            for (const NodeIndex next : graph[index].successors) onward.insert(isNode(next) ? before[next] : SIZE_MAX);
            classes[index] =
                numbers.try_emplace({graph[index].flags, graph[index].label, onward}, numbers.size()).first->second;
        }
        if (std::exchange(count, numbers.size()) == numbers.size()) break;
    }
    return count;
}

TEST(GraphOptimization, RandomGraphsBecomeDeterministicAndMinimalWithTheSamePaths) {
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const Graph original = randomStateGraph(random, 1 + round % 12, 2);
        const Paths paths = pathsOf(original, kPathLength);

        Graph graph = original;
        ASSERT_TRUE(determinizeGraph(graph));
        expectSoundArcs(graph);
        const size_t minimalCount = countClassesNaively(graph);
        minimizeGraph(graph);
        expectSoundArcs(graph);
        ASSERT_EQ(pathsOf(graph, kPathLength), paths);
        ASSERT_EQ(graph.nodeCount(), minimalCount);
        ASSERT_TRUE(hasDistinctReadings(graph, entryNodes(graph)));
        for (const Node& node : graph.nodes) ASSERT_TRUE(hasDistinctReadings(graph, node.successors));

        graph = original;
        minimizeGraph(graph);
        ASSERT_EQ(graph.nodeCount(), countClassesNaively(original)) << "without determinisation";
    }
}

// Layers of densely linked nodes make states of hundreds of members and targets, which are grouped by counting.
TEST(GraphOptimization, LargeStatesSplitByTokenWithTheSamePaths) {
    constexpr NodeIndex kLayerCount = 4;
    constexpr int kArcsPerNode = 12;
    std::mt19937 random(5);
    for (const NodeIndex width : {80u, 200u}) {
        SCOPED_TRACE(width);
        Graph graph = sketchGraph(std::string(width * kLayerCount, 'a'), {});
        for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
            graph[index].label = 'a' + random() % 3;
            const NodeIndex layer = index / width;
            if (layer == 0) graph.addArc(kGraphStart, index);
            if (layer + 1 == kLayerCount) {
                graph.addArc(index, kGraphEnd);
                continue;
            }
            for (int arc = 0; arc < kArcsPerNode; ++arc) graph.addArc(index, (layer + 1) * width + random() % width);
        }
        sortGraphArcs(graph);
        const Paths paths = pathsOf(graph, kLayerCount);

        ASSERT_TRUE(determinizeGraph(graph));
        expectSoundArcs(graph);
        EXPECT_EQ(pathsOf(graph, kLayerCount), paths);
        EXPECT_TRUE(hasDistinctReadings(graph, entryNodes(graph)));
        for (const Node& node : graph.nodes) ASSERT_TRUE(hasDistinctReadings(graph, node.successors));
    }
}

TEST(GraphOptimization, SumsWeightsAndKeepsTheOrderOfWordsBeforePhoneLabels) {
    Graph graph = stateGraphOf({"a b c/late", "a/early", "d b c/late"});
    for (Node& node : graph.nodes) node.weights = {1, 0, 0.25};
    NodeFields phone;
    phone.flags = kPhoneNode;
    graph.addLabelArc(0, graph.addNode(phone));
    gatherNodesOfKind(graph, kWordNode);

    optimizeGraph(graph);
    ASSERT_EQ(graph.nodeCount(), 8u);
    for (const Node& node : std::span(graph.nodes).first(5)) {
        const bool isShared = node.label == 'b' || node.label == 'c';
        EXPECT_EQ(node.weights, (isShared ? NodeWeights{2, 0, 0.5} : NodeWeights{1, 0, 0.25}));
    }
    EXPECT_STREQ(graph.wordText(5), "late");
    EXPECT_STREQ(graph.wordText(6), "early");
    EXPECT_TRUE(graph.isPhone(7));
}

TEST(GraphOptimization, AnyDifferingFieldKeepsNodesApart) {
    for (const auto field :
         {&Node::minDuration, &Node::maxDuration, &Node::score, &Node::paramA, &Node::paramB, &Node::paramC}) {
        Graph graph = stateGraphOf({"a", "a", "a", "a"});
        graph[0].*field = 1;
        graph[1].modelIndex = 1;
        optimizeGraph(graph);
        EXPECT_EQ(graph.nodeCount(), 3u);
    }
}

TEST(GraphOptimization, LeavesAGraphThatWouldGrow) {
    // Anything with an 'a' four from the end: determinised, it must remember the last four letters.
    Graph graph = sketchGraph("abaababab", {{kGraphStart, 0}, {kGraphStart, 1}, {7, kGraphEnd}, {8, kGraphEnd}});
    const auto linkAll = [&](const ArcList& sources, const ArcList& targets) {
        for (const NodeIndex from : sources) {
            for (const NodeIndex to : targets) graph.addArc(from, to);
        }
    };
    linkAll({0, 1}, {0, 1, 2});
    linkAll({2}, {3, 4});
    linkAll({3, 4}, {5, 6});
    linkAll({5, 6}, {7, 8});

    optimizeGraph(graph);
    EXPECT_EQ(graph.nodeCount(), 9u);
    ASSERT_TRUE(determinizeAndMinimize(graph));
    EXPECT_GE(graph.nodeCount(), 16u);
}

TEST(StateTableDeathTest, ATableOfNodeSetsTakesNoTokens) {
    stateTable table(stateTable::kByNodeSet);
    EXPECT_EXIT(table.addStateByToken({}, 0), testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
}  // namespace zyn::test
