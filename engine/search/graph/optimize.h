// Determinisation and minimisation. Nodes merge only when their tokens (state_table.h) are equal; a merged node has
// the sum of the weights, no flags but its kind, and the place of its earliest member. The label nodes end up last,
// as separateLabelNodes leaves them.
#pragma once

#include "search/graph/graph.h"

namespace zyn {

// Afterwards no node, nor the start, has two successors with the same token. Unreachable nodes are dropped. The
// result can be exponentially larger: false, with no change, when it exceeds the graph's Allowance.
[[nodiscard]] bool determinizeGraph(Graph& graph);

// Merges the nodes from which the same paths lead to the end.
void minimizeGraph(Graph& graph);

// Both in turn, and fails as the first does.
[[nodiscard]] bool determinizeAndMinimize(Graph& graph);

// Determinises, minimises and sorts, unless that would give more nodes than there are.
void optimizeGraph(Graph& graph);

}  // namespace zyn
