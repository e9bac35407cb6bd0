#include "search/graph/optimize.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "search/graph/editing.h"
#include "search/graph/ordering.h"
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

// The subset construction done plainly, for states that differ in their labels alone: each set of nodes that some
// letters lead to, with the sets that the next letter leads to and whether the end is among the successors.
struct PlainSubset {
    uint32_t label = 0;
    std::set<std::vector<NodeIndex>> next;
    bool isFinal = false;
};
using PlainSubsets = std::map<std::vector<NodeIndex>, PlainSubset>;  // ordered as the sets compare

std::set<std::vector<NodeIndex>> setsByLabel(const Graph& graph, const std::set<NodeIndex>& nodes) {
    std::map<uint32_t, std::vector<NodeIndex>> byLabel;
    for (const NodeIndex node : nodes) byLabel[graph[node].label].push_back(node);
    std::set<std::vector<NodeIndex>> sets;
    for (const auto& [label, members] : byLabel) sets.insert(members);
    return sets;
}

PlainSubsets plainSubsets(const Graph& graph, std::set<std::vector<NodeIndex>>& entries) {
    const ArcList entryList = entryNodes(graph);
    entries = setsByLabel(graph, {entryList.begin(), entryList.end()});
    PlainSubsets subsets;
    std::vector<std::vector<NodeIndex>> pending(entries.begin(), entries.end());
    while (!pending.empty()) {
        const std::vector<NodeIndex> members = pending.back();
        pending.pop_back();
        if (subsets.contains(members)) continue;
        PlainSubset& subset = subsets[members];
        subset.label = graph[members.front()].label;
        std::set<NodeIndex> targets;
        for (const NodeIndex member : members) {
            for (const NodeIndex next : graph[member].successors) {
                if (isNode(next)) targets.insert(next);
                subset.isFinal |= next == kGraphEnd;
            }
        }
        subset.next = setsByLabel(graph, targets);
        pending.insert(pending.end(), subset.next.begin(), subset.next.end());
    }
    return subsets;
}

// Layers of states of two letters in a row, behind a few that loop among themselves and lead into every layer: each
// set of the construction then holds those few, and sets differ only after them. Wide layers make sets of many
// members, narrow ones in a big graph sets of few.
Graph loopsBeforeLayers(std::mt19937& random, NodeIndex loopCount, NodeIndex width, NodeIndex layerCount,
                        int arcsPerNode) {
    Graph graph = sketchGraph(std::string(loopCount + width * layerCount, 'a'), {});
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) graph[index].label = 'a' + random() % 2;
    for (NodeIndex loop = 0; loop < loopCount; ++loop) {
        graph.addArc(kGraphStart, loop);
        for (NodeIndex other = 0; other < loopCount; ++other) graph.addArc(loop, other);
        for (NodeIndex layer = 0; layer < layerCount; layer += 2) graph.addArc(loop, loopCount + layer * width);
    }
    for (NodeIndex index = loopCount; index < graph.nodeCount(); ++index) {
        const NodeIndex layer = (index - loopCount) / width;
        if (layer + 1 == layerCount) {
            graph.addArc(index, kGraphEnd);
            continue;
        }
        for (int arc = 0; arc < arcsPerNode; ++arc) {
            graph.addArc(index, loopCount + (layer + 1) * width + random() % width);
        }
    }
    sortGraphArcs(graph);
    return graph;
}

// The word ids follow the order of the nodes, so the order is part of the result: the states come in the order of
// their sets of members. They keep no marks.
void expectPlainSubsetsInOrder(Graph graph) {
    std::set<std::vector<NodeIndex>> entrySets;
    const PlainSubsets subsets = plainSubsets(graph, entrySets);
    std::map<std::vector<NodeIndex>, NodeIndex> placeOf;
    for (const auto& [members, subset] : subsets) placeOf.emplace(members, static_cast<NodeIndex>(placeOf.size()));

    ASSERT_TRUE(determinizeGraph(graph));
    ASSERT_EQ(graph.nodeCount(), subsets.size());
    for (const auto& [members, subset] : subsets) {
        const Node& node = graph[placeOf[members]];
        ArcList successors;
        for (const std::vector<NodeIndex>& next : subset.next) successors.push_back(placeOf[next]);
        std::ranges::sort(successors);
        if (subset.isFinal) successors.push_back(kGraphEnd);
        ASSERT_EQ(node.label, subset.label);
        ASSERT_EQ(node.successors, successors);
        ASSERT_EQ(node.isEntry(), entrySets.contains(members));
        ASSERT_EQ(node.flags, 0);
        ASSERT_EQ(node.scratch, 0u);
    }
    expectSoundArcs(graph);
}

TEST(GraphOptimization, DeterminisedStatesComeInTheOrderOfTheirMemberSets) {
    struct Shape {
        NodeIndex loopCount, width, layerCount;
        int arcsPerNode;
    };
    std::mt19937 random(7);
    for (const Shape shape : {Shape{1, 3, 4, 2}, Shape{3, 40, 6, 5}, Shape{2, 300, 5, 20}, Shape{4, 1000, 3, 1}}) {
        SCOPED_TRACE(shape.width);
        expectPlainSubsetsInOrder(
            loopsBeforeLayers(random, shape.loopCount, shape.width, shape.layerCount, shape.arcsPerNode));
    }
}

