// Turns a compiled search back into a state graph.
#pragma once

#include "search/graph/graph.h"
#include "search/record/compiled_search.h"

namespace zyn {

// The graph has the states in the compiler's order, then the words, then the phone labels. A state's label is its score
// slot, and its durations are whole frames. Given the names of a search for one model, the extra states and the phone
// labels get their indexes in it; without, a phone label's text goes into the pool. A spotting search gives its states
// their paramA and paramB back. Other penalties are lost.
Graph searchToGraph(const searchfC16& search, std::string_view graphName, const Names* names);

// Snaps the states' durations to what they would be after compiling and decompiling.
void quantizeDurations(Graph& graph, float frameMs);

// Likewise for their labels: a tied state becomes the real state that scores it.
void remapAliasLabels(Graph& graph, const Names& names);

}  // namespace zyn
