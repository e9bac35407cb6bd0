// Converting compiled searches between neighbouring stored layouts. Each call makes a new record and leaves its source.
//
// The step between the two newest layouts is public: see zyn/search_versions.h.
#pragma once

#include "runtime/objects/owned.h"
#include "runtime/records/search.h"
#include "zyn/search_versions.h"

namespace zyn {

Owned<searchfC11> convertSearchfC10(const searchfC10& search);
Owned<searchfC12> convertSearchfC11(const searchfC11& search);
Owned<searchfC13> convertSearchfC12(const searchfC12& search);
Owned<searchfC14> convertSearchfC13(const searchfC13& search);
Owned<searchfC15> convertSearchfC14(const searchfC14& search);
Owned<searchfC16> convertSearchfC15(const searchfC15& search);

Owned<searchfC15> revertSearchfC16(const searchfC16& search);
Owned<searchfC14> revertSearchfC15(const searchfC15& search);

// Null for a search of the current builders, which decoders of the older layout would misread.
Owned<searchfC13> revertSearchfC14(const searchfC14& search);

// Null for a search with nota words, which the older layout cannot express.
Owned<searchfC12> revertSearchfC13(const searchfC13& search);

// All the way up from any layout that search files may hold.
inline Owned<searchfC16> upgradeSearch(const searchfC15& search) { return convertSearchfC15(search); }
inline Owned<searchfC16> upgradeSearch(const searchfC14& search) { return upgradeSearch(*convertSearchfC14(search)); }
inline Owned<searchfC16> upgradeSearch(const searchfC13& search) { return upgradeSearch(*convertSearchfC13(search)); }
inline Owned<searchfC16> upgradeSearch(const searchfC12& search) { return upgradeSearch(*convertSearchfC12(search)); }

}  // namespace zyn
