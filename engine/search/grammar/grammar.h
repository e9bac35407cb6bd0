// The grammar language: definitions, of which the last is the root, and then attribute statements.
//
//     room = kitchen | living room;
//     command = lights (on | off) [in the $room%where];
//     paramA: $room -400;
//
// expression.h describes the expressions and attributes.h the statements.
#pragma once

#include <optional>

#include "search/graph/graph.h"
#include "search/graph/status.h"

namespace zyn {

// The word ids of a "widorder" statement, in the order in which the search is to number them.
struct widOrderList {
    HeapVector<HeapString> ids;
};

// Bit 0 or 1 makes a rule active, bit 1 optional.
enum RuleMode : uint8_t { kRuleIgnored = 0, kRuleRewrites = 1, kRuleOptional = 3 };

struct PhonologySetting {
    HeapString ruleName;
    RuleMode mode;
};
using phonologyList = HeapVector<PhonologySetting>;

// Every output that is given is emptied first, and again on failure.
struct GrammarOptions {
    bool keepPaths = false;  // leave ",inner,outer" behind a word, naming the definitions it came through
    std::optional<widOrderList>* widOrder = nullptr;
    phonologyList* phonology = nullptr;
};

// The root's word graph, or nothing with the status set.
std::optional<Graph> compileGrammar(std::string_view text, const GrammarOptions& options, errorStatus& status);

// Cuts every word at its first ','.
void stripInstancePaths(Graph& graph);

}  // namespace zyn
