// The one check of a compiled search, which may come from a file or from Java. The decoders rely on it and test
// nothing.
#pragma once

#include "runtime/records/search.h"

namespace zyn {

// Whether every count, index and text in the search leads to something that is there.
bool isSoundSearch(const searchfC16& search);

}  // namespace zyn
