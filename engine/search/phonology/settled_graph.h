// Optimises a phone graph that is deterministic and minimal already, as the expansion of words leaves most graphs and
// as rules that rewrote little do, without the determinisation and minimisation that would change nothing in it.
#pragma once

#include "search/graph/graph.h"

namespace zyn {

// Where optimizeGraph would take the phone graph as deterministic (every node reached from the start, and neither the
// start nor any node leading to two nodes of one token), tidies it as the optimisation would first: only the kind
// among the flags, no scratch, the word nodes last and without lists, sorted lists. If then each arc between phones is
// listed at both ends, and no two nodes share their token and the first of their successors nearer the end, which
// proves that minimising merges none, sorts the nodes as the optimisation ends: the graph is what optimizeGraph gives,
// and the answer true. Otherwise the optimisation is still to be done, on the graph tidied or not, which gives the
// same.
bool settlePhoneGraph(Graph& graph);

}  // namespace zyn
