#include "search/graph/optimize.h"

#include <array>
#include <numeric>
#include <optional>

#include "search/graph/allowance.h"
#include "search/graph/editing.h"
#include "search/graph/ordering.h"
#include "search/graph/partition.h"
#include "search/graph/state_table.h"

namespace zyn {
namespace {

// Lets the label nodes take part like any other, as exits.
void linkLabelNodes(Graph& graph, uint16_t labelMask) {
    for (Node& node : graph.nodes) {
        if (!(node.flags & labelMask)) continue;
        node.predecessors.clear();
        node.successors = {kGraphEnd};
    }
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        for (const NodeIndex successor : graph[index].successors) {
            if (isNode(successor) && (graph[successor].flags & labelMask)) {
                graph[successor].predecessors.push_back(index);
            }
        }
    }
}

// The nodes divided by their tokens.
Partition groupByToken(const Graph& graph, uint16_t labelMask) {
    stateTable table(stateTable::kByToken);
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        table.addStateByToken(nodeToken(graph, index, labelMask), index);
    }
    Partition partition(graph.nodeCount());
    for (const determinizeState& state : table.states()) partition.addBlock(state.memberSet);
    return partition;
}

NodeFields mergedFields(const Graph& graph, const intSet& members) {
    NodeFields fields = graph[members.front()];
    fields.flags &= kNodeKindMask;
    fields.scratch = 0;
    for (const NodeIndex member : std::span(members).subspan(1)) {
        for (size_t i = 0; i < fields.weights.size(); ++i) fields.weights[i] += graph[member].weights[i];
    }
    return fields;
}

// The states in the order of their member sets, which are all different. Sets are placed by their first member,
// and only the few that share one are compared whole: comparing alone would read two sets far apart in memory at
// every step of a sort over millions of them.
HeapVector<NodeIndex> orderOfMemberSets(const stateVector& states, NodeIndex nodeCount) {
    HeapVector<uint32_t> firstWithFront(nodeCount + 1);
    for (const determinizeState& state : states) ++firstWithFront[state.memberSet.front() + 1];
    std::partial_sum(firstWithFront.begin(), firstWithFront.end(), firstWithFront.begin());

    HeapVector<NodeIndex> order(states.size());
    HeapVector<uint32_t> nextWithFront(firstWithFront.begin(), firstWithFront.end() - 1);
    for (NodeIndex id = 0; id < states.size(); ++id) order[nextWithFront[states[id].memberSet.front()]++] = id;

    const auto bySet = [&](NodeIndex a, NodeIndex b) { return states[a].memberSet < states[b].memberSet; };
    for (NodeIndex front = 0; front < nodeCount; ++front) {
        if (firstWithFront[front + 1] - firstWithFront[front] < 2) continue;
        std::sort(order.begin() + firstWithFront[front], order.begin() + firstWithFront[front + 1], bySet);
    }
    return order;
}

