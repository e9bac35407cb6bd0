// A compiled search counts its labels, entries, exits, state records and score slots in 16 bits.
#pragma once

#include "search/graph/status.h"

namespace zyn {

inline constexpr uint32_t kMaxSearchCount = 65535;

// Reports that a search has too much of something. Returns false, so a failing stage can return the call.
inline bool refuseOversizedSearch(errorStatus& status) {
    return statusSet(&status, kStatusSizeOverflow, "%u", kMaxSearchCount);
}

}  // namespace zyn
