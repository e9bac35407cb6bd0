// Gives the states of a state graph the durations that a duration model has for them in their surroundings.
#pragma once

#include "acoustic/names/durations.h"
#include "search/graph/graph.h"

namespace zyn {

// Each bound becomes the mean of what the chains to the left and to the right say. The pause state, the extra states
// and those of other models keep theirs. The duration model must belong to the names.
void applyDurationModel(Graph& graph, const Names& names, uint16_t modelIndex, const durmodel& durations);

}  // namespace zyn
