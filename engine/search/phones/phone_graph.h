// Compiles the pronunciation of one word.
#pragma once

#include <optional>

#include "runtime/records/names.h"
#include "search/graph/graph.h"
#include "search/graph/status.h"

namespace zyn {

// The pronunciation is an expression over the model's phones and phone maps, such as "t (ax | ow) m aa,40,200 t ow";
// a phone may carry its least and greatest duration. The graph bears the word's name and ends with its word node,
// which is the only successor of the word-final phones. Nothing, with the status set, on any failure.
std::optional<Graph> pronunToPhoneGraph(std::string_view pronunciation, std::string_view word, const Names& names,
                                        uint16_t modelIndex, errorStatus& status);

}  // namespace zyn
