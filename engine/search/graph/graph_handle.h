// A graph as C callers hold it: makeHeap<zynGraph>(graph) makes one, and heapDelete ends it.
#pragma once

#include "search/graph/graph.h"
#include "zyn/graphs.h"

struct zynGraph : zyn::Graph {
    explicit zynGraph(zyn::Graph graph) : zyn::Graph(std::move(graph)) {}
};
