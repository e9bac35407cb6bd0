// Searches from pronunciations that the caller has compiled beforehand.
#include "recog/recognizer/refusals.h"
#include "recog/searches/grammar_search.h"
#include "search/graph/sharing.h"
#include "zyn/search_build.h"

using namespace zyn;

// Owns its name and phone graph. Building a search only borrows it, so the same graph can serve
// several grammars until the caller destroys it.
struct zynPronunGraph {
    HeapString name;
    Graph phones;
};

zynPronunGraph* zynPronunToGraph(zynSession_t* session, zynRecog* recog, pronuns_t* pronun, const char* name,
                                 const char* word, const char* pronunciation) {
    constexpr const char* kCall = "zynPronunToGraph";
    if (!session || !checkBuilders(session, kCall, recog, pronun)) return nullptr;
    if (!word) return fail(session, kCall, " failed: No word specified.");
    if (!pronunciation) return fail(session, kCall, " failed: No pronunciation for word: ", quoted(word));

    std::optional<Graph> phones = compilePronunciation(session, kCall, *recog, word, /*token=*/word, pronunciation);
    // Only the success of the binding counts here. The rules are not kept, and the graph is stored
    // without them.
    if (!phones || !boundRulesOf(session, kCall, *pronun, *recog->model.names)) return nullptr;
    // A null name is stored as an empty one, so that zynPronunGraphGetName has a string to return
    // for each graph.
    return makeHeap<zynPronunGraph>(zynPronunGraph{name ? name : "", std::move(*phones)}).release();
}

// The text belongs to the graph and is valid until the graph is destroyed.
const char* zynPronunGraphGetName(zynSession_t*, const zynPronunGraph* graph) {
    return graph ? graph->name.c_str() : nullptr;
}

void zynPronunGraphDestroy(zynPronunGraph* graph) { heapDelete(graph); }

// Three of the texts misspell the call's name. Callers may match on them.
zynSearch* zynSearchCreateGrammarFromGraphs(zynSession_t* session, zynRecog* recog, pronuns_t* pronun,
                                            const char* grammar, zynPronunGraph* const* graphs, uint16_t graphCount,
                                            uint16_t nbest) {
    if (!session) return nullptr;
    if (!recog) return fail(session, "zynSearchCreateGrammarFromGraphs failed: ", kNoRecognizer);
    // Required here, although compileGrammarSearch can do without one and then applies no
    // phonological rules.
    if (!pronun) return fail(session, "zynSearchCreateGrammarFromGraphs failed: pronun object not found");
    if (recog->isHybrid()) return fail(session, "zynSearchCreateGrammarGraphs failed: hybrid recog not supported");
    if (!recog->model.names) {
        return fail(session, "zynSearchCreaterammarFromGraphs failed: Acoustic model names undefined");
    }

    errorStatus status;
    // compileGrammar fills this list through the pointer in its options. ParsedGrammar then holds
    // it by reference, so it must live until the search has been built.
    phonologyList phonology;
    const std::string_view text = grammar ? grammar : "";
    std::optional<Graph> words = compileGrammar(text, {.phonology = &phonology}, status);
    if (!words) return failWithStatus(session, status, "zynSearchCreateGrammarGraphs failed: When compiling grammar. ");
    // Has to happen now, because compileGrammarSearch receives the word graph as const.
    mergeEquivalentPhoneNodes(*words, kSharePrefixes);

    HeapVector<const Graph*> phoneGraphs;
    for (const zynPronunGraph* graph : spanOf(graphs, graphCount)) {
        // Null entries are skipped rather than refused. If the grammar needs such a word, that
        // does not come to light at this point.
        if (graph) phoneGraphs.push_back(&graph->phones);
    }
    // The limit on nodes is derived from the length of the grammar text, in place of the default
    // that sets none.
    return compileGrammarSearch(session, {*words, phonology, phoneGraphs, mostGrammarNodes(text.size())}, pronun,
                                *recog, {.nbest = nbest});
}
