// A recognition result in the word ids of a parser.
#pragma once

#include <optional>

#include "recog/decoder/word_graph.h"
#include "runtime/records/search.h"

namespace zyn {

// The times and scores of `graph` under the parser's labels and their texts, which the result owns.
// Nothing when the parser lacks one of the labels.
std::optional<wordGraph> wordGraphMapLabels(const WordIdMap& parser, const wordGraph& graph);

}  // namespace zyn