// Where each node becomes a state of its own, the graph is only tidied; it must still come out as the construction
// leaves it.
TEST(GraphOptimization, ADeterministicGraphComesOutAsTheConstructionLeavesIt) {
    constexpr NodeIndex kStart = kGraphStart, kEnd = kGraphEnd;
    const struct {
        const char* why;
        std::string letters;
        std::vector<std::pair<NodeIndex, NodeIndex>> arcs;
    } kCases[] = {
        {"in order", "abc", {{kStart, 0}, {0, 1}, {1, 2}, {0, 2}, {2, kEnd}}},
        {"a loop", "abc", {{kStart, 0}, {0, 1}, {1, 0}, {1, 2}, {2, 2}, {2, kEnd}}},
        {"unreached nodes", "abcd", {{kStart, 1}, {1, 3}, {3, kEnd}, {0, 2}, {2, 3}}},
        {"an unreached loop", "abc", {{kStart, 0}, {0, kEnd}, {1, 2}, {2, 1}, {2, kEnd}}},
        {"the same letter apart", "aab", {{kStart, 0}, {0, 2}, {2, 1}, {1, kEnd}}},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.why);
        Graph graph = sketchGraph(test.letters, test.arcs);
        for (Node& node : graph.nodes) {
            node.flags |= kPlacementMark | kFromFirstGraph;
            node.scratch = 7;
            std::ranges::reverse(node.successors);
        }
        expectPlainSubsetsInOrder(std::move(graph));
    }
}

// Label nodes lead nowhere; arcs left in their lists take no part.
TEST(GraphOptimization, DeterminisingIgnoresArcsLeftFromALabelNode) {
    Graph graph = sketchGraph("ab", {{kGraphStart, 0}, {0, 1}, {1, kGraphEnd}});
    const NodeIndex word = graph.addWordNode("w");
    graph.addLabelArc(1, word);
    graph[word].successors = {0};

    ASSERT_TRUE(determinizeGraph(graph));
    ASSERT_EQ(graph.nodeCount(), 3u);
    EXPECT_EQ(graph[0].predecessors, ArcList{kGraphStart});
    EXPECT_TRUE(graph[word].successors.empty());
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

// A deterministic graph as other passes leave it: lists in any order, marks on its nodes, label nodes anywhere.
Graph untidied(Graph graph, bool labelsFirst) {
    for (Node& node : graph.nodes) {
        std::ranges::reverse(node.successors);
        node.flags |= kPlacementMark;
        node.scratch = 3;
    }
    if (labelsFirst) {
        HeapVector<NodeIndex> order(graph.nodeCount());
        std::iota(order.begin(), order.end(), NodeIndex{0});
        std::ranges::stable_partition(order, [&](NodeIndex index) { return !graph[index].isState(); });
        permuteGraphNodes(graph, order);
    }
    return graph;
}

// Determinising and minimising at once shares what the two steps find, and optimising does the same: each must give
// what the steps give in turn. A token reads the last word among a node's successors, so one that ends two words
// changes its token where its list is sorted.
TEST(GraphOptimization, BothStepsAtOnceGiveWhatTheyGiveInTurn) {
    std::mt19937 random(11);
    std::vector<Graph> graphs;
    for (int round = 0; round < 60; ++round) {
        Graph graph = randomStateGraph(random, 2 + round % 10, 2);
        graphs.push_back(graph);
        if (!determinizeGraph(graph)) continue;
        for (const bool labelsFirst : {false, true}) graphs.push_back(untidied(graph, labelsFirst));
    }
    Graph twoWords =
        sketchGraph("abcb", {{kGraphStart, 0}, {0, 1}, {1, kGraphEnd}, {kGraphStart, 2}, {2, 3}, {3, kGraphEnd}});
    const NodeIndex v = twoWords.addWordNode("v"), w = twoWords.addWordNode("w");
    for (const auto& [from, word] : {std::pair{1u, v}, {1u, w}, {3u, w}, {3u, v}}) twoWords.addLabelArc(from, word);
    graphs.push_back(twoWords);

    for (size_t round = 0; round < graphs.size(); ++round) {
        SCOPED_TRACE(round);
        Graph inTurn = graphs[round];
        ASSERT_TRUE(determinizeGraph(inTurn));
        minimizeGraph(inTurn);
        Graph atOnce = graphs[round];
        ASSERT_TRUE(determinizeAndMinimize(atOnce));
        expectSameNodes(atOnce, inTurn);

        if (inTurn.nodeCount() > graphs[round].nodeCount()) continue;
        sortGraphNodes(inTurn, SortMode::kStates);
        Graph optimized = graphs[round];
        optimizeGraph(optimized);
        expectSameNodes(optimized, inTurn);
    }
}

TEST(StateTableDeathTest, ATableOfNodeSetsTakesNoTokens) {
    stateTable table(stateTable::kByNodeSet);
    EXPECT_EXIT(table.stateOfToken({}), testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
}  // namespace zyn::test
