// Builds word graphs out of smaller ones.
#pragma once

#include <optional>

#include "search/graph/allowance.h"

namespace zyn {

// Adds an empty token that leads from the start straight to the end.
void addBypassNode(Graph& graph);

using Subgraphs = HeapMap<NodeIndex, Graph>;

// Puts each subgraph in the place of its node, and sorts the arcs. An arc from the node to itself becomes arcs from the
// subgraph's exits to its entries. False, with no change, for a bad index, an empty subgraph or a result beyond
// kMaxWordGraphBytes.
[[nodiscard]] bool spliceSubgraphs(Graph& graph, const Subgraphs& subgraphs);

// A copy whose words are renamed to word[%tag][,instance]. A tag replaces everything from a word's first '%' on; the
// empty tag is written "%%". For a plain copy, copy the graph.
Graph copyGraph(const Graph& graph, std::optional<std::string_view> instance, std::optional<std::string_view> tag);

// Replaces the text of every word node by rename(text), and so drops the texts that are no longer used.
template <class Rename>
void renameWords(Graph& graph, Rename rename) {
    WordPool pool;
    for (Node& node : graph.nodes) {
        if (node.hasText()) node.label = pool.intern(rename(std::string_view(graph.pool.text(node.label))));
    }
    graph.pool = std::move(pool);
}

inline void dropUnusedTexts(Graph& graph) {
    renameWords(graph, [](std::string_view text) { return text; });
}

}  // namespace zyn
