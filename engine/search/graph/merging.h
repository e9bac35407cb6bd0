// Unites two state graphs so that their common beginnings exist once.
#pragma once

#include "search/graph/graph.h"

namespace zyn {

// Both graphs must be determinised and free of phone labels. The result, empty when no node remains, has its word
// nodes last. Its flags tell which graph a node came from and whose phrases end there (kFromFirstGraph and on), and
// every loop holds a node with kPlacementMark, ready for orderGraphNodes.
Graph mergeGraphs(Graph first, Graph second);

// The merged node of each pair that has been merged so far.
using mergeContext = HeapMap<std::pair<NodeIndex, NodeIndex>, NodeIndex>;

// Adds a node that continues both as `a` of the first graph and as `b` of the second, which by now lie in one graph.
// If they end different words, it ends a word whose text lists both: "(a|b)".
NodeIndex mergeNodePair(Graph& graph, NodeIndex a, NodeIndex b, mergeContext& context);

// The share of the smaller graph's states that merging saves: 1 for equal graphs, -1 when either has no states.
float graphOverlapRatio(const Graph& a, const Graph& b);

}  // namespace zyn
