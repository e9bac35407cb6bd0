// Optimises a phone graph that is deterministic and minimal already, as the expansion of words leaves most graphs and
// as rules that rewrote little do, without the determinisation and minimisation that would change nothing in it.
#pragma once

#include "search/graph/graph.h"

namespace zyn {

// Where the phone graph is deterministic, tidies it in place as determinising would leave it (tidyIfDeterministic).
// If then no two nodes share their token and the first of their successors nearer the end, which proves that
// minimising merges none, sorts the nodes as the optimisation ends: the graph is what optimizeGraph gives, and the
// answer true. Otherwise the optimisation is still to be done, on the graph tidied or not, which gives the same.
bool settlePhoneGraph(Graph& graph);

}  // namespace zyn
