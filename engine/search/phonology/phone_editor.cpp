/*
 * Splits, links and merges the nodes of a phone graph so that one path can be rewritten without
 * changing the others. The constructor puts word arcs first and clears the marks; the keepOnly
 * methods move other paths to copies, and foldNewNodes later merges copies that turned out to be
 * needless. Nodes made by phonAllocNode wait in a list until that call. Two sets of boundary
 * nodes, which only grow, serve the search for twins where no phone neighbour leads to them.
 */
#include "search/phonology/phone_editor.h"

namespace zyn {

PhoneEditor::PhoneEditor(Graph& graph, Allowance& allowance) : graph_(graph), allowance_(allowance), pool_(graph) {
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        ArcList& successors = graph[index].successors;
        const auto word = std::find_if(successors.begin(), successors.end(),
                                       [&graph](NodeIndex successor) { return graph.isWord(successor); });
        if (word != successors.end()) std::iter_swap(successors.begin(), word);
        graph[index].scratch = 0;
        noteBoundaryArcs(index);
    }
}

void PhoneEditor::noteBoundaryArcs(NodeIndex index) {
    if (graph_[index].isEntry()) entries_.insert(index);
    if (graph_[index].isExit()) exits_.insert(index);
}

bool PhoneEditor::endsWord(NodeIndex index) const {
    return isNode(index) && !graph_[index].successors.empty() && graph_.isWord(wordLabel(index));
}

// The swap does not keep the order of the other successors: word 9 put before {4, 7} gives {9, 7,
// 4}. Only the phone's own list changes here; the word node gets no arc back.
void PhoneEditor::prependWordLabel(NodeIndex index, NodeIndex word) {
    ArcList& successors = graph_[index].successors;
    successors.push_back(word);
    std::swap(successors.front(), successors.back());
}

ArcList PhoneEditor::following(NodeIndex index) const {
    ArcList successors;
    for (const NodeIndex successor : graph_[index].successors) {
        if (!graph_.isWord(successor)) successors.push_back(successor);
    }
    return successors;
}

NodeIndex PhoneEditor::phonAllocNode(const NodeFields& fields) {
    allowance_.spend(kNodeBytes);
    return newNodes_.emplace_back(pool_.takeFreeNode(fields));
}

void PhoneEditor::addArcOnce(NodeIndex from, NodeIndex to) {
    allowance_.spend(kArcBytes);
    if (isNode(from)) allowance_.spendOnScan(graph_[from].successors.size());
    if (isNode(to)) allowance_.spendOnScan(graph_[to].predecessors.size());
    graph_.addArc(from, to);
    if (from == kGraphStart && isNode(to)) entries_.insert(to);
    if (to == kGraphEnd && isNode(from)) exits_.insert(from);
}

void PhoneEditor::linkAll(const ArcList& from, const ArcList& to) {
    for (const NodeIndex source : from) {
        for (const NodeIndex target : to) addArcOnce(source, target);
    }
}

// With predecessors {2, 3, 4} and 3 kept, the node stays behind 3 alone and the copy takes 2 and
// 4; both lead to the same successors. The kept node must be a predecessor already, since no arc
// is added for it.
std::optional<NodeIndex> PhoneEditor::keepOnlyPredecessor(NodeIndex index, NodeIndex kept, uint32_t mark) {
    if (graph_[index].predecessors.size() < 2) return std::nullopt;
    const NodeIndex copy = phonAllocNode(graph_[index]);
    graph_[copy].scratch |= mark;
    for (const NodeIndex predecessor : std::exchange(graph_[index].predecessors, {kept})) {
        if (predecessor == kept) continue;
        graph_[copy].predecessors.push_back(predecessor);
        if (isNode(predecessor)) arcListReplace(graph_[predecessor].successors, index, copy);
    }
    if (endsWord(index)) prependWordLabel(copy, wordLabel(index));
    linkAll({copy}, following(index));
    noteBoundaryArcs(copy);
    return copy;
}

