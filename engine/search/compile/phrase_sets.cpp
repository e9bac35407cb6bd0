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

void makeComparable(Graph& graph) {
    compactGraphStrings(graph);
    determinizeGraph(graph);
    minimizeGraph(graph);
    sortGraphNodes(graph, SortMode::kStates);
}

void finishMerge(Graph& graph) {
    orderGraphNodes(graph);
    clearNodeMarks(graph);
}

}  // namespace

Graph phrasesOfSearch(const searchfC16& search, const Names* names) {
    Graph graph = searchToGraph(search, "graph", names);
    makeComparable(graph);
    return graph;
}

std::optional<Graph> compileGrammarGraph(const EditContext& context, std::string_view grammar,
                                         const Vocabulary& vocabulary, errorStatus& status) {
    statusClear(status);
    HeapVector<Graph> phoneGraphs;
    for (const VocabularyEntry& entry : vocabulary) {
        std::optional<Graph> graph = pronunToPhoneGraph(*entry.pronunciation, *entry.word, context.names, 0, status);
        if (!graph) return std::nullopt;
        phoneGraphs.push_back(std::move(*graph));
    }
    const std::optional<Graph> words = compileGrammar(grammar, {}, status);
    if (!words || !context.rules) return std::nullopt;

    auto states = expandWordsToStates(*words, pointersTo(phoneGraphs), context.names, *context.rules, status);
    if (!states) return std::nullopt;
    quantizeDurations(*states, context.frameMs);
    remapAliasLabels(*states, context.names);
    makeComparable(*states);
    return states;
}

Graph graphDifference(Graph a, Graph b) {
    Graph merged = mergeGraphs(std::move(a), std::move(b));
    for (Node& node : merged.nodes) {
        const bool endsOnlyInA = (node.flags & (kEndsInFirstGraph | kEndsInSecondGraph)) == kEndsInFirstGraph;
        if (!endsOnlyInA) arcListRemove(node.successors, kGraphEnd);
    }
    trimGraph(merged);
    finishMerge(merged);
    return merged;
}

bool addGrammarToGraph(Graph& graph, const EditContext& context, std::string_view grammar, const Vocabulary& vocabulary,
                       errorStatus& status) {
    std::optional<Graph> added = compileGrammarGraph(context, grammar, vocabulary, status);
    if (!added) return false;
    if (graph.empty()) {
        graph = std::move(*added);
    } else {
        graph = mergeGraphs(std::move(graph), std::move(*added));
        finishMerge(graph);
    }
    return true;
}

bool removeGrammarFromGraph(Graph& graph, const EditContext& context, std::string_view grammar,
                            const Vocabulary& vocabulary, errorStatus& status) {
    if (graph.empty()) return true;
    std::optional<Graph> removed = compileGrammarGraph(context, grammar, vocabulary, status);
    if (removed) graph = graphDifference(std::move(graph), std::move(*removed));
    return removed.has_value();
}

bool searchesEqual(const searchfC16& a, const searchfC16& b) {
    const Graph first = phrasesOfSearch(a, nullptr);
    const Graph second = phrasesOfSearch(b, nullptr);
    return graphDifference(first, second).empty() && graphDifference(second, first).empty();
}

void markPredecessorsOnce(Graph& graph, NodeIndex last) {
    graph[last].scratch = 1;
    for (HeapVector<NodeIndex> pending{last}; !pending.empty();) {
        const Node& node = graph[pending.back()];
        pending.pop_back();
        for (const NodeIndex predecessor : node.predecessors) {
            if (!isNode(predecessor) || graph[predecessor].scratch != 0) continue;
            graph[predecessor].scratch = 1;
            pending.push_back(predecessor);
        }
    }
}

}  // namespace zyn
