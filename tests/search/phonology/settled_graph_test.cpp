#include "search/phonology/settled_graph.h"

#include <gtest/gtest.h>

#include "search/graph/editing.h"
#include "search/graph/optimize.h"
#include "search/graph/ordering.h"
#include "support/names.h"
#include "support/phone_graphs.h"

namespace zyn::test {
namespace {

using Lists = std::pair<std::vector<NodeIndex>, std::vector<NodeIndex>>;

Lists listsOf(const Node& node) {
    return {{node.successors.begin(), node.successors.end()}, {node.predecessors.begin(), node.predecessors.end()}};
}

// Node by node, every field and list.
void expectSameNodes(const Graph& actual, const Graph& expected) {
    ASSERT_EQ(actual.nodeCount(), expected.nodeCount());
    for (NodeIndex index = 0; index < expected.nodeCount(); ++index) {
        const Node& node = actual[index];
        const Node& wanted = expected[index];
        const auto fields = [](const Node& of) {
            return std::tuple(of.label, of.modelIndex, of.flags, of.scratch, of.minDuration, of.maxDuration, of.score,
                              of.paramA, of.paramB, of.paramC, of.weights);
        };
        ASSERT_EQ(fields(node), fields(wanted)) << "node " << index;
        ASSERT_EQ(listsOf(node), listsOf(wanted)) << "node " << index;
    }
}

// States with random arcs and letters, as phones, with the word nodes last and sorted lists.
Graph randomPhoneGraph(std::mt19937& random, uint32_t nodeCount) {
    Graph graph = randomStateGraph(random, nodeCount, 3);
    for (Node& node : graph.nodes) {
        if (!node.isWord()) node.flags = kPhoneNode;
    }
    moveNameNodesLast(graph);
    sortGraphArcs(graph);
    return graph;
}

// A copy of a node that takes over one of its predecessors and leads where the node does: the graph reads the same
// and stays deterministic, and minimising merges the two again. Null for a node with fewer than two predecessors.
std::optional<Graph> withTwinOf(Graph graph, NodeIndex index) {
    if (!graph.isPhone(index) || graph[index].predecessors.size() < 2) return std::nullopt;
    const NodeIndex twin = graph.addNode(graph[index]);
    for (const NodeIndex successor : ArcList(graph[index].successors)) {
        if (graph.isWord(successor)) {
            graph.addLabelArc(twin, successor);
        } else {
            graph.addArc(twin, successor == index ? twin : successor);
        }
    }
    const NodeIndex moved = graph[index].predecessors.back();
    graph.removeArc(moved, index);
    graph.addArc(moved == index ? twin : moved, twin);
    moveNameNodesLast(graph);
    sortGraphArcs(graph);
    return graph;
}

// Where the check says so, optimising must only sort the nodes: the two are compared on graphs as the expansion of
// words leaves them, on random graphs, on those graphs optimised, and on optimised graphs with a node doubled.
TEST(SettledPhoneGraph, OptimizingOneOnlySortsItsNodes) {
    const Owned<Names> names = makeNames();
    const Lexicon lexicon = {
        {"cat", "k a t"}, {"kit", "k (i | e) t"}, {"kits", "k i t s | k e t s"}, {"mat", "m a t"}, {"a", "a"},
        {"the", "t e"},   {"at", "a t"}};
    const char* const grammars[] = {
        "g = cat;",
        "g = cat kit mat;",
        "g = cat | kit | mat;",
        "g = (cat | mat) kit;",
        "g = a cat | the cat;",
        "g = (a | the) (cat | kit) [at mat];",
        "g = <cat | kit> mat;",
        "g = cat <at> | mat;",
        "g = cat cat cat | kit kit;",
        "g = kits | (cat | kits) mat;",
        "g = [a] [the] cat | at;",
    };
    std::vector<Graph> graphs;
    for (const char* grammar : grammars) graphs.push_back(phoneGraphOf(grammar, lexicon, *names));
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) graphs.push_back(randomPhoneGraph(random, 2 + round % 14));
    for (size_t original = 0, count = graphs.size(); original < count; ++original) {
        Graph optimized = graphs[original];
        optimizeGraph(optimized);
        // The check would be of little use if it missed these.
        if (original < std::size(grammars)) {
            EXPECT_TRUE(isSettledPhoneGraph(optimized)) << grammars[original];
        }
        for (NodeIndex index = 0; index < optimized.nodeCount(); ++index) {
            if (std::optional<Graph> twinned = withTwinOf(optimized, index)) graphs.push_back(std::move(*twinned));
        }
        graphs.push_back(std::move(optimized));
    }

