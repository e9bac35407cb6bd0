// The attribute statements that follow a grammar's definitions: "keyword: instance value;" and "widorder: ids;".
//
// An instance such as "$outer/$inner/word" picks words by the definitions that they came through, outermost first.
// Definitions may be left out, and so may the word. Where statements overlap, the one that reaches further in wins.
#pragma once

#include "search/grammar/grammar.h"

namespace zyn {

// Runs the statements on the root graph, whose words must still have their instance paths.
bool applyAttributeStatements(std::string_view text, Graph& root, const GrammarOptions& options, errorStatus& status);

}  // namespace zyn
