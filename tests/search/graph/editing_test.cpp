/*
 * Checks how graphs are reordered, trimmed, cut, renumbered, given attributes and listed. Small
 * graphs written out by hand have fixed results; random ones are also compared with slow functions
 * that follow the definitions, loopNodesByDefinition for the choice of loop nodes and sweptOrder
 * for the order around marked nodes. Both take the indices below a bound as the states, so word
 * nodes are gathered before they run. Edits can renumber nodes, hence many results are compared by
 * letters or paths.
 */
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
    // In the second graph the first sweep can take only c and d, as a waits for c and b for a,
    // which gives cdab. In the fourth b and c would each free the other, so the lower index wins
    // and b leads. In the fifth c frees both b and d, while b or d would free nothing else.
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

// Without loops the order stays as it is; the marks go and the lists are sorted all the same.
TEST(GraphOrdering, KeepsTheOrderOfAGraphWhoseArcsAllLeadForward) {
    for (const SortMode mode : {SortMode::kStates, SortMode::kStatesKeepingLoops}) {
        Graph graph =
            sketchGraph("abcd", {{2, 3}, {1, 3}, {0, 3}, {1, 2}, {0, 1}, {kStart, 1}, {kStart, 0}, {3, kEnd}});
        // Marks left from before must not steer the order: marked nodes go first from the last
        // back, which here would give dcba.
        for (Node& node : graph.nodes) node.flags |= kPlacementMark;
        sortGraphNodes(graph, mode);
        EXPECT_EQ(lettersOf(graph), "abcd");
        EXPECT_EQ(graph[0].successors, (ArcList{1, 3}));
        EXPECT_EQ(graph[1].predecessors, (ArcList{kStart, 0}));
        EXPECT_EQ(graph[3].predecessors, (ArcList{0, 1, 2}));
        for (const Node& node : graph.nodes) EXPECT_FALSE(node.flags & kPlacementMark);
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
        // Behind the loop nodes each state comes after all its predecessors, so no arc from a
        // later state may reach it. Arcs from such a state back to a loop node are allowed.
        for (NodeIndex index = loopCount; index < stateCount; ++index)
            ASSERT_FALSE(hasBackArc(graph, index, stateCount));
    }
}

// The loop nodes as defined: while nodes wait, try every waiting node as a root, which places itself, then whatever
// it frees forwards (all predecessors placed), then whatever that frees backwards (all successors placed); take the
// first that places the most. Fixpoints are reached by plain repeated passes. Only nodes below the count wait.
std::vector<NodeIndex> loopNodesByDefinition(const Graph& graph, NodeIndex count) {
    // Nodes at or above the count, such as start and end, pass as placed; testing that first also
    // keeps waiting from being read past its end. An empty list passes.
    const auto allPlaced = [&](const std::vector<bool>& waiting, const ArcList& list) {
        return std::none_of(list.begin(), list.end(), [&](NodeIndex index) { return index < count && waiting[index]; });
    };
    // Places what the root frees along one side, given the other, while any is freed.
    const auto freeAlong = [&](std::vector<bool>& waiting, const std::vector<NodeIndex>& from, ArcList Node::*behind,
                               ArcList Node::*onward) {
        // Holds the nodes worth testing: the given ones, then the onward neighbours of each node
        // placed here. The two member pointers let one loop serve both directions.
        std::set<NodeIndex> reachable(from.begin(), from.end());
        for (bool changed = true; changed;) {
            changed = false;
            // Walks a copy, so nodes found during a pass wait for the next one; the result is the
            // same, since passes go on until one places nothing.
            for (const NodeIndex index : std::set<NodeIndex>(reachable)) {
                if (index >= count || !waiting[index] || !allPlaced(waiting, graph[index].*behind)) continue;
                waiting[index] = false;
                reachable.insert((graph[index].*onward).begin(), (graph[index].*onward).end());
                changed = true;
            }
        }
    };
    // The root is placed whatever its predecessors are, which is what breaks a loop. The backward
    // run comes second and sees what the forward run placed.
    const auto placeFrom = [&](std::vector<bool>& waiting, NodeIndex root) {
        waiting[root] = false;
        freeAlong(waiting, {graph[root].successors.begin(), graph[root].successors.end()}, &Node::predecessors,
                  &Node::successors);
        freeAlong(waiting, {graph[root].predecessors.begin(), graph[root].predecessors.end()}, &Node::successors,
                  &Node::predecessors);
    };

    std::vector<bool> waiting(count, true);
    std::vector<NodeIndex> all(count);
    std::iota(all.begin(), all.end(), 0);
    // Places every node that no loop leads to before a root is tried, so a graph without loops
    // yields an empty result.
    freeAlong(waiting, all, &Node::predecessors, &Node::successors);
    std::vector<NodeIndex> loopNodes;
    while (std::count(waiting.begin(), waiting.end(), true) > 0) {
        // A candidate places at least itself, so the first waiting one already beats 0; best is
        // then a waiting node in each round and the outer loop ends.
        NodeIndex best = 0;
        long mostPlaced = 0;
        for (NodeIndex candidate = 0; candidate < count; ++candidate) {
            if (!waiting[candidate]) continue;
            std::vector<bool> trial = waiting;
            placeFrom(trial, candidate);
            const long placed =
                std::count(waiting.begin(), waiting.end(), true) - std::count(trial.begin(), trial.end(), true);
            if (placed > mostPlaced) std::tie(best, mostPlaced) = std::pair(candidate, placed);
        }
        loopNodes.push_back(best);
        placeFrom(waiting, best);
    }
    return loopNodes;
}

