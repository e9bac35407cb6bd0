// Expressions, of which both grammar definitions and pronunciations are made.
//
//     a b      one after the other       (a)  a group         <a>  one or more times
//     a | b    either                    [a]  optional        {a}  any number of times
//
// A bracket opens a group only at the start of a token, and a token is a group only if the matching bracket ends it.
// Any other token is a word, as written, escapes included.
#pragma once

#include <optional>

#include "search/graph/graph.h"
#include "search/graph/status.h"

namespace zyn {

// '<' and '{' occur in phone names, so in a pronunciation they do not hold blanks or alternatives together.
enum class ExpressionMode { kPronunciation, kGrammar };

inline constexpr int kMaxBracketDepth = 100;

// A word graph with sorted arcs, which may still hold empty tokens. Nothing, with the status set, on failure.
std::optional<Graph> parseExpression(std::string_view text, std::string_view name, ExpressionMode mode,
                                     errorStatus& status);

// Bridges the empty tokens of a graph with sorted arcs away. It fails if the graph accepts the empty phrase.
bool removeEmptyNodes(Graph& graph, errorStatus& status);

}  // namespace zyn
