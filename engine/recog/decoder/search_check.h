// The one check of a compiled search, which may come from a file or from Java. The decoders rely on it and test
// nothing.
#pragma once

#include "runtime/records/names.h"
#include "runtime/records/search.h"

namespace zyn {

using NamesList = std::span<const Names* const>;  // one per acoustic model of the search

// Whether every count, index and text in the search leads to something that is there.
bool isSoundSearch(const searchfC16& search);

// Whether a sound search holds the checksums of these names objects.
bool matchesNames(const searchfC16& search, NamesList names);

}  // namespace zyn
