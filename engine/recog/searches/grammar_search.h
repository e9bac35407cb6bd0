// The back end of all calls that build a search from a grammar.
#pragma once

#include "recog/searches/building.h"
#include "search/grammar/grammar.h"
#include "search/graph/allowance.h"

namespace zyn {

struct GrammarSearchOptions {
    bool phraseSpotting = false;
    uint16_t nbest = 1;       // without phrase spotting
    uint16_t spotTuning = 0;  // for setSpotParamsBySyllables
    bool markObstruents = false;
};

// A grammar whose text has been parsed, with the phone graphs of its words.
struct ParsedGrammar {
    const Graph& words;
    const phonologyList& phonology;
    std::span<const Graph* const> phoneGraphs;
    NodeIndex mostNodes = kUnlimitedNodes;  // that the word and phone graphs may hold (mostGrammarNodes)
};

// Every model of the recogniser must have names. Without a pronunciation object no phonological rules apply.
zynSearch* compileGrammarSearch(zynSession_t* session, const ParsedGrammar& grammar, pronuns_t* pronun,
                                const zynRecog& recog, const GrammarSearchOptions& options);

// From grammar text and the caller's words, or those that the models bring.
zynSearch* searchCreateFromGrammarCore(zynSession_t* session, const zynRecog& recog, pronuns_t* pronun,
                                       std::string_view grammar, const WordList& given,
                                       const GrammarSearchOptions& options);

}  // namespace zyn
