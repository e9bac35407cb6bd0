// Turns a phone graph into a state graph.
#pragma once

#include "search/states/context_states.h"

namespace zyn {

// Replaces every phone by its HMM states for each pair of neighbours that it has. The graph comes out sorted: states,
// then words, then one label node per distinct phone. After a failure it is of no use.
bool applyAcousticModel(Graph& graph, NamesList models, errorStatus& status, LabelOn labelOn = LabelOn::kLastState);

}  // namespace zyn
