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
// kMaxWordGraphBytes. The subgraphs are used up.
[[nodiscard]] bool spliceSubgraphs(Graph& graph, Subgraphs subgraphs);

// A copy whose words are renamed to word[%tag][,instance]. A tag replaces everything from a word's first '%' on; the
// empty tag is written "%%". For a plain copy, copy the graph.
Graph copyGraph(const Graph& graph, std::optional<std::string_view> instance, std::optional<std::string_view> tag);

// Carries the texts of one pool into another, each of them once however many nodes share it.
class TextCarrier {
public:
    explicit TextCarrier(const WordPool& from) : from_(from), labels_(from.size(), kNoLabel) {}

    // The label in `to` of rename(text) for the text of `label` in the first pool.
    template <class Rename>
    uint32_t carry(uint32_t label, WordPool& to, Rename rename) {
        if (labels_[label] == kNoLabel) labels_[label] = to.intern(rename(std::string_view(from_.text(label))));
        return labels_[label];
    }
    uint32_t carry(uint32_t label, WordPool& to) {
        return carry(label, to, [](std::string_view text) { return text; });
    }

private:
    const WordPool& from_;
    HeapVector<uint32_t> labels_;  // by label in the first pool; kNoLabel for one not carried yet
};

// Replaces the text of every word node by rename(text), and so drops the texts that are no longer used.
template <class Rename>
void renameWords(Graph& graph, Rename rename) {
    WordPool pool;
    TextCarrier carrier(graph.pool);
    for (Node& node : graph.nodes) {
        if (node.hasText()) node.label = carrier.carry(node.label, pool, rename);
    }
    graph.pool = std::move(pool);
}

inline void dropUnusedTexts(Graph& graph) {
    renameWords(graph, [](std::string_view text) { return text; });
}

}  // namespace zyn
