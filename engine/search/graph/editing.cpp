#include "search/graph/editing.h"

#include <algorithm>
#include <numeric>

#include "search/graph/splicing.h"

namespace zyn {
namespace {

constexpr NodeIndex kDropped = kGraphEnd - 1;
constexpr NodeIndex kMostDroppedInPlace = 8;  // a part of the nodes; dropping more gives the kept ones a new array

// Whether the order names every node at its own place.
bool keepsEveryNode(std::span<const NodeIndex> order, NodeIndex nodeCount) {
    if (order.size() != nodeCount) return false;
    for (NodeIndex place = 0; place < nodeCount; ++place) {
        if (order[place] != place) return false;
    }
    return true;
}

// Puts node order[k] at place k and drops the nodes that the order leaves out, moving each kept node once. A sweep up
// the places takes every node from its own place or a later one, which in an ascending order is all of them; those
// that go to a later place are set aside first, before the sweep writes over them. In the order that ends the
// acoustic expansion they are the label nodes alone. The dropped nodes' room stays with the array.
void closeUpIntoOrder(HeapVector<Node>& nodes, std::span<const NodeIndex> order) {
    const auto goesLater = [&](NodeIndex place) { return order[place] < place; };
    HeapVector<Node> setAside;
    for (NodeIndex place = 0; place < order.size(); ++place) {
        if (goesLater(place)) setAside.push_back(std::move(nodes[order[place]]));
    }
    for (NodeIndex place = 0; place < order.size(); ++place) {
        if (order[place] > place) nodes[place] = std::move(nodes[order[place]]);
    }
    auto next = setAside.begin();
    for (NodeIndex place = 0; place < order.size(); ++place) {
        if (goesLater(place)) nodes[place] = std::move(*next++);
    }
    nodes.erase(nodes.begin() + static_cast<ptrdiff_t>(order.size()), nodes.end());
}

// Node order[k] becomes node k. A node that the order leaves out is dropped with all arcs to it.
void renumberNodes(Graph& graph, std::span<const NodeIndex> order) {
    // Many orders keep every node where it is, and moving millions of nodes to where they were costs much.
    if (keepsEveryNode(order, graph.nodeCount())) return;

    HeapVector<NodeIndex> newIndex(graph.nodeCount(), kDropped);
    for (NodeIndex place = 0; place < order.size(); ++place) newIndex[order[place]] = place;

    const bool dropsAny = order.size() < graph.nodeCount();
    const auto renumberArcs = [&](ArcList& list) {
        for (NodeIndex& entry : list) {
            if (isNode(entry)) entry = newIndex[entry];
        }
        if (dropsAny) erase(list, kDropped);
    };
    // Most orders only drop nodes or only move them, which is done within the array: a second one of millions of
    // nodes would cost as many page faults. Where many are dropped, a new array spares the memory they held. An
    // order that both drops and moves nodes ends the acoustic expansion, where the states fill the array to the room
    // made for them: a second array beside it would make the peak of memory, so that order is taken within it too.
    const bool dropsFew = order.size() >= graph.nodeCount() - graph.nodeCount() / kMostDroppedInPlace;
    const bool isSorted = std::is_sorted(order.begin(), order.end());
    if (!dropsAny) {
        moveIntoOrder(graph.nodes, order);
    } else if (isSorted && !dropsFew) {
        HeapVector<Node> nodes;
        nodes.reserve(order.size());
        for (const NodeIndex index : order) nodes.push_back(std::move(graph[index]));
        graph.nodes = std::move(nodes);
    } else {
        closeUpIntoOrder(graph.nodes, order);
    }
    for (Node& node : graph.nodes) {
        renumberArcs(node.successors);
        renumberArcs(node.predecessors);
    }
}

template <class Predicate>
void keepNodesIf(Graph& graph, Predicate keep) {
    HeapVector<NodeIndex> kept;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (keep(index)) kept.push_back(index);
    }
    if (kept.size() < graph.nodeCount()) renumberNodes(graph, kept);
}

// The nodes before the cut keep their places, so only the arcs to the others need to go: no node is renumbered.
void cutAtFirstNodeWith(Graph& graph, uint16_t flagMask) {
    NodeIndex cut = 0;
    while (cut < graph.nodeCount() && !(graph[cut].flags & flagMask)) ++cut;
    if (cut == graph.nodeCount()) return;
    const bool dropsFew = cut >= graph.nodeCount() - graph.nodeCount() / kMostDroppedInPlace;
    graph.nodes.erase(graph.nodes.begin() + cut, graph.nodes.end());
    if (!dropsFew) graph.nodes.shrink_to_fit();
    const auto isCutOff = [cut](NodeIndex entry) { return isNode(entry) && entry >= cut; };
    for (Node& node : graph.nodes) {
        erase_if(node.successors, isCutOff);
        erase_if(node.predecessors, isCutOff);
    }
}

void gatherLabelNodes(Graph& graph, uint16_t kind) {
    clearListsOfKind(graph, kind);
    gatherNodesOfKind(graph, kind);
}

// Where a node goes when the label nodes are moved behind the others: path nodes first, then word labels, then phone
// labels, and last any node that is taken as both kinds.
constexpr uint8_t kPathNodes = 0;
constexpr size_t kLabelGroups = 4;

uint8_t labelGroupOf(const Node& node, uint16_t labelMask) {
    const uint16_t kinds = node.flags & labelMask;
    return static_cast<uint8_t>(((kinds & kPhoneNode) != 0) * 2 + ((kinds & kWordNode) != 0));
}

// Orders the nodes by their groups, each group in the order's own order, in one counting pass. The path nodes that
// lead the order stay where they are, and many graphs have their label nodes last already.
void groupInOrder(std::span<NodeIndex> order, std::span<const uint8_t> groups) {
    const auto leading = std::ranges::find_if(groups, [](uint8_t group) { return group != kPathNodes; });
    const auto skipped = static_cast<size_t>(leading - groups.begin());
    order = order.subspan(skipped);
    groups = groups.subspan(skipped);
    if (std::ranges::is_sorted(groups)) return;

    std::array<size_t, kLabelGroups> groupStart{};
    for (const uint8_t group : groups) ++groupStart[group];
    std::exclusive_scan(groupStart.begin(), groupStart.end(), groupStart.begin(), size_t{0});
    HeapVector<NodeIndex> grouped(order.size());
    for (size_t place = 0; place < order.size(); ++place) grouped[groupStart[groups[place]]++] = order[place];
    std::ranges::copy(grouped, order.begin());
}

// Which nodes the `onward` lists lead to from the nodes that touch the boundary.
HeapVector<bool> reachedFrom(const Graph& graph, bool (Node::*touchesBoundary)() const, ArcList Node::*onward) {
    HeapVector<bool> reached(graph.nodeCount());
    HeapVector<NodeIndex> pending;
    const auto reach = [&](NodeIndex index) {
        if (!isNode(index) || reached[index]) return;
        reached[index] = true;
        pending.push_back(index);
    };
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if ((graph[index].*touchesBoundary)()) reach(index);
    }
    while (!pending.empty()) {
        const Node& node = graph[pending.back()];
        pending.pop_back();
        for (const NodeIndex neighbour : node.*onward) reach(neighbour);
    }
    return reached;
}

}  // namespace

