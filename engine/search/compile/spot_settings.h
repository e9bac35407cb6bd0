// Chooses the spotting settings of phrases by their number of syllables.
//
// A grammar asks for this with marker values in place of real ones: a paramA that is 5 more than a multiple of 20, and
// a paramB of -1, -2, ... that names a group of phrases. The phrases of a group get the same settings.
#pragma once

#include "acoustic/names/names.h"
#include "search/graph/graph.h"

namespace zyn {

inline constexpr int16_t kSpotMarkerParamA = 25;
inline constexpr int16_t kFirstGroupParamB = -1;

// Replaces paramA, paramB and paramC of all phones, but only if all of them carry markers. A tuning of 0 takes the
// default settings for a syllable count; any other weighs false spots against misses, among the table's
// variants for that count. As yet these are all alike.
void setSpotParamsBySyllables(Graph& graph, NamesList models, uint16_t tuning);

}  // namespace zyn
