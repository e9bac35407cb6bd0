/*
 * Adds arcs past the middle states of a graph, from the nodes before such a state to the states
 * behind it. The middle states are gathered first, in one set per model that a node's modelIndex
 * selects. One pass over the minimised graph then adds the arcs, and the graph is minimised again
 * because they can make it ambiguous.
 */
#include "search/states/state_skips.h"

#include "search/graph/optimize.h"
#include "search/graph/ordering.h"

namespace zyn {
namespace {

// The states that some phone has neither first nor last.
HeapSet<uint32_t> middleStatesOf(const Names& names) {
    HeapSet<uint32_t> middles;
    const size_t perPosition = size_t{names.phoneCount} * names.phoneCount;
    for (const Triphone& phone : names.phoneSpan()) {
        if (phone.positionCount == 0) {
            if (phone.leftCount > 0 && phone.rightCount > 0) middles.insert(phone.centreState);
        } else if (phone.positionCount > 2) {
            const auto table = phone.contextSpan();
            const HeapSet<uint32_t> firsts(table.data(), table.data() + perPosition);
            // The entries of one position lie together. With 4 phones and 48 entries, perPosition
            // is 16 and entries 16 to 31 are read.
            for (const uint16_t state : table.subspan(perPosition, table.size() - 2 * perPosition)) {
                if (!firsts.contains(state)) middles.insert(state);
            }
        }
    }
    return middles;
}

void bypass(Graph& graph, NodeIndex state) {
    const Node skipped = graph[state];
    for (const NodeIndex predecessor : skipped.predecessors) {
        for (const NodeIndex successor : skipped.successors) {
            if (graph.isState(successor)) graph.addArc(predecessor, successor);
        }
    }
}

}  // namespace

bool addStateSkips(Graph& graph, NamesList models) {
    HeapVector<HeapSet<uint32_t>> middles;
    for (const Names* names : models) middles.push_back(middleStatesOf(*names));

    if (!determinizeAndMinimize(graph)) return false;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        const Node& node = graph[index];
        const bool isMiddle = node.isState() && middles[node.modelIndex].contains(node.label);
        // Later nodes see the arcs added here, so neighbouring middle states can be skipped
        // together: in A, M, N, B, bypassing M links A to N, and bypassing N then links A to B.
        if (isMiddle && !node.isEntry() && !node.isExit()) bypass(graph, index);
    }
    if (!determinizeAndMinimize(graph)) return false;
    sortGraphNodes(graph, SortMode::kStates);
    return true;
}

}  // namespace zyn