void moveIntoOrder(HeapVector<Node>& nodes, std::span<const NodeIndex> order) {
    HeapVector<uint8_t> isPlaced(nodes.size());
    for (NodeIndex start = 0; start < nodes.size(); ++start) {
        if (isPlaced[start] || order[start] == start) continue;  // a node that stays needs no moving through a copy
        Node held = std::move(nodes[start]);
        NodeIndex place = start;
        for (NodeIndex from = order[place]; from != start; from = order[place]) {
            nodes[place] = std::move(nodes[from]);
            isPlaced[place] = true;
            place = from;
        }
        nodes[place] = std::move(held);
        isPlaced[place] = true;
    }
}

void permuteGraphNodes(Graph& graph, std::span<const NodeIndex> order) {
    if (std::is_sorted(order.begin(), order.end())) return;
    HeapVector<NodeIndex> whole(order.begin(), order.end());
    while (whole.size() < graph.nodeCount()) whole.push_back(static_cast<NodeIndex>(whole.size()));
    renumberNodes(graph, whole);
}

void gatherNodesOfKind(Graph& graph, uint16_t kindMask) {
    HeapVector<NodeIndex> order;
    order.reserve(graph.nodeCount());
    for (const bool ofKind : {false, true}) {
        for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
            if (((graph[index].flags & kindMask) != 0) == ofKind) order.push_back(index);
        }
    }
    permuteGraphNodes(graph, order);
}

void clearListsOfKind(Graph& graph, uint16_t kindMask) {
    for (Node& node : graph.nodes) {
        if (node.flags & kindMask) node.successors = node.predecessors = ArcList();
    }
}

void moveNameNodesLast(Graph& graph) { gatherLabelNodes(graph, kWordNode); }

