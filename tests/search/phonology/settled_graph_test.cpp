#include "search/phonology/settled_graph.h"

#include <gtest/gtest.h>

#include <numeric>

#include "search/graph/editing.h"
#include "search/graph/optimize.h"
#include "search/graph/ordering.h"
#include "support/graphs.h"
#include "support/names.h"
#include "support/phone_graphs.h"

namespace zyn::test {
namespace {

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

const char* const kGrammars[] = {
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

// Graphs as the expansion of words leaves them, random graphs, those graphs optimised, and optimised graphs with a
// node doubled.
std::vector<Graph> tableOfGraphs(const Names& names) {
    const Lexicon lexicon = {
        {"cat", "k a t"}, {"kit", "k (i | e) t"}, {"kits", "k i t s | k e t s"}, {"mat", "m a t"}, {"a", "a"},
        {"the", "t e"},   {"at", "a t"}};
    std::vector<Graph> graphs;
    for (const char* grammar : kGrammars) graphs.push_back(phoneGraphOf(grammar, lexicon, names));
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) graphs.push_back(randomPhoneGraph(random, 2 + round % 14));
    for (size_t original = 0, count = graphs.size(); original < count; ++original) {
        Graph optimized = graphs[original];
        optimizeGraph(optimized);
        for (NodeIndex index = 0; index < optimized.nodeCount(); ++index) {
            if (std::optional<Graph> twinned = withTwinOf(optimized, index)) graphs.push_back(std::move(*twinned));
        }
        graphs.push_back(std::move(optimized));
    }
    return graphs;
}

// Settling a graph, and optimising it after where that fails, must give what optimising it alone does.
void expectSettlingAsOptimizing(const Graph& graph, size_t& settledCount) {
    Graph optimized = graph;
    optimizeGraph(optimized);
    Graph settled = graph;
    if (settlePhoneGraph(settled)) {
        ++settledCount;
    } else {
        optimizeGraph(settled);
    }
    expectSameNodes(settled, optimized);
}

TEST(SettledPhoneGraph, GivesWhatOptimizingGives) {
    const Owned<Names> names = makeNames();
    const std::vector<Graph> graphs = tableOfGraphs(*names);
    size_t settledCount = 0;
    for (size_t number = 0; number < graphs.size(); ++number) {
        SCOPED_TRACE(number);
        expectSettlingAsOptimizing(graphs[number], settledCount);
    }
    EXPECT_GT(settledCount, std::size(kGrammars));
    // Settling would be of little use if it missed these.
    for (size_t number = 0; number < std::size(kGrammars); ++number) {
        Graph optimized = graphs[number];
        optimizeGraph(optimized);
        EXPECT_TRUE(settlePhoneGraph(optimized)) << kGrammars[number];
    }
}

// The graphs of the table as the rules leave them: the nodes in another order, the lists shuffled, marks set, some
// predecessor lists cut short, and here and there a word node that leads on.
TEST(SettledPhoneGraph, GivesWhatOptimizingGivesAfterEdits) {
    const Owned<Names> names = makeNames();
    std::mt19937 random(13);
    std::vector<Graph> graphs = tableOfGraphs(*names);
    size_t settledCount = 0;
    for (size_t number = 0; number < graphs.size(); ++number) {
        SCOPED_TRACE(number);
        Graph& graph = graphs[number];
        std::vector<NodeIndex> order(graph.nodeCount());
        std::iota(order.begin(), order.end(), NodeIndex{0});
        std::shuffle(order.begin(), order.end(), random);
        permuteGraphNodes(graph, order);
        for (Node& node : graph.nodes) {
            std::shuffle(node.successors.begin(), node.successors.end(), random);
            std::shuffle(node.predecessors.begin(), node.predecessors.end(), random);
            if (random() % 4 == 0) node.flags |= kPlacementMark;
            if (random() % 4 == 0) node.scratch = static_cast<uint32_t>(random());
            if (random() % 8 == 0 && !node.predecessors.empty()) node.predecessors.pop_back();
        }
        // A phone that only a word node leads to, which no path reaches then.
        const auto word = std::ranges::find_if(graph.nodes, &Node::isWord);
        if (number % 5 == 0 && word != graph.nodes.end()) {
            const auto wordIndex = static_cast<NodeIndex>(word - graph.nodes.begin());
            const NodeIndex phone = graph.addNode(graph[graph[0].isPhone() ? 0 : 1]);
            graph.addArc(wordIndex, phone);
            graph.addArc(phone, kGraphEnd);
        }
        expectSettlingAsOptimizing(graph, settledCount);
    }
    EXPECT_GT(settledCount, std::size(kGrammars));
}

// Graphs that optimising would change in ways that settling cannot tell.
TEST(SettledPhoneGraph, LeavesWhatItCannotProveToTheOptimization) {
    const Owned<Names> names = makeNames();
    const Lexicon lexicon = {{"cat", "k a t"}, {"mat", "m a t"}, {"a", "a"}, {"the", "t e"}};
    const Graph settled = phoneGraphOf("g = cat (mat | a) | mat cat;", lexicon, *names);
    Graph copy = settled;
    ASSERT_TRUE(settlePhoneGraph(copy));

    // Two copies of one phrase after words that differ: minimising merges the copies.
    Graph twice = phoneGraphOf("g = a cat mat | the cat mat;", lexicon, *names);
    EXPECT_FALSE(settlePhoneGraph(twice));

    // A predecessor list that lacks the phone before, that names another phone in its place, or that names one more:
    // the optimisation takes the predecessors from the successors, and so must settling.
    const auto forked = std::ranges::find_if(settled.nodes, [&](const Node& node) {
        return std::ranges::count_if(node.successors, [&](NodeIndex next) { return settled.isPhone(next); }) > 1;
    });
    ASSERT_NE(forked, settled.nodes.end());
    const auto fork = static_cast<NodeIndex>(forked - settled.nodes.begin());
    const NodeIndex next = settled[fork].successors.front();
    const NodeIndex other = fork + 1 == next ? fork + 2 : fork + 1;
    ASSERT_TRUE(settled.isPhone(other) && !arcListContains(settled[next].predecessors, other));
    for (const bool keepsFork : {false, true}) {
        for (const bool namesOther : {false, true}) {
            if (keepsFork && !namesOther) continue;
            Graph misListed = settled;
            if (!keepsFork) arcListRemove(misListed[next].predecessors, fork);
            if (namesOther) arcListInsertSorted(misListed[next].predecessors, other);
            size_t settledCount = 0;
            expectSettlingAsOptimizing(misListed, settledCount);
        }
    }

    Graph unreached = settled;
    unreached.addNode(unreached[0]);
    unreached.addArc(unreached.nodeCount() - 1, kGraphEnd);
    moveNameNodesLast(unreached);
    EXPECT_FALSE(settlePhoneGraph(unreached));
}

}  // namespace
}  // namespace zyn::test
