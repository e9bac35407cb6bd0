// Temporary filler phones around a phone graph. With them in place during acoustic expansion, the first and last phones
// have a neighbour and so keep their outer states.
#pragma once

#include "acoustic/names/names.h"
#include "search/graph/graph.h"

namespace zyn {

void addBoundaryPauses(Graph& phones, NamesList models);

// Takes their states out of the expanded graph again, and their label unless the grammar used that filler itself.
void removeBoundaryPauses(Graph& states, NamesList models);

}  // namespace zyn
