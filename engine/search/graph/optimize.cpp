#include "search/graph/optimize.h"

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

// Replaces the nodes by one per state. Keeping their order keeps the words, and so the word ids, in the grammar's.
void rebuildFromStates(Graph& graph, stateVector states) {
    HeapVector<Node> nodes(states.size());
    for (NodeIndex id = 0; id < states.size(); ++id) {
        static_cast<NodeFields&>(nodes[id]) = mergedFields(graph, states[id].memberSet);
        if (states[id].followsStart) nodes[id].predecessors.push_back(kGraphStart);
        nodes[id].successors = std::move(states[id].stateArcs);
        for (const NodeIndex successor : nodes[id].successors) {
            if (isNode(successor)) nodes[successor].predecessors.push_back(id);
        }
    }
    graph.nodes = std::move(nodes);

    HeapVector<NodeIndex> order(states.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](NodeIndex a, NodeIndex b) { return states[a].memberSet < states[b].memberSet; });
    permuteGraphNodes(graph, order);
    separateLabelNodes(graph);
    sortGraphArcs(graph);
}

// Finds the sets of nodes that some sequence of tokens leads to.
class SubsetConstruction {
public:
    SubsetConstruction(const Graph& graph, uint16_t labelMask)
        : graph_(graph),
          labelMask_(labelMask),
          tokens_(groupByToken(graph, labelMask)),
          allowance_(graphBytes(graph)) {}

    std::optional<stateVector> run() {
        stateVector& states = table_.states();
        ArcList targets = entryNodes(graph_);
        for (const uint32_t id : statesFor(targets)) states[id].followsStart = true;

        for (uint32_t id = 0; id < states.size(); ++id) {
            collectSuccessors(states[id].memberSet, targets);
            const bool isFinal = std::erase(targets, kGraphEnd) > 0;
            ArcList arcs = statesFor(targets);
            if (isFinal) arcs.push_back(kGraphEnd);
            allowance_.spend(kArcBytes * arcs.size());
            if (allowance_.isExceeded()) return std::nullopt;
            states[id].stateArcs = std::move(arcs);
        }
        return std::move(states);
    }

private:
    // Label nodes lead to the end, which makes them take part like any other.
    void collectSuccessors(const intSet& members, ArcList& targets) {
        targets.clear();
        for (const NodeIndex member : members) {
            const Node& node = graph_[member];
            if (node.flags & labelMask_) {
                targets.push_back(kGraphEnd);
            } else {
                targets.insert(targets.end(), node.successors.begin(), node.successors.end());
            }
        }
        allowance_.spend(targets.size());
    }

    // One state for each token among the targets.
    ArcList statesFor(ArcList& targets) {
        std::sort(targets.begin(), targets.end(), [this](NodeIndex a, NodeIndex b) {
            return std::pair(tokens_.blockOf(a), a) < std::pair(tokens_.blockOf(b), b);
        });
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

        ArcList ids;
        for (auto first = targets.begin(); first != targets.end();) {
            const auto last = std::find_if(first, targets.end(), [&](NodeIndex target) {
                return tokens_.blockOf(target) != tokens_.blockOf(*first);
            });
            members_.assign(first, last);
            const size_t knownCount = table_.states().size();
            ids.push_back(table_.addState(members_));
            if (ids.back() == knownCount) allowance_.spend(kNodeBytes + sizeof(NodeIndex) * members_.size());
            first = last;
        }
        return ids;
    }

    const Graph& graph_;
    const uint16_t labelMask_;
    const Partition tokens_;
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

}  // namespace

bool determinizeGraph(Graph& graph) {
    std::optional<stateVector> states = SubsetConstruction(graph, labelNodeMask(graph)).run();
    if (states) rebuildFromStates(graph, std::move(*states));
    return states.has_value();
}

void minimizeGraph(Graph& graph) {
    const uint16_t labelMask = labelNodeMask(graph);
    linkLabelNodes(graph, labelMask);

    Partition partition = groupByToken(graph, labelMask);
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (graph[index].isExit()) partition.pick(index);
    }
    partition.splitOffPicked([](uint32_t, uint32_t) {});
    refine(partition, graph);
    rebuildFromStates(graph, statesOfBlocks(graph, partition));
}

bool determinizeAndMinimize(Graph& graph) {
    if (!determinizeGraph(graph)) return false;
    minimizeGraph(graph);
    return true;
}

void optimizeGraph(Graph& graph) {
    Graph optimized = graph;
    if (!determinizeAndMinimize(optimized) || optimized.nodeCount() > graph.nodeCount()) return;
    sortGraphNodes(optimized, labelNodeMask(graph) & kPhoneNode ? SortMode::kStates : SortMode::kPhones);
    graph = std::move(optimized);
}

}  // namespace zyn
