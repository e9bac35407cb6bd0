// Turns a word graph into a phone graph.
#pragma once

#include <optional>

#include "search/graph/graph.h"
#include "search/graph/status.h"

namespace zyn {

struct ExpansionOptions {
    bool tagsAsLabels = true;        // report "word%tag" as "tag"
    bool labelOnFirstPhone = false;  // and then share suffixes rather than prefixes
};

// The name of the phone graph that a word of a grammar asks for: its text without a tag or an instance path.
inline std::string_view spokenNameOf(std::string_view word) { return word.substr(0, word.find_first_of("%,")); }

// Replaces each word by the first of the phone graphs (phone_graph.h) that has its name and model. The result has its
// phone nodes first, then one word node per label, and sorted arcs. Nothing, with the status set, when a word has no
// phone graph or one without phones, or when the result would be too large.
std::optional<Graph> expandWordsToPhones(const Graph& words, std::span<const Graph* const> phoneGraphs,
                                         errorStatus& status, ExpansionOptions options = {});

}  // namespace zyn
