/*
 * Brings compiled searches and grammars into one comparable state graph, on which union and
 * difference work phrase by phrase. Adding and removing compile the grammar first, then merge it
 * with the given graph, and assign the result only once everything has succeeded. Equality is
 * built from two differences.
 */
#include "search/compile/phrase_sets.h"

#include "search/compile/decompiler.h"
#include "search/compile/pipeline.h"
#include "search/graph/editing.h"
#include "search/graph/merging.h"
#include "search/graph/optimize.h"
#include "search/graph/ordering.h"
#include "search/phones/phone_graph.h"

namespace zyn {
namespace {

// Sorting comes last because determinizing and minimizing make the nodes anew. The node limit
// bounds the growth that determinizing can cause.
std::optional<Graph> comparableForm(Graph graph, NodeIndex mostNodes = kUnlimitedNodes) {
    compactGraphStrings(graph);
    if (!determinizeAndMinimize(graph, mostNodes)) return std::nullopt;
    sortGraphNodes(graph, SortMode::kStates);
    return graph;
}

void finishMerge(Graph& graph) {
    orderGraphNodes(graph);
    clearNodeMarks(graph);
}

}  // namespace

std::optional<Graph> phrasesOfSearch(const searchfC16& search, const Names* names) {
    return comparableForm(searchToGraph(search, "graph", names));
}

std::optional<Graph> compileGrammarGraph(const EditContext& context, std::string_view grammar,
                                         const Vocabulary& vocabulary, errorStatus& status) {
    statusClear(status);
    HeapVector<Graph> phoneGraphs;
    // The phone graphs are collected in vocabulary order, and one bad pronunciation stops the
    // whole compilation.
    for (const VocabularyEntry& entry : vocabulary) {
        std::optional<Graph> graph = pronunToPhoneGraph(*entry.pronunciation, *entry.word, context.names, 0, status);
        if (!graph) return std::nullopt;
        phoneGraphs.push_back(std::move(*graph));
    }
    const std::optional<Graph> words = compileGrammar(grammar, {}, status);
    if (!words) return std::nullopt;

    const NodeIndex mostNodes = mostGrammarNodes(grammar.size());
    auto states = expandWordsToStates(*words, pointersTo(phoneGraphs), context.names, context.rules, status, mostNodes);
    if (!states) return std::nullopt;
    quantizeDurations(*states, context.frameMs);
    remapAliasLabels(*states, context.names);
    states = comparableForm(std::move(*states), kGrammarGraphGrowth * mostNodes);
    if (!states) grammarTooLarge(status);
    return states;
}

// Merges both graphs and keeps an ending only where a phrase of `a` alone ends; trimming then
// drops the paths left without one. With yes and no in `a`, and no and maybe in `b`, only yes
// keeps its ending.
std::optional<Graph> graphDifference(Graph a, Graph b) {
    std::optional<Graph> merged = mergeGraphs(std::move(a), std::move(b));
    if (!merged) return std::nullopt;
    for (Node& node : merged->nodes) {
        const bool endsOnlyInA = (node.flags & (kEndsInFirstGraph | kEndsInSecondGraph)) == kEndsInFirstGraph;
        if (!endsOnlyInA) arcListRemove(node.successors, kGraphEnd);
    }
    trimGraph(*merged);
    finishMerge(*merged);
    return merged;
}

bool addGrammarToGraph(Graph& graph, const EditContext& context, std::string_view grammar, const Vocabulary& vocabulary,
                       errorStatus& status) {
    std::optional<Graph> added = compileGrammarGraph(context, grammar, vocabulary, status);
    if (!added) return false;
    // An empty graph is the empty set, so the compiled grammar is itself the union.
    if (!graph.empty()) {
        added = mergeGraphs(graph, std::move(*added));
        if (!added) return grammarTooLarge(status);
        finishMerge(*added);
    }
    graph = std::move(*added);
    return true;
}

bool removeGrammarFromGraph(Graph& graph, const EditContext& context, std::string_view grammar,
                            const Vocabulary& vocabulary, errorStatus& status) {
    // Nothing can be taken from the empty set, so the grammar isn't compiled and the status isn't
    // touched.
    if (graph.empty()) return true;
    std::optional<Graph> removed = compileGrammarGraph(context, grammar, vocabulary, status);
    if (!removed) return false;
    std::optional<Graph> rest = graphDifference(graph, std::move(*removed));
    if (!rest) return grammarTooLarge(status);
    graph = std::move(*rest);
    return true;
}

// Two sets are equal when each lacks nothing that the other has; one empty difference would only
// show a subset.
bool searchesEqual(const searchfC16& a, const searchfC16& b) {
    const auto isPartOf = [](const Graph& part, const Graph& whole) {
        const std::optional<Graph> rest = graphDifference(part, whole);
        return rest && rest->empty();
    };
    const std::optional<Graph> first = phrasesOfSearch(a, nullptr);
    const std::optional<Graph> second = phrasesOfSearch(b, nullptr);
    return first && second && isPartOf(*first, *second) && isPartOf(*second, *first);
}

// Walks backwards with a list of pending nodes instead of recursion, so a long graph can't exhaust
// the stack. Nodes whose scratch is already set act as walls, and the caller can use them so.
void markPredecessorsOnce(Graph& graph, NodeIndex last) {
    graph[last].scratch = 1;
    for (HeapVector<NodeIndex> pending{last}; !pending.empty();) {
        const Node& node = graph[pending.back()];
        pending.pop_back();
        for (const NodeIndex predecessor : node.predecessors) {
            if (!isNode(predecessor) || graph[predecessor].scratch != 0) continue;
            // Marked before it is queued, so a node enters the list once and loops come to an end.
            graph[predecessor].scratch = 1;
            pending.push_back(predecessor);
        }
    }
}

}  // namespace zyn
