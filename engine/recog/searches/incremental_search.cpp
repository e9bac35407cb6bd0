// Editing an N-best search without the grammars that it came from.
#include "recog/searches/building.h"
#include "search/compile/joined_grammar.h"
#include "search/compile/phrase_sets.h"
#include "search/graph/allowance.h"
#include "zyn/search_build.h"

namespace zyn {
namespace {

constexpr const char* kCall = "zynSearchCreateIncremental";

using Grammars = std::span<const char* const>;

// Runs before takePhrases, so a recogniser refused here leaves the caller's old search untouched.
bool checkEditable(zynSession_t* session, const zynRecog& recog) {
    if (recog.isHybrid()) {
        return fail(session, kCall, " failed: hybrid recogs not supported; Use zynSearchCreateFromGrammar instead");
    }
    if (recog.model.predefined.words || recog.model.predefined.pronunciations) {
        return fail(session, kCall,
                    " failed: task-specific acoustic model not supported; Use zynSearchCreateFromGrammar instead.");
    }
    return true;
}

// Destroys a handle that has an N-best decoder. Any other has no phrases to edit and stays the caller's.
std::optional<Graph> takePhrases(zynSession_t* session, zynSearch* handle, const Names& names) {
    // An empty graph is a valid result, from which editing starts with no phrases. Failure is the
    // empty optional, so the two must not be mixed up.
    if (!handle || !handle->nbestState) return Graph();
    // Ownership is taken before the phrases are read back, so the handle is destroyed on the
    // failure path below as well.
    const HeapPtr<zynSearch> consumed(handle);
    std::optional<Graph> phrases = phrasesOfSearch(*consumed->compiledSearch(), &names);
    if (!phrases) {
        errorStatus status;
        grammarTooLarge(status);
        failWithStatus(session, status);
    }
    return phrases;
}

bool editPhrases(zynSession_t* session, Graph& phrases, const EditContext& context, Grammars toRemove, Grammars toAdd,
                 const Vocabulary& vocabulary) {
    // With nothing to remove or add, the vocabulary is not even checked. The old phrases then go
    // on to be compiled again as they are, for instance with another nbest.
    if (toRemove.empty() && toAdd.empty()) return true;
    if (!checkComplete(session, kCall, vocabulary)) return false;

    errorStatus status;
    // Removal comes before addition, so a phrase named in both lists is put back rather than lost.
    // The texts of one list are joined into a single grammar, so each list is one edit.
    if (!toRemove.empty() &&
        !removeGrammarFromGraph(phrases, context, buildIncrementalGrammarText(toRemove), vocabulary, status)) {
        return fail(session, kCall, " failed: When removing grammar");
    }
    if (!toAdd.empty() &&
        !addGrammarToGraph(phrases, context, buildIncrementalGrammarText(toAdd), vocabulary, status)) {
        return failFormatted(session, "%s failed: When adding grammar; %s", kCall, status.message);
    }
    return true;
}

}  // namespace
}  // namespace zyn

using namespace zyn;

zynSearch* zynSearchCreateIncremental(zynSession_t* session, zynRecog* recog, zynSearch* oldSearch, pronuns_t* pronun,
                                      const char* const* grammarsToRemove, uint16_t removeCount,
                                      const char* const* grammarsToAdd, uint16_t addCount, const char* const* words,
                                      const char* const* pronunciations, uint16_t wordCount, uint16_t nbest) {
    // The refusals for arguments stand before takePhrases, which may destroy oldSearch. A new
    // check belongs up here if the caller is to keep the old search when it fails.
    if (!session || !checkBuilders(session, kCall, recog, pronun) || !checkEditable(session, *recog) ||
        !checkNbest(session, kCall, nbest)) {
        return nullptr;
    }
    Vocabulary vocabulary = vocabularyOf(words, pronunciations, wordCount);
    // Missing pronunciations are computed only when the caller passes no array at all. With an
    // array, its gaps stay, and checkComplete in editPhrases judges them.
    if (!pronunciations && !checkPronounced(session, kCall, pronounceMissing(vocabulary, *pronun))) return nullptr;
    // The empty optional means failure. A null pointer inside it is not treated as one and is
    // passed on in the context.
    const std::optional<const phonRulesInstance*> rules = boundRulesOf(session, kCall, *pronun, *recog->model.names);
    if (!rules) return nullptr;
    const EditContext context{*recog->model.names, *rules, recog->frontEnd.framePeriodMs};

    // From here an old search with an N-best decoder is spent, even if the edit or the compilation
    // fails and null is returned.
    std::optional<Graph> phrases = takePhrases(session, oldSearch, context.names);
    if (!phrases) return nullptr;
    const bool edited = editPhrases(session, *phrases, context, spanOf(grammarsToRemove, removeCount),
                                    spanOf(grammarsToAdd, addCount), vocabulary);
    // When the edit takes out the last phrase, nothing is left to compile and the result is null,
    // although the edit itself succeeded.
    return edited && !phrases->empty() ? compileNbestSearch(session, *phrases, *recog, nbest) : nullptr;
}
