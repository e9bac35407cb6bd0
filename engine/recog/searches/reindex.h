// Moving a compiled search to an acoustic model that has the same states in another order, such as a pruned one.
#pragma once

#include "runtime/records/names.h"
#include "runtime/records/search.h"

namespace zyn {

// For a search of one model. States are matched by name; one that the new names lack keeps its slot.
void reindexSearchNames(searchfC16& search, const Names& oldNames, const Names& newNames);

}  // namespace zyn
