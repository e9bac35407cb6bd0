// The states that the four older kinds of search use. Nothing else reads these kinds, so they have no structs: their
// few fields of interest are found through their schemas.
#pragma once

#include <optional>

#include "runtime/base/heap.h"
#include "zyn/derive.h"

namespace zyn {

// States of the first names object, unchecked and with repeats. Nothing for a search that points outside its arrays.
using StateList = std::optional<HeapVector<uint16_t>>;

StateList statesOf(const searchC& search);
StateList statesOf(const csearchC& search);
StateList statesOf(const searchcfC2& search);
StateList statesOf(const lsearchC16& search);

}  // namespace zyn
