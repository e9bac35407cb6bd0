// Recognises a phone graph that optimizeGraph would give back as it stands but for the order of its nodes, so that
// the tidy around the rules can spare such a graph the determinisation and minimisation, which would change nothing.
// The expansion of words leaves most graphs so, and so do the rules where they match nowhere.
#pragma once

#include "search/graph/graph.h"

namespace zyn {

// True where the graph has its phone nodes first and its word nodes last, without lists; no free slot, flag beyond
// the kind, or scratch; sorted lists in which each arc between phones is listed at both ends; no node, nor the start,
// that leads to two nodes of one token; every node reached from the start; and no two nodes whose least shortest paths
// to the end read alike, which proves that minimising merges none. False does not say that the graph would change.
bool isSettledPhoneGraph(const Graph& graph);

}  // namespace zyn
