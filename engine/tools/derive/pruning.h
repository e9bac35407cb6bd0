// Cuts names objects down to what some searches use. zyn/derive.h describes the result.
#pragma once

#include "acoustic/names/names.h"
#include "runtime/records/search.h"
#include "zyn/derive.h"

namespace zyn {

// These refer to the first names object only.
struct OlderSearches {
    std::span<const searchC* const> plain;
    std::span<const csearchC* const> coded;
    std::span<const searchcfC2* const> runs;
    std::span<const lsearchC16* const> layered;
};

// One entry per names object, null where that one cannot be pruned. Empty when a search does not fit the objects.
HeapVector<Owned<Names>> pruneNames(std::span<const Names* const> names, std::span<const searchfC16* const> searches,
                                    const OlderSearches& older = {});

// For one search over one model. Null for either kind of failure.
Owned<Names> pruneNames(const Names& names, const searchfC16& search);

}  // namespace zyn