    size_t settledCount = 0;
    for (size_t number = 0; number < graphs.size(); ++number) {
        SCOPED_TRACE(number);
        if (!isSettledPhoneGraph(graphs[number])) continue;
        ++settledCount;
        Graph optimized = graphs[number];
        optimizeGraph(optimized);
        Graph sorted = graphs[number];
        sortGraphNodes(sorted, SortMode::kPhones);
        expectSameNodes(sorted, optimized);
    }
    EXPECT_GT(settledCount, std::size(grammars));
}

// A settled graph, and graphs that break one condition each.
TEST(SettledPhoneGraph, RefusesWhatOptimizingWouldChange) {
    const Owned<Names> names = makeNames();
    const Lexicon lexicon = {{"cat", "k a t"}, {"mat", "m a t"}, {"a", "a"}, {"the", "t e"}};
    const Graph settled = phoneGraphOf("g = cat (mat | a) | mat cat;", lexicon, *names);
    ASSERT_TRUE(isSettledPhoneGraph(settled));

    // Two copies of one phrase after words that differ: minimising merges the copies.
    EXPECT_FALSE(isSettledPhoneGraph(phoneGraphOf("g = a cat mat | the cat mat;", lexicon, *names)));

    Graph marked = settled;
    marked[1].scratch = 1;
    EXPECT_FALSE(isSettledPhoneGraph(marked));

    // A word node that lists the phones before it, which the optimisation would clear.
    Graph listedWord = settled;
    ASSERT_TRUE(listedWord.nodes.back().isWord());
    for (NodeIndex index = 0; index < settled.nodeCount(); ++index) {
        if (arcListContains(settled[index].successors, settled.nodeCount() - 1)) {
            listedWord.nodes.back().predecessors.push_back(index);
        }
    }
    EXPECT_FALSE(isSettledPhoneGraph(listedWord));

    // A phone that leads to two phones.
    const auto forked = std::ranges::find_if(settled.nodes, [&](const Node& node) {
        return std::ranges::count_if(node.successors, [&](NodeIndex next) { return settled.isPhone(next); }) > 1;
    });
    ASSERT_NE(forked, settled.nodes.end());
    const auto fork = static_cast<NodeIndex>(forked - settled.nodes.begin());
    Graph unsorted = settled;
    std::reverse(unsorted[fork].successors.begin(), unsorted[fork].successors.end());
    EXPECT_FALSE(isSettledPhoneGraph(unsorted));

    // A predecessor list that lacks the fork, that names another phone in its place, or that names one more.
    const NodeIndex next = settled[fork].successors.front();
    const NodeIndex other = fork + 1 == next ? fork + 2 : fork + 1;
    ASSERT_TRUE(settled.isPhone(other) && !arcListContains(settled[next].predecessors, other));
    for (const bool keepsFork : {false, true}) {
        for (const bool namesOther : {false, true}) {
            if (keepsFork && !namesOther) continue;
            Graph misListed = settled;
            if (!keepsFork) arcListRemove(misListed[next].predecessors, fork);
            if (namesOther) arcListInsertSorted(misListed[next].predecessors, other);
            EXPECT_FALSE(isSettledPhoneGraph(misListed)) << keepsFork << namesOther;
        }
    }

    Graph unreached = settled;
    unreached.addNode(unreached[0]);
    unreached.addArc(unreached.nodeCount() - 1, kGraphEnd);
    moveNameNodesLast(unreached);
    EXPECT_FALSE(isSettledPhoneGraph(unreached));
}

}  // namespace
}  // namespace zyn::test