uint16_t orderLabelNodesLast(const Graph& graph, HeapVector<NodeIndex>& order) {
    const uint16_t mask = labelNodeMask(graph);
    const auto isPathNode = [&](NodeIndex index) { return labelGroupOf(graph[index], mask) == kPathNodes; };
    const std::span<NodeIndex> rest(std::ranges::find_if_not(order, isPathNode), order.end());
    HeapVector<uint8_t> groups(rest.size());
    for (size_t place = 0; place < rest.size(); ++place) groups[place] = labelGroupOf(graph[rest[place]], mask);
    groupInOrder(rest, groups);
    return mask;
}

uint16_t separateLabelNodes(Graph& graph) {
    HeapVector<NodeIndex> order(graph.nodeCount());
    std::iota(order.begin(), order.end(), NodeIndex{0});
    const uint16_t mask = orderLabelNodesLast(graph, order);
    clearListsOfKind(graph, mask);
    permuteGraphNodes(graph, order);
    return mask;
}

uint16_t permuteCompactAndSeparate(Graph& graph, std::span<const NodeIndex> order) {
    const uint16_t mask = labelNodeMask(graph);
    HeapVector<NodeIndex> kept;
    HeapVector<uint8_t> groups;
    kept.reserve(graph.nodeCount());
    groups.reserve(graph.nodeCount());
    // A pass over millions of nodes costs more than the work done on each, so each is read once here.
    const auto keep = [&](NodeIndex index) {
        Node& node = graph[index];
        if (node.isFreeSlot()) return;
        const uint8_t group = labelGroupOf(node, mask);
        if (group != kPathNodes) node.successors = node.predecessors = ArcList();
        kept.push_back(index);
        groups.push_back(group);
    };
    std::ranges::for_each(order, keep);
    for (auto index = static_cast<NodeIndex>(order.size()); index < graph.nodeCount(); ++index) keep(index);
    groupInOrder(kept, groups);
    renumberNodes(graph, kept);
    return mask;
}

void freeNodeSlot(Graph& graph, NodeIndex index) {
    graph.detach(index);
    clearNodeSlot(graph, index);
}

void clearNodeSlot(Graph& graph, NodeIndex index) {
    graph[index] = Node{};
    graph[index].label = kNoLabel;
}

void compactGraph(Graph& graph) {
    keepNodesIf(graph, [&](NodeIndex index) { return !graph[index].isFreeSlot(); });
}

void deleteGraphNodes(Graph& graph, std::span<const NodeIndex> indices) {
    for (const NodeIndex index : indices) graph[index].label = kNoLabel;
    compactGraph(graph);
}

NodeIndex nodePool::takeFreeNode(NodeFields fields) {
    if (indices_.empty()) return graph_.addNode(fields);
    const NodeIndex index = indices_.back();
    indices_.pop_back();
    graph_[index] = Node{fields};
    return index;
}

void nodePool::release(NodeIndex index) {
    freeNodeSlot(graph_, index);
    indices_.push_back(index);
}

void deleteUnreachableNodes(Graph& graph) {
    const HeapVector<bool> reached = reachedFrom(graph, &Node::isEntry, &Node::successors);
    keepNodesIf(graph, [&](NodeIndex index) { return reached[index]; });
}

void deleteUnreachableAndMoveNamesLast(Graph& graph) {
    const HeapVector<bool> reached = reachedFrom(graph, &Node::isEntry, &Node::successors);
    clearListsOfKind(graph, kWordNode);
    HeapVector<NodeIndex> order;
    order.reserve(graph.nodeCount());
    for (const bool isWord : {false, true}) {
        for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
            if (reached[index] && graph[index].isWord() == isWord) order.push_back(index);
        }
    }
    renumberNodes(graph, order);
}

void trimGraph(Graph& graph) {
    const uint16_t labelMask = labelNodeMask(graph);
    const HeapVector<bool> reachesEnd = reachedFrom(graph, &Node::isExit, &Node::predecessors);
    keepNodesIf(graph, [&](NodeIndex index) { return reachesEnd[index] || (graph[index].flags & labelMask); });
    deleteUnreachableNodes(graph);
    dropUnusedTexts(graph);
}

void compactGraphStrings(Graph& graph) {
    cutAtFirstNodeWith(graph, kPhoneNode);
    dropUnusedTexts(graph);
    graph.name.clear();
}

void cutAtFirstFlaggedNode(Graph& graph) { cutAtFirstNodeWith(graph, UINT16_MAX); }

}  // namespace zyn
