// A listing of a graph, for debugging.
#pragma once

#include "runtime/records/names.h"
#include "search/graph/graph.h"

namespace zyn {

// One line per node, then a warning for each arc that only one of its ends lists. The names, one object per model, may
// be left out.
HeapString describeGraph(const Graph& graph, std::span<const Names* const> names = {});

// The same, to standard output.
void printGraph(const Graph& graph, std::span<const Names* const> names = {});

}  // namespace zyn
