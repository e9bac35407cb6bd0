// Lets a search jump over the middle states of its phones, for speech that is faster than the model expects.
#pragma once

#include "acoustic/names/names.h"
#include "search/graph/graph.h"

namespace zyn {

// A middle state at a boundary of the graph is not skipped. The graph comes out determinised, minimised and sorted.
// False, with the graph of no further use, when determinising it fails.
[[nodiscard]] bool addStateSkips(Graph& graph, NamesList models);

}  // namespace zyn
