/*
 * Lets a caller grow and shrink a graph of phrases through a pointer that the calls update, and
 * compares compiled searches. Adding and removing share one path that takes the edit as a
 * parameter, and a single phrase is first turned into a small grammar. A graph without phrases is
 * represented by a null pointer, on the way in as well as on the way out.
 */
#include "zyn/phrase_graphs.h"

#include "recog/decoder/search_check.h"
#include "recog/searches/building.h"
#include "runtime/base/formatted.h"
#include "search/compile/phrase_sets.h"
#include "search/graph/graph_handle.h"

namespace zyn {
namespace {

// Applies addGrammarToGraph or removeGrammarFromGraph to a caller's graph.
bool editGraph(zynSession_t* session, const char* call, const zynGraphContext* given, zynGraph** graph,
               decltype(addGrammarToGraph) edit, std::string_view grammar, const Vocabulary& vocabulary) {
    // `graph` itself must be given, while `*graph` may be null and then stands for no phrases yet.
    if (!graph || !given || !given->pronun || !given->names || !isSound(*given->names)) {
        return fail(session, call, " failed: invalid argument");
    }
    // The last checks before the graph is taken over. If they fail, `*graph` is unchanged.
    const std::optional<const phonRulesInstance*> rules = boundRulesOf(session, call, *given->pronun, *given->names);
    if (!rules || !checkComplete(session, call, vocabulary)) return false;
    const EditContext context{*given->names, *rules, given->frameMs};

    // Takes over the caller's graph, so from here `*graph` must be set again on each path before
    // returning.
    HeapPtr<zynGraph> phrases = *graph ? HeapPtr<zynGraph>(*graph) : makeHeap<zynGraph>(Graph());
    errorStatus status;
    // The result is looked at only after `*graph` has been set, so a failed edit also hands back a
    // valid pointer or null. If no phrases are left, the graph is freed on return.
    const bool edited = edit(*phrases, context, grammar, vocabulary, status);
    *graph = phrases->empty() ? nullptr : phrases.release();
    if (!edited) return failWithStatus(session, status, formatted("%s failed: ", call).c_str());
    return true;
}

bool editPhrase(zynSession_t* session, const char* call, const zynGraphContext* context, zynGraph** graph,
                decltype(addGrammarToGraph) edit, const char* phrase, const char* pronunciation) {
    // The phrase "yes" becomes the grammar "g=yes;", and a null phrase becomes "g=;". The
    // addresses of the two parameters serve as arrays of length one for the vocabulary.
    return editGraph(session, call, context, graph, edit, formatted("g=%s;", phrase ? phrase : ""),
                     vocabularyOf(&phrase, &pronunciation, 1));
}

}  // namespace
}  // namespace zyn

using namespace zyn;

zynGraph* compileGrammarWithContext(zynSession_t* session, const zynGraphContext* context, const char* grammar,
                                    uint16_t wordCount, const char* const* words, const char* const* pronunciations) {
    // Compiling is adding to a graph that is still empty.
    zynGraph* graph = nullptr;
    const bool compiled = editGraph(session, "compileGrammarWithContext", context, &graph, addGrammarToGraph,
                                    grammar ? grammar : "", vocabularyOf(words, pronunciations, wordCount));
    return compiled ? graphHookD(context, graph) : nullptr;
}

int addPhraseToGraph(zynSession_t* session, const zynGraphContext* context, zynGraph** graph, const char* phrase,
                     const char* pronunciation) {
    return editPhrase(session, "addPhraseToGraph", context, graph, addGrammarToGraph, phrase, pronunciation);
}

int removePhraseFromGraph(zynSession_t* session, const zynGraphContext* context, zynGraph** graph, const char* phrase,
                          const char* pronunciation) {
    return editPhrase(session, "removePhraseFromGraph", context, graph, removeGrammarFromGraph, phrase, pronunciation);
}

void destroyGraph(zynGraph* graph) { heapDelete(graph); }

int searchesEqual(const searchfC16* a, const searchfC16* b, const void*) {
    // Null or unsound searches count as unequal, even if both arguments are the same pointer.
    return a && b && isSoundSearch(*a) && isSoundSearch(*b) && zyn::searchesEqual(*a, *b);
}

void graphHookE() {}
