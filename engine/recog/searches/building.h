// What the calls that build searches share: reporting, pronouncing, and wrapping the result in a handle.
#pragma once

#include "recog/recognizer/recognizer.h"
#include "recog/searches/new_handle.h"
#include "runtime/objects/session.h"
#include "search/compile/compiler.h"
#include "search/compile/vocabulary.h"
#include "search/pronun/pronuns.h"

namespace zyn {

// Replaces the last error by the opening and the status's text, cut to fit.
Failure failWithStatus(zynSession_t* session, const errorStatus& status, const char* opening = "");

// The checks below leave a text that begins with the name of the public `call` when they answer false.

// That there is a recogniser whose model has names, and a pronunciation object.
bool checkBuilders(zynSession_t* session, const char* call, const zynRecog* recog, const pronuns_t* pronun);

// Pronounces the words that lack a pronunciation. Answers the first entry that is still incomplete, or null.
const VocabularyEntry* pronounceMissing(std::span<VocabularyEntry> vocabulary, pronuns_t& pronun,
                                        const char* suffix = nullptr);
bool checkPronounced(zynSession_t* session, const char* call, const VocabularyEntry* incomplete);

// That every entry has a word and a pronunciation that is not empty.
bool checkComplete(zynSession_t* session, const char* call, const Vocabulary& vocabulary);

// One word's phone graph for a recogniser of one model. `token` is the word as grammars spell it.
std::optional<Graph> compilePronunciation(zynSession_t* session, const char* call, const zynRecog& recog,
                                          const char* word, std::string_view token, const char* pronunciation);

// The object's rule instance, which the first call creates. Null when it has no rules, or with the status set.
phonRulesInstance* ruleInstanceOf(pronuns_t& pronun, errorStatus& status);

// The same, bound to these names; earlier searches may have left it bound to others. Null for a pronunciation model
// without rules, whose searches are built without them. Nothing, with the session's text, on failure.
std::optional<const phonRulesInstance*> boundRulesOf(zynSession_t* session, const char* call, pronuns_t& pronun,
                                                     const Names& names);

CompileOptions compileOptionsFor(const zynRecog& recog, bool phraseSpotting);

// A handle with the model's filler scores and a decoder over the search. Null when the decoder refuses the search.
zynSearch* makeSpottingHandle(zynSession_t* session, Owned<searchfC16> search, const zynRecog& recog);
zynSearch* makeNbestHandle(Owned<searchfC16> search, const zynRecog& recog, uint16_t nbest);

// Compiles a finished state graph into an N-best search.
zynSearch* compileNbestSearch(zynSession_t* session, const Graph& states, const zynRecog& recog, uint16_t nbest);

}  // namespace zyn