// Puts the node that the order names at each place, in place: a second array of millions of nodes would raise the
// peak of memory.
void moveIntoOrder(HeapVector<Node>& nodes, std::span<const NodeIndex> order) {
    HeapVector<uint8_t> isPlaced(nodes.size());
    for (NodeIndex start = 0; start < nodes.size(); ++start) {
        if (isPlaced[start]) continue;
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

// Gives the nodes, placed in the order of their states, the arcs of those states, with sorted lists.
void linkInOrder(HeapVector<Node>& nodes, stateVector& states, std::span<const NodeIndex> order) {
    HeapVector<NodeIndex> placeOf(order.size());
    for (NodeIndex place = 0; place < order.size(); ++place) placeOf[order[place]] = place;

    HeapVector<uint32_t> predecessorCounts(nodes.size());
    for (NodeIndex place = 0; place < nodes.size(); ++place) {
        ArcList& successors = nodes[place].successors = std::move(states[order[place]].stateArcs);
        for (NodeIndex& successor : successors) {
            if (!isNode(successor)) continue;
            successor = placeOf[successor];
            ++predecessorCounts[successor];
        }
        arcListSort(successors);
    }
    for (NodeIndex place = 0; place < nodes.size(); ++place) {
        const bool followsStart = states[order[place]].followsStart;
        nodes[place].predecessors.reserve(predecessorCounts[place] + followsStart);
        if (followsStart) nodes[place].predecessors.push_back(kGraphStart);
    }
    // Walking the nodes in order lists each one's predecessors ascending.
    for (NodeIndex index = 0; index < nodes.size(); ++index) {
        for (const NodeIndex successor : nodes[index].successors) {
            if (isNode(successor)) nodes[successor].predecessors.push_back(index);
        }
    }
}

// Replaces the nodes of the graph by one per state of the source, which may be the graph itself. Keeping their order
// keeps the words, and so the word ids, in the grammar's. The nodes are put in their places before they get their
// arcs, sorted: renumbering and sorting millions of nodes afterwards would cost more. The source's nodes go last, so
// that the new lists take fresh memory in the order of the nodes rather than the scattered blocks of the old ones,
// which every later pass would read more slowly; the member sets go first, as they are as many.
void rebuildFromStates(Graph& graph, const Graph& source, stateVector states) {
    Graph merged;
    merged.nodes.resize(states.size());
    for (NodeIndex id = 0; id < states.size(); ++id) {
        static_cast<NodeFields&>(merged[id]) = mergedFields(source, states[id].memberSet);
    }
    HeapVector<NodeIndex> order = orderOfMemberSets(states, source.nodeCount());
    const uint16_t labelMask = orderLabelNodesLast(merged, order);
    for (determinizeState& state : states) state.memberSet = intSet();

    moveIntoOrder(merged.nodes, order);
    linkInOrder(merged.nodes, states, order);
    for (Node& node : merged.nodes) {
        if (node.flags & labelMask) node.successors = node.predecessors = ArcList();
    }
    graph.nodes = std::move(merged.nodes);
}

// Sorts values below the bound in a few passes of a byte each, so that a long list costs no more per value than a
// short one.
void sortValuesBelow(HeapVector<uint32_t>& values, uint32_t bound, HeapVector<uint32_t>& spare) {
    constexpr size_t kFewValues = 64;  // below this, comparing costs less than counting
    constexpr uint32_t kDigitBits = 8;
    constexpr uint32_t kDigitMask = (1u << kDigitBits) - 1;
    if (values.size() < kFewValues) {
        std::sort(values.begin(), values.end());
        return;
    }
    spare.resize(values.size());
    for (uint32_t shift = 0; shift < 32 && (bound - 1) >> shift != 0; shift += kDigitBits) {
        std::array<uint32_t, kDigitMask + 1> firstOfDigit{};
        for (const uint32_t value : values) ++firstOfDigit[(value >> shift) & kDigitMask];
        std::exclusive_scan(firstOfDigit.begin(), firstOfDigit.end(), firstOfDigit.begin(), uint32_t{0});
        for (const uint32_t value : values) spare[firstOfDigit[(value >> shift) & kDigitMask]++] = value;
        values.swap(spare);
    }
}

// Numbers the nodes by their token's block first and their index second: the order in which the members of one state
// and the states that one set of targets leads to are listed.
class TokenOrder {
public:
    explicit TokenOrder(const Partition& tokens) : tokens_(tokens) {
        const NodeIndex nodeCount = static_cast<NodeIndex>(rankOf_.size());
        HeapVector<uint32_t> firstOfBlock(tokens.blockCount() + 1);
        for (NodeIndex node = 0; node < nodeCount; ++node) ++firstOfBlock[tokens.blockOf(node) + 1];
        std::partial_sum(firstOfBlock.begin(), firstOfBlock.end(), firstOfBlock.begin());
        for (NodeIndex node = 0; node < nodeCount; ++node) {
            const uint32_t rank = firstOfBlock[tokens.blockOf(node)]++;
            rankOf_[node] = rank;
            nodeAt_[rank] = node;
        }
    }

    uint32_t rankOf(NodeIndex node) const { return rankOf_[node]; }
    NodeIndex nodeAt(uint32_t rank) const { return nodeAt_[rank]; }
    uint32_t blockAt(uint32_t rank) const { return tokens_.blockOf(nodeAt_[rank]); }
    uint32_t size() const { return static_cast<uint32_t>(nodeAt_.size()); }

private:
    const Partition& tokens_;
    HeapVector<uint32_t> rankOf_ = HeapVector<uint32_t>(tokens_.nodeCount());
    HeapVector<NodeIndex> nodeAt_ = HeapVector<NodeIndex>(tokens_.nodeCount());
};

// The successors of every node by rank, side by side in the order of the ranks: the subset construction reads them for
// every member of every state, and lists spread over the heap would cost a cache miss each. Label nodes lead to the
// end, which makes them take part like any other.
class TargetRanks {
public:
    TargetRanks(const Graph& graph, uint16_t labelMask, const TokenOrder& order)
        : firstTarget_(order.size() + 1), scanCost_(order.size()), reachesEnd_(order.size()) {
        for (uint32_t rank = 0; rank < order.size(); ++rank) {
            const Node& node = graph[order.nodeAt(rank)];
            firstTarget_[rank] = static_cast<uint32_t>(targets_.size());
            if (node.flags & labelMask) {
                reachesEnd_[rank] = true;
                scanCost_[rank] = 1;
                continue;
            }
            scanCost_[rank] = static_cast<uint32_t>(node.successors.size());
            for (const NodeIndex successor : node.successors) {
                if (isNode(successor)) {
                    targets_.push_back(order.rankOf(successor));
                } else {
                    reachesEnd_[rank] = true;
                }
            }
        }
        firstTarget_.back() = static_cast<uint32_t>(targets_.size());
    }

    std::span<const uint32_t> of(uint32_t rank) const {
        return std::span(targets_).subspan(firstTarget_[rank], firstTarget_[rank + 1] - firstTarget_[rank]);
    }
    uint32_t scanCost(uint32_t rank) const { return scanCost_[rank]; }  // what looking at the node spends
    bool reachesEnd(uint32_t rank) const { return reachesEnd_[rank]; }

private:
    HeapVector<uint32_t> firstTarget_;
    HeapVector<uint32_t> targets_;
    HeapVector<uint32_t> scanCost_;
    HeapVector<uint8_t> reachesEnd_;
};

// Finds the sets of nodes that some sequence of tokens leads to.
class SubsetConstruction {
public:
    SubsetConstruction(const Graph& graph, uint16_t labelMask)
        : graph_(graph),
          tokens_(groupByToken(graph, labelMask)),
          order_(tokens_),
          targets_(graph, labelMask, order_),
          seenInRound_(graph.nodeCount()),
          allowance_(graphBytes(graph)) {}

    std::optional<stateVector> run() {
        stateVector& states = table_.states();
        beginRound();
        for (const NodeIndex entry : entryNodes(graph_)) addTarget(order_.rankOf(entry));
        for (const uint32_t id : statesOfTargets()) states[id].followsStart = true;

        for (uint32_t id = 0; id < states.size(); ++id) {
            const bool isFinal = collectSuccessors(states[id].memberSet);
            ArcList arcs = statesOfTargets();
            if (isFinal) arcs.push_back(kGraphEnd);
            allowance_.spend(kArcBytes * arcs.size());
            if (allowance_.isExceeded()) return std::nullopt;
            states[id].stateArcs = std::move(arcs);
        }
        return std::move(states);
    }

private:
    // Each distinct target is listed once a round, by its rank.
    void beginRound() {
        targetRanks_.clear();
        if (++round_ == 0) {  // after four billion rounds the marks could be mistaken for this round's
            std::fill(seenInRound_.begin(), seenInRound_.end(), 0);
            round_ = 1;
        }
    }

    void addTarget(uint32_t rank) {
        if (std::exchange(seenInRound_[rank], round_) != round_) targetRanks_.push_back(rank);
    }

    // True when the end is among them.
    bool collectSuccessors(const intSet& members) {
        beginRound();
        bool reachesEnd = false;
        size_t scanned = 0;
        for (const NodeIndex member : members) {
            const uint32_t rank = order_.rankOf(member);
            reachesEnd |= targets_.reachesEnd(rank);
            scanned += targets_.scanCost(rank);
            for (const uint32_t target : targets_.of(rank)) addTarget(target);
        }
        allowance_.spend(scanned);
        return reachesEnd;
    }

    // One state for each token among this round's targets, in the order of the tokens' blocks.
    ArcList statesOfTargets() {
        sortValuesBelow(targetRanks_, order_.size(), spareRanks_);
        ArcList ids;
        for (auto first = targetRanks_.begin(); first != targetRanks_.end();) {
            const uint32_t block = order_.blockAt(*first);
            members_.clear();
            auto last = first;
            for (; last != targetRanks_.end() && order_.blockAt(*last) == block; ++last) {
                members_.push_back(order_.nodeAt(*last));
            }
            const size_t knownCount = table_.states().size();
            ids.push_back(table_.addState(members_));
            if (ids.back() == knownCount) allowance_.spend(kNodeBytes + sizeof(NodeIndex) * members_.size());
            first = last;
        }
        return ids;
    }

    const Graph& graph_;
    const Partition tokens_;
    const TokenOrder order_;
    const TargetRanks targets_;
    HeapVector<uint32_t> seenInRound_;  // the last round in which each node was a target, by rank
    uint32_t round_ = 0;
    HeapVector<uint32_t> targetRanks_;
    HeapVector<uint32_t> spareRanks_;
    Allowance allowance_;
    stateTable table_{stateTable::kByNodeSet};
    intSet members_;
};

// The blocks that the node's successors lie in, and the end.
ArcList successorClasses(const Node& node, const Partition& partition) {
    ArcList classes = node.successors;
    for (NodeIndex& entry : classes) {
        if (isNode(entry)) entry = partition.blockOf(entry);
    }
    arcListSort(classes);
    return classes;
}

bool isDeterministic(const Graph& graph, const Partition& partition) {
    return std::all_of(graph.nodes.begin(), graph.nodes.end(), [&](const Node& node) {
        return node.successors.size() < 2 || successorClasses(node, partition).size() == node.successors.size();
    });
}

// Splits blocks until all members of each lead to the same blocks.
void refine(Partition& partition, const Graph& graph) {
    // Where a node has at most one successor per block, the larger half of a split tells nothing that the whole and
    // the smaller half do not.
    const bool smallerHalfSuffices = isDeterministic(graph, partition);

    HeapVector<uint32_t> work(partition.blockCount());
    std::iota(work.begin(), work.end(), 0);
    HeapVector<NodeIndex> members;
    while (!work.empty()) {
        const std::span<const NodeIndex> block = partition.members(work.back());
        members.assign(block.begin(), block.end());
        work.pop_back();
        for (const NodeIndex member : members) {
            for (const NodeIndex predecessor : graph[member].predecessors) {
                if (isNode(predecessor)) partition.pick(predecessor);
            }
        }
        partition.splitOffPicked([&](uint32_t larger, uint32_t smaller) {
            if (!smallerHalfSuffices) work.push_back(larger);
            work.push_back(smaller);
        });
    }
}

stateVector statesOfBlocks(const Graph& graph, const Partition& partition) {
    stateVector states(partition.blockCount());
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        determinizeState& state = states[partition.blockOf(index)];
        if (state.memberSet.empty()) state.stateArcs = successorClasses(graph[index], partition);
        state.memberSet.push_back(index);
        state.followsStart |= graph[index].isEntry();
    }
    return states;
}

// Leaves the target untouched when it fails.
bool determinizeInto(Graph& target, const Graph& source) {
    std::optional<stateVector> states = SubsetConstruction(source, labelNodeMask(source)).run();
    if (states) rebuildFromStates(target, source, std::move(*states));
    return states.has_value();
}

}  // namespace

bool determinizeGraph(Graph& graph) { return determinizeInto(graph, graph); }

void minimizeGraph(Graph& graph) {
    const uint16_t labelMask = labelNodeMask(graph);
    linkLabelNodes(graph, labelMask);

    Partition partition = groupByToken(graph, labelMask);
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (graph[index].isExit()) partition.pick(index);
    }
    partition.splitOffPicked([](uint32_t, uint32_t) {});
    refine(partition, graph);
    rebuildFromStates(graph, graph, statesOfBlocks(graph, partition));
}

bool determinizeAndMinimize(Graph& graph) {
    if (!determinizeGraph(graph)) return false;
    minimizeGraph(graph);
    return true;
}

void optimizeGraph(Graph& graph) {
    // Built beside the graph rather than in a copy of it, which would copy every list only to let it go.
    Graph optimized{.nodes = {}, .pool = graph.pool, .name = graph.name};
    if (!determinizeInto(optimized, graph)) return;
    minimizeGraph(optimized);
    if (optimized.nodeCount() > graph.nodeCount()) return;
    sortGraphNodes(optimized, labelNodeMask(graph) & kPhoneNode ? SortMode::kStates : SortMode::kPhones);
    graph = std::move(optimized);
}

}  // namespace zyn
