// The stages from grammar text to a compiled search: word graph, phone graph, state graph, search.
//
// A stage that fails gives nothing and says why in the status. One that finds the status failed does nothing.
#pragma once

#include "acoustic/names/durations.h"
#include "search/compile/compiler.h"
#include "search/graph/allowance.h"
#include "search/phonology/rule_instance.h"

namespace zyn {

std::optional<Graph> parseGrammarGraph(std::string_view text, const GrammarOptions& options, bool determinize,
                                       errorStatus& status);

struct PhoneStageOptions {
    std::span<phonRulesInstance* const> rules = {};  // per model, null for none; each is bound to its model's names
    const phonologyList* phonology = nullptr;
    uint16_t spotTuning = 0;                // for setSpotParamsBySyllables
    NodeIndex mostNodes = kUnlimitedNodes;  // that the phone graph may hold, before the rules and after
};

std::optional<Graph> searchFromNets(const Graph& words, std::span<const Graph* const> phoneGraphs, NamesList models,
                                    const PhoneStageOptions& options, errorStatus& status);

struct StateStageOptions {
    std::span<const durmodel* const> durations = {};  // per model, null for none
    bool boundaryPauses = false;
    bool stateSkips = false;
};

std::optional<Graph> searchAddDurationModels(Graph graph, NamesList models, const StateStageOptions& options,
                                             errorStatus& status);

struct SearchStageOptions {
    CompileOptions compile = {};            // the flags for a joined graph and for confidence need not be given
    const Graph* attributeWords = nullptr;  // a word graph whose paramA, paramB and paramC the states are to take
    const widOrderList* widOrder = nullptr;
};

Owned<searchfC16> searchApplyWidOrder(Graph states, NamesList models, const SearchStageOptions& options,
                                      errorStatus& status);

// The short road from a word graph to a state graph, for one model whose rules, if any, are already bound. The phone
// graph may hold at most `mostNodes` nodes.
std::optional<Graph> expandWordsToStates(const Graph& words, std::span<const Graph* const> phoneGraphs,
                                         const Names& names, const phonRulesInstance* rules, errorStatus& status,
                                         NodeIndex mostNodes = kUnlimitedNodes);

}  // namespace zyn
