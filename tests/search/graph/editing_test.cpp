#include "search/graph/editing.h"

#include <gtest/gtest.h>

#include "search/graph/ordering.h"
#include "search/graph/printing.h"
#include "search/graph/state_attributes.h"
#include "support/graphs.h"
#include "support/names.h"

namespace zyn::test {
namespace {

constexpr NodeIndex kStart = kGraphStart;
constexpr NodeIndex kEnd = kGraphEnd;

std::string lettersOf(const Graph& graph) {
    std::string letters;
    for (const Node& node : graph.nodes) {
        if (node.isState()) letters += static_cast<char>(node.label);
    }
    return letters;
}

TEST(GraphOrdering, PutsTheBestLoopNodeFirst) {
    // Node c breaks both loops at once, but in the last graph no arc leads back to it.
    const std::vector<std::pair<NodeIndex, NodeIndex>> twoLoops = {{kStart, 0}, {0, 1}, {1, 2}, {2, 1}, {2, 3}, {3, 2}};
    const struct {
        Graph graph;
        SortMode mode;
        const char* order;
    } cases[] = {
        {sketchGraph("abc", {{0, 2}, {1, 2}}), SortMode::kStates, "abc"},
        {sketchGraph("abcd", {{2, 0}, {0, 1}, {2, 3}}), SortMode::kStates, "cdab"},
        {sketchGraph("abc", {{2, 0}}), SortMode::kPhones, "abc"},
        {sketchGraph("abc", {{kStart, 0}, {0, 1}, {1, 2}, {2, 1}}), SortMode::kStates, "bac"},
        {sketchGraph("abcd", twoLoops), SortMode::kStates, "cabd"},
        {sketchGraph("abc", {{0, 2}, {2, 0}, {1, 2}, {2, 1}}), SortMode::kStates, "cab"},
        {sketchGraph("abc", {{0, 2}, {2, 0}, {1, 2}, {2, 1}}), SortMode::kStatesKeepingLoops, "abc"},
    };
    for (auto [graph, mode, order] : cases) {
        sortGraphNodes(graph, mode);
        EXPECT_EQ(lettersOf(graph), order);
    }
}

TEST(GraphOrdering, OnlyTheLeadingLoopNodesHaveArcsLeadingBack) {
    std::mt19937 random(4);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Graph graph = randomStateGraph(random, 2 + round % 15, 26);
        const Paths paths = pathsOf(graph, 5);
        const NodeIndex stateCount = countStateNodes(graph);
        const size_t loopCount = findLoopNodes(graph, 0, stateCount, Allowance(0)).size();

        sortGraphNodes(graph, SortMode::kStates);
        expectSoundArcs(graph);
        ASSERT_EQ(pathsOf(graph, 5), paths);
        for (NodeIndex index = loopCount; index < stateCount; ++index)
            ASSERT_FALSE(hasBackArc(graph, index, stateCount));
    }
}

TEST(GraphOrdering, OrdersAroundMarkedNodesAndSurvivesAnUnmarkedLoop) {
    Graph graph = sketchGraph("abcd", {{1, 0}, {0, 1}, {3, 3}, {3, 2}});
    Graph unmarked = graph;
    graph[1].flags = graph[3].flags = kPlacementMark;
    orderGraphNodes(graph);
    EXPECT_EQ(lettersOf(graph), "dbac");
    orderGraphNodes(unmarked);
    EXPECT_EQ(lettersOf(unmarked), "abcd");
}

TEST(GraphEditing, TrimsDeadEndsWithTheirWords) {
    Graph graph = stateGraphOf({"a/dead b", "c d/kept", "e/unreached"});
    graph.removeArc(1, kEnd);
    graph.removeArc(kStart, 4);
    graph.addArc(2, 0);
    graph.addArc(4, 3);
    trimGraph(graph);
    expectSoundArcs(graph);
    EXPECT_EQ(pathsOf(graph), Paths{"c d/kept"});
    EXPECT_EQ(graph.nodeCount(), 3u);
    EXPECT_EQ(graph.pool.size(), sizeof "kept");

    graph.removeArc(1, kEnd);
    trimGraph(graph);
    EXPECT_TRUE(graph.empty());
}

TEST(GraphEditing, CutsLabelsOff) {
    Graph graph = stateGraphOf({"a b/w"});
    graph.name = "named";
    NodeFields phone;
    phone.flags = kPhoneNode;
    graph.addLabelArc(1, graph.addNode(phone));

    compactGraphStrings(graph);
    EXPECT_EQ(graph[1].successors, (ArcList{2, kEnd}));
    EXPECT_EQ(pathsOf(graph), Paths{"a b/w"});
    EXPECT_EQ(graph.name, "");
    cutAtFirstFlaggedNode(graph);
    EXPECT_EQ(pathsOf(graph), Paths{"a b"});
}

TEST(StateAttributes, WeightlessStatesGoOnlyWhereWeightsAreInUse) {
    Graph graph = stateGraphOf({"a/x", "b/y"});
    removeZeroWeightNodes(graph);
    EXPECT_EQ(pathsOf(graph), (Paths{"a/x", "b/y"}));
    graph[1].weights[2] = 0.5;
    removeZeroWeightNodes(graph);
    EXPECT_EQ(pathsOf(graph), Paths{"b/y"});
}

TEST(StateAttributes, StatesThatWordsShareAreSplitAndTakeEachWordsValues) {
    // The words x and y share the looping state a; z follows x.
    Graph states = stateGraphOf({"a+ b/x d e/z", "c/y"});
    states.removeArc(kStart, 4);
    states.addArc(0, 4);
    const Paths paths = pathsOf(states, 6);

    Graph words;
    for (const char* word : {"x", "z", "y"}) words[words.addWordNode(word)].paramA = word[0];
    for (const auto& [from, to] : {std::pair{kStart, 0u}, {0, 1}, {1, kEnd}, {kStart, 2}, {2, kEnd}})
        words.addArc(from, to);

    ASSERT_TRUE(applyWordGraphAttributes(states, words));
    expectSoundArcs(states);
    EXPECT_EQ(pathsOf(states, 6), paths);
    std::multiset<std::string> values;
    for (const Node& node : states.nodes) {
        if (node.isState()) values.insert({static_cast<char>(node.label), static_cast<char>(node.paramA)});
    }
    EXPECT_EQ(values, (std::multiset<std::string>{"ax", "ay", "bx", "cy", "dz", "ez"}));
}

TEST(GraphListing, ShowsNodesAndUnmatchedArcs) {
    const Owned<Names> names = makeNames();
    const Names* const models[] = {names.get()};
    Graph graph = stateGraphOf({"a b/yes"});
    graph[0].label = 1;
    graph[0].paramA = -5;
    graph[0].successors.push_back(0);
    graph[1].flags = kPhoneNode;
    graph[1].label = names->phoneCount;

    const std::string rule = std::string(57, '+') + "\n";
    testing::internal::CaptureStdout();
    printGraph(graph, models);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              rule + " Name=<none> Nodes=3 tSz=4\n" + rule +
                  "[0000]   0  0 0000 S:a                (  1) A=0,0,0,0,-5,0 : I <- -> 1,0\n"
                  "[0001]   0  0 0004 M:.                ( 16) A=0,0,0,0,0,0 : 0 <- -> 2,F\n"
                  "[0002]   0  0 0008 W:yes              (  0) \n"
                  "WARNING!!!!!!: At node 0, unmatched next pointer to 0\n");

    graph[1].modelIndex = 1;
    EXPECT_TRUE(describeGraph(graph, models).ends_with("ERROR: net (1) >= nn (1)!  Bailing out...\n"));
}

}  // namespace
}  // namespace zyn::test
