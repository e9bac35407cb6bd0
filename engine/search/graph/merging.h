// Unites two state graphs so that their common beginnings exist once.
#pragma once

#include <optional>

#include "search/graph/allowance.h"

namespace zyn {

// Both graphs must be determinised and free of phone labels. The result, empty when no node remains, has its word
// nodes last. Its flags tell which graph a node came from and whose phrases end there (kFromFirstGraph and on), and
// every loop holds a node with kPlacementMark, ready for orderGraphNodes. Two loops can pair each state of one with
// each of the other: nothing when that exceeds the graphs' Allowance.
std::optional<Graph> mergeGraphs(Graph first, Graph second);

struct mergeContext {
    explicit mergeContext(const Graph& graph) : allowance(graphBytes(graph)) {}

    HeapMap<std::pair<NodeIndex, NodeIndex>, NodeIndex> mergedNodes;  // of the pairs so far
    Allowance allowance;  // once it is exceeded, merged nodes are left without their arcs
};

// Adds a node that continues both as `a` of the first graph and as `b` of the second, which by now lie in one graph.
// If they end different words, it ends a word whose text lists both: "(a|b)".
NodeIndex mergeNodePair(Graph& graph, NodeIndex a, NodeIndex b, mergeContext& context);

// The share of the smaller graph's states that merging saves: 1 for equal graphs, -1 when either has no states
// or they cannot be merged.
float graphOverlapRatio(const Graph& a, const Graph& b);

}  // namespace zyn
