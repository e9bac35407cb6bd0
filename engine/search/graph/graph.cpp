/*
 * Stores word texts under integer labels, and adds, removes and redirects arcs so that the lists
 * at both ends agree. The functions after the members of Graph work on a whole graph: they sort
 * its lists, find its entries, and tell or count its kinds of node.
 */
#include "search/graph/graph.h"

namespace zyn {

uint32_t WordPool::intern(std::string_view text) {
    // Most texts are known already, and a long one would take a heap block only to be looked up.
    if (const auto known = labels_.find(text); known != labels_.end()) return known->second;
    // The label is the pool's size before the append, closing nulls included: "ab" put in first
    // gets 0, and "c" after it gets 3.
    const uint32_t label = size();
    bytes_.append(labels_.emplace(HeapString(text), label).first->first).push_back('\0');
    return label;
}

NodeIndex Graph::wordSuccessor(NodeIndex index) const {
    for (const NodeIndex successor : nodes[index].successors) {
        if (isWord(successor)) return successor;
    }
    return kGraphEnd;
}

// The fields come by value, so a node of this same graph can be passed even though push_back may
// move the array.
NodeIndex Graph::addNode(NodeFields fields) {
    nodes.push_back({fields});
    return nodeCount() - 1;
}

NodeIndex Graph::addWordNode(std::string_view text) {
    NodeFields fields;
    fields.label = pool.intern(text);
    fields.flags = kWordNode;
    return addNode(fields);
}

void Graph::addArc(NodeIndex from, NodeIndex to) {
    // A boundary has no lists, so an arc from kGraphStart to node 4 is recorded only among the
    // predecessors of 4, which makes 4 an entry.
    if (isNode(from)) arcListAppend(nodes[from].successors, to);
    if (isNode(to)) arcListAppend(nodes[to].predecessors, from);
}

void Graph::addSortedArc(NodeIndex from, NodeIndex to) {
    if (isNode(from)) arcListInsertSorted(nodes[from].successors, to);
    if (isNode(to)) arcListInsertSorted(nodes[to].predecessors, from);
}

void Graph::removeArc(NodeIndex from, NodeIndex to) {
    if (isNode(from)) arcListRemove(nodes[from].successors, to);
    if (isNode(to)) arcListRemove(nodes[to].predecessors, from);
}

// The node's own lists are emptied first, so only the neighbours' lists are left to search.
void Graph::detach(NodeIndex index) {
    for (const NodeIndex successor : std::exchange(nodes[index].successors, {})) {
        if (isNode(successor)) arcListRemove(nodes[successor].predecessors, index);
    }
    for (const NodeIndex predecessor : std::exchange(nodes[index].predecessors, {})) {
        if (isNode(predecessor)) arcListRemove(nodes[predecessor].successors, index);
    }
}

// An arc between the two nodes becomes a self-arc of `kept`: with 3 dropped for 5, the arc 5 to 3
// turns into 5 to 5. `dropped` stays in the array without arcs and is not yet a free slot, so
// compactGraph would keep it.
void Graph::moveArcs(NodeIndex dropped, NodeIndex kept) {
    // A self-arc of `dropped` turns into an arc from `kept` here, and is moved on with the predecessors.
    for (const NodeIndex successor : std::exchange(nodes[dropped].successors, {})) {
        arcListAppend(nodes[kept].successors, successor);
        if (isNode(successor)) arcListReplace(nodes[successor].predecessors, dropped, kept);
    }
    for (const NodeIndex predecessor : std::exchange(nodes[dropped].predecessors, {})) {
        arcListAppend(nodes[kept].predecessors, predecessor);
        if (isNode(predecessor)) arcListReplace(nodes[predecessor].successors, dropped, kept);
    }
}

ArcList entryNodes(const Graph& graph) {
    ArcList entries;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (graph[index].isEntry()) entries.push_back(index);
    }
    return entries;
}

void sortGraphArcs(Graph& graph) {
    for (Node& node : graph.nodes) {
        arcListSort(node.successors);
        arcListSort(node.predecessors);
    }
}

uint16_t labelNodeMask(const Graph& graph) {
    uint16_t mask = 0;
    for (const Node& node : graph.nodes) {
        // One state settles the answer, but a phone does not, as a state may still follow. Freed
        // slots have no kind flag either; isState tells them apart by their label, or they would
        // make a phone graph look like a state graph.
        if (node.isState()) return kNodeKindMask;
        if (node.isPhone()) mask = kWordNode;
    }
    return mask;
}

uint32_t countStateNodes(const Graph& graph) {
    return static_cast<uint32_t>(
        std::count_if(graph.nodes.begin(), graph.nodes.end(), [](const Node& node) { return node.isState(); }));
}

void clearNodeMarks(Graph& graph) {
    // Flags 0x418 become 0x8. This clears kEmptyToken too, after which hasText holds for word
    // nodes only.
    for (Node& node : graph.nodes) node.flags &= kNodeKindMask;
}

}  // namespace zyn
