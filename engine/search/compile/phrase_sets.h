// State graphs as sets of phrases that can be united, subtracted and compared.
//
// Two paths are the same phrase when their states, durations and words are. So all graphs here are in one comparable
// form: real states only, durations in whole frames, no phone labels, deterministic and minimal. An empty graph is the
// empty set.
#pragma once

#include "search/compile/vocabulary.h"
#include "search/phonology/rule_instance.h"
#include "search/record/compiled_search.h"

namespace zyn {

// What a grammar is compiled for. The rules, if there are any, must be bound to the names.
struct EditContext {
    const Names& names;
    const phonRulesInstance* rules;
    float frameMs;
};

// The phrases of a compiled search. `names` is as for searchToGraph. Nothing when their graph would be too large.
std::optional<Graph> phrasesOfSearch(const searchfC16& search, const Names* names);

// The phrases of a grammar; every word of the vocabulary must be complete. Nothing on failure.
std::optional<Graph> compileGrammarGraph(const EditContext& context, std::string_view grammar,
                                         const Vocabulary& vocabulary, errorStatus& status);

// The phrases of `a` that `b` lacks. Nothing when their graph would be too large.
std::optional<Graph> graphDifference(Graph a, Graph b);

// These answer false, and leave the graph as it was, when the grammar does not compile or the result would be too
// large.
bool addGrammarToGraph(Graph& graph, const EditContext& context, std::string_view grammar, const Vocabulary& vocabulary,
                       errorStatus& status);
bool removeGrammarFromGraph(Graph& graph, const EditContext& context, std::string_view grammar,
                            const Vocabulary& vocabulary, errorStatus& status);

// False also for searches that are too large to compare.
bool searchesEqual(const searchfC16& a, const searchfC16& b);

// Sets the scratch of the node to 1, and so backwards as far as it is 0.
void markPredecessorsOnce(Graph& graph, NodeIndex last);

}  // namespace zyn
