// Turns a finished state graph into a compiled search.
#pragma once

#include <array>

#include "acoustic/names/names.h"
#include "search/graph/graph.h"
#include "search/graph/status.h"
#include "search/record/compiled_search.h"

namespace zyn {

struct CompileOptions {
    float frameMs = 0;
    float wordEndPenalty = 0;  // natural-log units, for every state that ends a word

    // Makes it a spotting search, and is added to its entry values.
    std::optional<int16_t> entryOffset = std::nullopt;

    uint16_t flags = kSearchAllSearches;  // the compiler adds those that it finds out itself
    float speakerMode = -1;
    std::span<const int16_t> stateValues = {};                   // one per state, or none
    std::optional<std::string_view> phoneSubset = std::nullopt;  // for markPhonemeSubset

    int32_t backTableSize = 0;
    std::array<int16_t, 3> confidenceStats = {};  // all of them or none
    float prior = 0;
};

// Null with the status set when the graph has no entry, does not fit the record, or contradicts the options.
Owned<searchfC16> compileSearch(const Graph& graph, NamesList models, const CompileOptions& options,
                                errorStatus& status);

}  // namespace zyn
