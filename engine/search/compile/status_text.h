// What callers are told about a failed stage of search building.
#pragma once

#include "runtime/base/heap.h"
#include "search/graph/status.h"

namespace zyn {

// Callers match on these texts, so the codes that have none keep reading "Unknown syntax error".
HeapString grammarErrorText(const errorStatus& status);

}  // namespace zyn
