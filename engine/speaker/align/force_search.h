// A search that spots one word with one pronunciation, and so forces an alignment of it.
#pragma once

#include "recog/decoder/fast_search.h"

namespace zyn {

inline constexpr uint16_t kAlignmentLevels = kLevelPhones | kLevelStateEntries | kLevelStates;

struct ForceRecipe {
    const Names* names;  // checked by the caller
    float framePeriodMs;
    float shortPenalty;
    float longPenalty;
    int32_t garbage;
    int32_t durationWeight;
    bool stateSkips;
};

// Both log why they answer null.
Owned<searchfC16> compileForceSearch(const char* word, const char* pronunciation, const ForceRecipe& recipe);
HeapPtr<FastSearch> makeForceDecoder(const searchfC16& search, const ForceRecipe& recipe);

}  // namespace zyn
