// Merges nodes that are reached in the same ways (prefix) or continue in the same ways (suffix).
//
// Nodes are compared by label, model, flags, durations and score, not by paramA, paramB or paramC; neighbours are
// paired in list order, so the lists must be sorted. Merging one pair leaves free slots, and so all other indices as
// they were, until compactGraph.
#pragma once

#include "search/graph/graph.h"

namespace zyn {

bool samePrefixStructure(const Graph& graph, NodeIndex a, NodeIndex b);  // never for nodes behind different loops
bool sameSuffixStructure(const Graph& graph, NodeIndex a, NodeIndex b);
bool sameWordSuccessor(const Graph& graph, NodeIndex a, NodeIndex b);

// `kept` takes over the arcs of `removed` and adds its scratch count. The lists stay sorted.
void mergeNodeInto(Graph& graph, NodeIndex kept, NodeIndex removed);

// Merges b into a, after the neighbours that make them alike. False, with no change, when they are not alike.
bool mergePrefixNodes(Graph& graph, NodeIndex a, NodeIndex b);
bool mergeSuffixNodes(Graph& graph, NodeIndex a, NodeIndex b);

// One step of prefix sharing: takes the first node off the sorted work list, merges its successors with each other and
// puts the survivors on the list. The graph is compacted and the list renumbered.
void mergeSuccessorSiblings(Graph& graph, ArcList& workList);

enum SharedEnds : uint8_t { kSharePrefixes = 1, kShareSuffixes = 2, kShareBoth = kSharePrefixes | kShareSuffixes };

// Merges phone nodes all over the graph, which comes out compacted and with sorted arcs.
void mergeEquivalentPhoneNodes(Graph& graph, SharedEnds ends);

}  // namespace zyn
