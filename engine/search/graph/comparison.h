// Tells whether two graphs differ in more than the numbering of their nodes.
#pragma once

#include "search/graph/graph.h"

namespace zyn {

// 0 when they match, else 1. Graphs with nodes that their surroundings cannot tell apart count as different.
int compareGraphs(const Graph& a, const Graph& b);

}  // namespace zyn
