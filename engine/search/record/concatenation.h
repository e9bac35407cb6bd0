// Joins two compiled searches, and with them the score vectors of their nets.
#pragma once

#include "search/graph/status.h"
#include "search/record/compiled_search.h"

namespace zyn {

// A search for the phrases of both, whose words get the prefixes; null stands for no prefix. Its score vector has the
// first's outputs, then the second's, then the fillers, and it is tied to no names object. Given only one search it is
// a clone of that, and given none it is null. Null with the status set when the two cannot be joined.
Owned<searchfC16> concatSearch(const searchfC16* first, const searchfC16* second, const char* firstPrefix,
                               const char* secondPrefix, errorStatus& status);

}  // namespace zyn
