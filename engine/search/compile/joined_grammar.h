// Makes one grammar out of several.
#pragma once

#include <span>

#include "runtime/base/heap.h"

namespace zyn {

// The grammar that accepts what any of the given ones does. They must hold definitions only. Where there are several,
// each one's names get a prefix of its own. A null grammar counts as empty.
HeapString buildIncrementalGrammarText(std::span<const char* const> grammars);

}  // namespace zyn
