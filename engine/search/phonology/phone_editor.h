// A phone graph while rules rewrite it, and the surgery that they need.
//
// In this working form a phone that ends a word has the word node as its first successor, a node's scratch holds the
// marks of the matches that it has been part of, and freed nodes stay in place for reuse.
#pragma once

#include <optional>

#include "search/graph/allowance.h"
#include "search/graph/editing.h"

namespace zyn {

class PhoneEditor {
public:
    // Brings the graph into the working form. The editor is of no use once the nodes are renumbered. It charges
    // its work to the allowance, but never refuses any.
    PhoneEditor(Graph& graph, Allowance& allowance);

    Graph& graph() const { return graph_; }
    Allowance& allowance() const { return allowance_; }
    Node& operator[](NodeIndex index) const { return graph_[index]; }

    // Holds at least the entry nodes, and perhaps former ones.
    const HeapSet<NodeIndex>& possibleEntries() const { return entries_; }

    bool endsWord(NodeIndex index) const;
    bool isPlain(NodeIndex index) const { return isNode(index) && !endsWord(index); }
    NodeIndex wordLabel(NodeIndex index) const { return graph_[index].successors.front(); }
    void prependWordLabel(NodeIndex index, NodeIndex word);

    // The successors without word nodes.
    ArcList following(NodeIndex index) const;

    NodeIndex phonAllocNode(const NodeFields& fields);
    void phonFreeNode(NodeIndex index) { pool_.release(index); }

    void addArcOnce(NodeIndex from, NodeIndex to);
    void linkAll(const ArcList& from, const ArcList& to);

    // Leaves the node only this one neighbour on that side, and moves the other paths to a copy, which gets the mark.
    // Answers the copy, or nothing when there are no other paths.
    std::optional<NodeIndex> keepOnlyPredecessor(NodeIndex index, NodeIndex kept, uint32_t mark);
    std::optional<NodeIndex> keepOnlySuccessor(NodeIndex index, NodeIndex kept, uint32_t mark);

    // Merges each node that was made since the last call into any neighbour that it is interchangeable with.
    void foldNewNodes();

private:
    using Side = ArcList Node::*;

    bool phonNodesEquivalent(NodeIndex a, NodeIndex b, Side side) const;
    NodeIndex findEquivalent(NodeIndex index, Side side) const;
    void mergeIntoNode(NodeIndex kept, NodeIndex dropped);
    void noteBoundaryArcs(NodeIndex index);

    Graph& graph_;
    Allowance& allowance_;
    nodePool pool_;
    HeapSet<NodeIndex> entries_;
    HeapSet<NodeIndex> exits_;
    HeapVector<NodeIndex> newNodes_;
};

}  // namespace zyn