TEST(GraphOrdering, ChoosesEachLoopNodeByWhatItFreesOnceTheEarlierAreChosen) {
    std::mt19937 random(6);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const auto stateCount = static_cast<NodeIndex>(2 + round % 30);
        Graph graph = randomStateGraph(random, stateCount, 1);
        for (NodeIndex arc = 0; arc < stateCount; ++arc) graph.addArc(random() % stateCount, random() % stateCount);
        gatherNodesOfKind(graph, kWordNode);
        const NodeIndex end = countStateNodes(graph);
        const HeapVector<NodeIndex> loopNodes = findLoopNodes(graph, 0, end, Allowance(graphBytes(graph)));
        // Compares the sequence, not just the set, since each choice depends on those before it.
        ASSERT_EQ(std::vector<NodeIndex>(loopNodes.begin(), loopNodes.end()), loopNodesByDefinition(graph, end));
    }
}

// Graphs of a few hundred nodes, where most trials are reused from one choice to the next.
TEST(GraphOrdering, ChoosesEachLoopNodeByWhatItFreesInLargerGraphs) {
    std::mt19937 random(8);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const auto stateCount = static_cast<NodeIndex>(60 + 17 * round);
        Graph graph = randomStateGraph(random, stateCount, 1);
        for (NodeIndex arc = 0; arc < stateCount / 2; ++arc) {
            const auto from = static_cast<NodeIndex>(random() % stateCount);
            // Leads back by at most seven nodes, and std::min stops at node 0 where the unsigned
            // index would wrap: from 3 with a draw of 6 the arc ends at 0. A draw of 0 gives a
            // self-loop.
            graph.addArc(from, static_cast<NodeIndex>(from - std::min<NodeIndex>(from, random() % 8)));
        }
        gatherNodesOfKind(graph, kWordNode);
        const NodeIndex end = countStateNodes(graph);
        const HeapVector<NodeIndex> loopNodes = findLoopNodes(graph, 0, end, Allowance(graphBytes(graph)));
        ASSERT_EQ(std::vector<NodeIndex>(loopNodes.begin(), loopNodes.end()), loopNodesByDefinition(graph, end));
    }
}

