// Runs the phonological rules over a phone graph.
#pragma once

#include "search/graph/allowance.h"
#include "search/phonology/rule_instance.h"

namespace zyn {

// Applies the active rules of a bound instance, in their order, to the phones of one model. The graph comes out with
// its word nodes last and its arcs sorted; after a failure it is of no use. A rule that exceeds the graph's Allowance
// fails with kStatusSizeOverflow, as does determinising the graph between rules where it makes more than
// kGrammarGraphGrowth times `mostNodes` nodes.
void applyPhonRules(Graph& graph, const phonRulesInstance* instance, uint16_t modelIndex, errorStatus& status,
                    NodeIndex mostNodes = kUnlimitedNodes);

}  // namespace zyn