std::optional<NodeIndex> PhoneEditor::keepOnlySuccessor(NodeIndex index, NodeIndex kept, uint32_t mark) {
    // The word node counts as a successor, so a phone that ends a word is split only from three
    // on: {word, 7} stays whole, {word, 7, 8} does not.
    if (graph_[index].successors.size() < (endsWord(index) ? 3 : 2)) return std::nullopt;
    const NodeIndex copy = phonAllocNode(graph_[index]);
    graph_[copy].scratch |= mark;
    for (const NodeIndex successor : std::exchange(graph_[index].successors, {kept})) {
        if (successor == kept) continue;
        graph_[copy].successors.push_back(successor);
        if (isNode(successor)) arcListReplace(graph_[successor].predecessors, index, copy);
    }
    // The word arc went to the copy with the others, so the node needs its label back.
    if (endsWord(copy)) prependWordLabel(index, wordLabel(copy));
    linkAll(graph_[index].predecessors, {copy});
    noteBoundaryArcs(copy);
    return copy;
}

bool PhoneEditor::phonNodesEquivalent(NodeIndex a, NodeIndex b, Side side) const {
    if (a == b || !graph_.isPhone(b)) return false;
    const Node& x = graph_[a];
    const Node& y = graph_[b];
    const auto comparedFields = [](const Node& node) {
        return std::tuple(node.label, node.modelIndex, node.minDuration, node.maxDuration, node.paramB, node.paramA,
                          node.paramC);
    };
    return comparedFields(x) == comparedFields(y) && endsWord(a) == endsWord(b) &&
           (!endsWord(a) || wordLabel(a) == wordLabel(b)) &&
           std::is_permutation((x.*side).begin(), (x.*side).end(), (y.*side).begin(), (y.*side).end());
}

// An equivalent node shares all neighbours on that side, so it is enough to look around one of them.
NodeIndex PhoneEditor::findEquivalent(NodeIndex index, Side side) const {
    const auto firstEquivalentIn = [&](const auto& candidates) {
        allowance_.spend(candidates.size());
        for (const NodeIndex candidate : candidates) {
            if (phonNodesEquivalent(index, candidate, side)) return candidate;
        }
        // Stands for no twin: foldNewNodes tests the answer with isNode, which a boundary fails.
        return kGraphEnd;
    };
    const bool byPredecessors = side == &Node::predecessors;
    for (const NodeIndex neighbour : graph_[index].*side) {
        if (!graph_.isPhone(neighbour)) continue;
        return firstEquivalentIn(byPredecessors ? graph_[neighbour].successors : graph_[neighbour].predecessors);
    }
    return firstEquivalentIn(byPredecessors ? entries_ : exits_);
}

void PhoneEditor::mergeIntoNode(NodeIndex kept, NodeIndex dropped) {
    graph_.moveArcs(dropped, kept);
    // The marks must survive the merge, because applyRule looks again only at nodes whose scratch
    // is not zero.
    graph_[kept].scratch |= graph_[dropped].scratch;
    noteBoundaryArcs(kept);
    phonFreeNode(dropped);
}

void PhoneEditor::foldNewNodes() {
    // Answers whether the node can leave the list: it was freed, or it has just been merged. A
    // merge can make its neighbours alike, hence the repeated passes. If new nodes 10 and 11 run
    // beside 4 and 5, merging 10 into 4 leaves 11 and 5 with the same predecessor, and 11 may then
    // go into 5.
    const auto fold = [this](NodeIndex index) {
        if (graph_[index].isFreeSlot()) return true;
        for (const Side side : {&Node::predecessors, &Node::successors}) {
            const NodeIndex twin = findEquivalent(index, side);
            if (!isNode(twin)) continue;
            mergeIntoNode(twin, index);
            return true;
        }
        return false;
    };
    while (std::erase_if(newNodes_, fold) > 0) continue;
    newNodes_.clear();
}

}  // namespace zyn