// The order as defined: the marked nodes from the last back, then pass after pass over the others in ascending
// order, each taking every node whose predecessors before the end are all taken by the time it comes to it; then,
// ascending, what no pass takes.
std::vector<NodeIndex> sweptOrder(const Graph& graph, NodeIndex end) {
    std::vector<bool> taken(end);
    std::vector<NodeIndex> order;
    for (NodeIndex index = end; index-- > 0;) {
        if (graph[index].flags & kPlacementMark) order.push_back(index);
    }
    for (const NodeIndex index : order) taken[index] = true;
    for (bool tookAny = true; tookAny;) {
        tookAny = false;
        for (NodeIndex index = 0; index < end; ++index) {
            const ArcList& predecessors = graph[index].predecessors;
            // Predecessors at or past the end, such as the start, hold no node back. A node taken
            // earlier in the pass counts at once for those after it, while one behind the sweep
            // waits for the next pass.
            if (taken[index] || std::any_of(predecessors.begin(), predecessors.end(),
                                            [&](NodeIndex from) { return from < end && !taken[from]; })) {
                continue;
            }
            taken[index] = tookAny = true;
            order.push_back(index);
        }
    }
    for (NodeIndex index = 0; index < end; ++index) {
        if (!taken[index]) order.push_back(index);
    }
    return order;
}

// Many arcs lead back and a third of the nodes are marked, so that sweeps free nodes both ahead of and behind them.
TEST(GraphOrdering, OrdersTheOtherNodesAsAscendingSweepsWould) {
    std::mt19937 random(10);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const auto stateCount = static_cast<NodeIndex>(2 + round % 60);
        Graph graph = randomStateGraph(random, stateCount, 1);
        for (NodeIndex arc = 0; arc < stateCount; ++arc) {
            const auto from = static_cast<NodeIndex>(random() % stateCount);
            graph.addArc(from, static_cast<NodeIndex>(random() % (from + 1)));
        }
        gatherNodesOfKind(graph, kWordNode);
        const NodeIndex end = countStateNodes(graph);
        for (NodeIndex index = 0; index < end; ++index) {
            // Keeps the old index with the node, so that the labels read afterwards are the old
            // indices in their new order.
            graph[index].label = index;
            graph[index].flags &= ~kPlacementMark;
            if (random() % 3 == 0) graph[index].flags |= kPlacementMark;
        }
        const std::vector<NodeIndex> expected = sweptOrder(graph, end);
        orderGraphNodes(graph);
        std::vector<NodeIndex> order;
        for (NodeIndex index = 0; index < end; ++index) order.push_back(graph[index].label);
        ASSERT_EQ(order, expected);
    }
}

TEST(GraphOrdering, OrdersAroundMarkedNodesAndSurvivesAnUnmarkedLoop) {
    // With marks, d and b come first from the last back; then a has its only predecessor b taken
    // and c its only predecessor d, hence dbac. Without marks no pass can take a node, and the
    // ascending remainder gives abcd.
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
    // States a to e are 0 to 4. Without its arc to the end b leads nowhere, nor does a; without
    // its arc from the start e is unreached. The arcs c to a and e to d tie these to the path that
    // stays.
    graph.removeArc(1, kEnd);
    graph.removeArc(kStart, 4);
    graph.addArc(2, 0);
    graph.addArc(4, 3);
    trimGraph(graph);
    expectSoundArcs(graph);
    EXPECT_EQ(pathsOf(graph), Paths{"c d/kept"});
    EXPECT_EQ(graph.nodeCount(), 3u);
    // sizeof counts the terminating null, so the pool holds the 5 bytes of the one remaining word
    // and nothing of the others.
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
    // The compaction leaves b with its word at index 2 and the end, without the phone node; the
    // cut below then takes the word off as well.
    EXPECT_EQ(graph[1].successors, (ArcList{2, kEnd}));
    EXPECT_EQ(pathsOf(graph), Paths{"a b/w"});
    EXPECT_EQ(graph.name, "");
    cutAtFirstFlaggedNode(graph);
    EXPECT_EQ(pathsOf(graph), Paths{"a b"});
}

TEST(GraphEditing, CutsOffTheNodesFromTheFirstFlaggedOneWithTheirArcs) {
    Graph graph = stateGraphOf({"a b c d"});
    graph.addArc(2, 0);
    graph.addArc(3, 1);
    graph[2].flags |= kPlacementMark;

    cutAtFirstFlaggedNode(graph);
    expectSoundArcs(graph);
    EXPECT_EQ(lettersOf(graph), "ab");
    // The arcs from c and d back into the kept part must vanish from the predecessor lists. b
    // loses its only successor c and gets no arc to the end in its place.
    EXPECT_EQ(graph[0].predecessors, ArcList{kStart});
    EXPECT_EQ(graph[1].predecessors, ArcList{0});
    EXPECT_TRUE(graph[1].successors.empty());
}

