#include "search/graph/optimize.h"

#include <numeric>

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
        : graph_(graph), tokens_(groupByToken(graph, labelMask)) {}

    stateVector run() {
        stateVector& states = table_.states();
        ArcList targets = entryNodes(graph_);
        for (const uint32_t id : statesFor(targets)) states[id].followsStart = true;

        for (uint32_t id = 0; id < states.size(); ++id) {
            targets.clear();
            for (const NodeIndex member : states[id].memberSet) {
                targets.insert(targets.end(), graph_[member].successors.begin(), graph_[member].successors.end());
            }
            const bool isFinal = std::erase(targets, kGraphEnd) > 0;
            ArcList arcs = statesFor(targets);
            if (isFinal) arcs.push_back(kGraphEnd);
            states[id].stateArcs = std::move(arcs);
        }
        return std::move(states);
    }

private:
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
            ids.push_back(table_.addState(members_));
            first = last;
        }
        return ids;
    }

    const Graph& graph_;
    const Partition tokens_;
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

void determinizeGraph(Graph& graph) {
    const uint16_t labelMask = labelNodeMask(graph);
    linkLabelNodes(graph, labelMask);
    rebuildFromStates(graph, SubsetConstruction(graph, labelMask).run());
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

void optimizeGraph(Graph& graph) {
    Graph optimized = graph;
    determinizeGraph(optimized);
    minimizeGraph(optimized);
    if (optimized.nodeCount() > graph.nodeCount()) return;
    sortGraphNodes(optimized, labelNodeMask(graph) & kPhoneNode ? SortMode::kStates : SortMode::kPhones);
    graph = std::move(optimized);
}

}  // namespace zyn
