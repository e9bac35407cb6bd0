// Edits of a finished state graph that go by its nodes' values.
#pragma once

#include "search/graph/graph.h"

namespace zyn {

// Gives every state the paramA, paramB and paramC that its word has in the word graph, splitting the states that
// several words share. The state graph comes out determinised, minimised and sorted. False, with the state graph of
// no further use, when determinising either graph fails.
[[nodiscard]] bool applyWordGraphAttributes(Graph& states, const Graph& words);

// If any state has a positive third weight, deletes those whose third weight is 0.
void removeZeroWeightNodes(Graph& graph);

}  // namespace zyn