TEST(GraphEditing, MovesAndDropsNodesInOneRenumbering) {
    Graph graph = stateGraphOf({"a b c d e/w"});
    graph.addArc(0, 2);
    graph.addArc(2, 4);
    // Slots 1 and 3 must disappear while the rest is reversed: e, c and a become 0, 1 and 2, and
    // the two added arcs carry the path.
    freeNodeSlot(graph, 1);
    freeNodeSlot(graph, 3);
    const NodeIndex backwards[] = {4, 3, 2, 1, 0};

    permuteCompactAndSeparate(graph, backwards);
    expectSoundArcs(graph);
    EXPECT_EQ(lettersOf(graph), "eca");
    EXPECT_EQ(pathsOf(graph), Paths{"a c e/w"});
}

TEST(GraphEditing, DeletesUnreachableNodesAndMovesWordsLastInOneRenumbering) {
    Graph graph = stateGraphOf({"a b/v", "c/w d", "e/unreached f/x"});
    graph.removeArc(kStart, 4);
    graph.addArc(5, 2);
    graph.addArc(3, 1);
    const NodeIndex v = graph.wordSuccessor(1);
    graph[v].successors = {3};  // arcs left from a word node lead nowhere afterwards
    Graph wordsInside = graph;
    // This order mixes word nodes in among the states; in the next graph every node is reached,
    // which leaves only the moving to do.
    permuteGraphNodes(wordsInside, std::vector<NodeIndex>{0, 6, 1, 2, 7, 3, 4, 8, 5});
    Graph nothingUnreached = stateGraphOf({"a b/v", "c/w"});
    permuteGraphNodes(nothingUnreached, std::vector<NodeIndex>{3, 0, 1, 4, 2});

    for (const Graph& original : {graph, wordsInside, nothingUnreached}) {
        Graph inTurn = original;
        deleteUnreachableNodes(inTurn);
        moveNameNodesLast(inTurn);
        Graph atOnce = original;
        deleteUnreachableAndMoveNamesLast(atOnce);
        expectSameNodes(atOnce, inTurn);
    }
}

TEST(StateAttributes, WeightlessStatesGoOnlyWhereWeightsAreInUse) {
    Graph graph = stateGraphOf({"a/x", "b/y"});
    removeZeroWeightNodes(graph);
    EXPECT_EQ(pathsOf(graph), (Paths{"a/x", "b/y"}));
    // While all weights are zero nothing may go, else the whole graph would. One weight set on b
    // is enough for a to be removed with its word.
    graph[1].weights[2] = 0.5;
    removeZeroWeightNodes(graph);
    EXPECT_EQ(pathsOf(graph), Paths{"b/y"});
}

TEST(StateAttributes, StatesThatWordsShareAreSplitAndTakeEachWordsValues) {
    // The words x and y share the looping state a; z follows x.
    Graph states = stateGraphOf({"a+ b/x d e/z", "c/y"});
    // The states are numbered a, b, d, e, c, so c at 4 loses its arc from the start and is entered
    // from a instead.
    states.removeArc(kStart, 4);
    states.addArc(0, 4);
    const Paths paths = pathsOf(states, 6);

    // Nodes 0, 1 and 2 are x, z and y, and the arcs allow x then z, or y alone. paramA holds the
    // word's letter, so a state's value later tells which word it came from.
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
    // Added to one list only, so node 0 has no matching predecessor entry and the listing has to
    // warn of it.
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

    // There is one model, so index 1 is the first out of range; ends_with shows that the listing
    // stops at this error.
    graph[1].modelIndex = 1;
    EXPECT_TRUE(describeGraph(graph, models).ends_with("ERROR: net (1) >= nn (1)!  Bailing out...\n"));
}

}  // namespace
}  // namespace zyn::test
