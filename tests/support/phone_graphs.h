// The road from grammar text to a phone graph, for tests.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "search/grammar/grammar.h"
#include "search/phones/phone_graph.h"
#include "search/phones/word_expansion.h"
#include "support/graphs.h"

namespace zyn::test {

using Lexicon = std::map<std::string, std::string>;  // the pronunciation of each word

// The grammar and the pronunciations must be sound.
inline std::optional<Graph> expandGrammar(const std::string& grammar, const Lexicon& lexicon, const Names& names,
                                          errorStatus& status, ExpansionOptions options = {}) {
    std::vector<Graph> graphs;
    for (const auto& [word, pronunciation] : lexicon) {
        graphs.push_back(pronunToPhoneGraph(pronunciation, word, names, 0, status).value());
    }
    std::vector<const Graph*> pointers;
    for (const Graph& graph : graphs) pointers.push_back(&graph);
    return expandWordsToPhones(compileGrammar(grammar, {}, status).value(), pointers, status, options);
}

inline Graph phoneGraphOf(const std::string& grammar, const Lexicon& lexicon, const Names& names,
                          ExpansionOptions options = {}) {
    errorStatus status;
    Graph graph = expandGrammar(grammar, lexicon, names, status, options).value();
    expectSoundArcs(graph);
    return graph;
}

}  // namespace zyn::test
