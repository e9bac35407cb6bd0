// Numbers a graph's nodes so that those which break loops come first and every other follows all its predecessors.
#pragma once

#include "search/graph/allowance.h"

namespace zyn {

// The range to sort runs from node 0 to the last state or phone node. The modes that keep loops take the loop nodes
// from no further than the last node that an arc already leads back to.
enum class SortMode { kStates = 0, kPhones = 1, kStatesKeepingLoops = 2, kPhonesKeepingLoops = 3 };

// Also sorts the arcs, unless the range is empty.
void sortGraphNodes(Graph& graph, SortMode mode);

// Orders the nodes before the first word node, taking those with kPlacementMark as the loop nodes. All of them carry
// the mark afterwards.
void orderGraphNodes(Graph& graph);

// Whether an arc leads to the node from itself or from a later node before `end`. Every loop holds such a node.
bool hasBackArc(const Graph& graph, NodeIndex index, NodeIndex end);

// The nodes that sortGraphNodes would choose to break the loops among the nodes from `first` up to `end`. Once
// the choosing exceeds the allowance, it settles for more loop nodes than are needed.
HeapVector<NodeIndex> findLoopNodes(const Graph& graph, NodeIndex first, NodeIndex end, Allowance allowance);

}  // namespace zyn
