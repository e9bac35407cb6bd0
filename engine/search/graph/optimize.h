// Determinisation and minimisation. Nodes merge only when their tokens (state_table.h) are equal; a merged node has
// the sum of the weights, no flags but its kind, and the place of its earliest member. The label nodes end up last,
// as separateLabelNodes leaves them.
#pragma once

#include "search/graph/allowance.h"

namespace zyn {

// Afterwards no node, nor the start, has two successors with the same token. Unreachable nodes are dropped. The
// result can be exponentially larger: false, with no change, when it exceeds the graph's Allowance.
[[nodiscard]] bool determinizeGraph(Graph& graph);

// Where determinising would make every node a state of its own (each can be reached, and neither the start nor any
// node leads to two nodes of one token), tidies the graph in place as determinising would leave it: the predecessors
// taken from the successors, no flags but the kind, the label nodes last and without lists, sorted lists. Else false,
// with no change.
bool tidyIfDeterministic(Graph& graph);

// Merges the nodes from which the same paths lead to the end.
void minimizeGraph(Graph& graph);

// Both in turn. Fails as the first does, or as soon as determinising has made more than `mostNodes` nodes, which
// leaves the graph of no use.
[[nodiscard]] bool determinizeAndMinimize(Graph& graph, NodeIndex mostNodes = kUnlimitedNodes);

// Determinises, minimises and sorts, unless that would give more nodes than there are. False, with no change, as soon
// as determinising has made more than `mostNodes` nodes.
bool optimizeGraph(Graph& graph, NodeIndex mostNodes = kUnlimitedNodes);

}  // namespace zyn
