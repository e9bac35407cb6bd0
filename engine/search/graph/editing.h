// Renumbering, deleting and trimming nodes. All of it keeps the order of the nodes that it is not asked to move.
#pragma once

#include "search/graph/graph.h"

namespace zyn {

// Node order[k] becomes node k. The order names each of the first order.size() nodes once; the others stay.
void permuteGraphNodes(Graph& graph, std::span<const NodeIndex> order);

// Puts node order[k] at place k, arcs and all, within the array and without renumbering the arcs. The order names
// every node once.
void moveIntoOrder(HeapVector<Node>& nodes, std::span<const NodeIndex> order);

// Moves the nodes that have one of these kind flags behind all others.
void gatherNodesOfKind(Graph& graph, uint16_t kindMask);

// Empties the lists of the nodes that have one of these kind flags.
void clearListsOfKind(Graph& graph, uint16_t kindMask);

// Moves the word nodes behind all others, as label nodes.
void moveNameNodesLast(Graph& graph);

// Orders a graph as path nodes, word labels, phone labels, and empties the label nodes' lists. Returns labelNodeMask.
uint16_t separateLabelNodes(Graph& graph);

// Orders the nodes of an order as separateLabelNodes would, without moving any. Returns labelNodeMask.
uint16_t orderLabelNodesLast(const Graph& graph, HeapVector<NodeIndex>& order);

// permuteGraphNodes, compactGraph and separateLabelNodes in turn, in one renumbering, which on a large graph costs a
// third as much.
uint16_t permuteCompactAndSeparate(Graph& graph, std::span<const NodeIndex> order);

// Deleting takes two steps, so that indices hold during a long edit and the graph is renumbered once.
// freeNodeSlot detaches a node and leaves a free slot; compactGraph removes the slots and any label arcs to them.
void freeNodeSlot(Graph& graph, NodeIndex index);
// Leaves a free slot, for a caller that has taken the node's arcs out of its neighbours' lists as it needs.
void clearNodeSlot(Graph& graph, NodeIndex index);
void compactGraph(Graph& graph);

// Both steps at once.
void deleteGraphNodes(Graph& graph, std::span<const NodeIndex> indices);

// For editors that free many nodes and make many others: it hands the freed slots out again, the latest first. It must
// not outlast a compactGraph.
class nodePool {
public:
    explicit nodePool(Graph& graph) : graph_(graph) {}

    NodeIndex takeFreeNode(NodeFields fields);
    void release(NodeIndex index);

private:
    Graph& graph_;
    HeapVector<NodeIndex> indices_;
};

// Deletes the nodes that no path from the start reaches.
void deleteUnreachableNodes(Graph& graph);

// deleteUnreachableNodes and moveNameNodesLast in turn, in one renumbering.
void deleteUnreachableAndMoveNamesLast(Graph& graph);

// Deletes the nodes that lie on no path from the start to the end, with the labels and texts that only they used.
void trimGraph(Graph& graph);

// Cuts the graph off at its first phone node, which rids a state graph of its phone labels, and drops the graph's name
// and all unused texts.
void compactGraphStrings(Graph& graph);

// Cuts the graph off at the first node that has any flag, which leaves a finished state graph only its states.
void cutAtFirstFlaggedNode(Graph& graph);

}  // namespace zyn
