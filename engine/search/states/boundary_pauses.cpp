#include "search/states/boundary_pauses.h"

#include "search/graph/editing.h"

namespace zyn {
namespace {

// The fillers end a model's phones and follow its tied states, as garbage, any and nota. The pause is the second.

uint32_t pausePhoneOf(NamesList models) {
    uint32_t phone = 1;
    for (const Names* names : models) phone += uint32_t{names->phoneCount} - names->extraCount;
    return phone;
}

uint32_t pauseStateOf(NamesList models) {
    uint32_t state = 1;
    for (const Names* names : models) state += static_cast<uint32_t>(names->firstExtraState());
    return state;
}

// The node's neighbours get the boundaries in its place. It stays as a free slot.
void deleteGraphNode(Graph& graph, NodeIndex index) {
    for (const NodeIndex predecessor : graph[index].predecessors) {
        if (isNode(predecessor)) graph.addArc(predecessor, kGraphEnd);
    }
    for (const NodeIndex successor : graph[index].successors) {
        if (graph.isState(successor)) graph.addArc(kGraphStart, successor);
    }
    freeNodeSlot(graph, index);
}

}  // namespace

void addBoundaryPauses(Graph& phones, NamesList models) {
    NodeFields pause;
    pause.label = pausePhoneOf(models);
    pause.flags = kPhoneNode;
    pause.maxDuration = 1;  // a phone without any attribute would be refused
    const NodeIndex leading = phones.addNode(pause);
    const NodeIndex trailing = phones.addNode(pause);

    for (NodeIndex index = 0; index < leading; ++index) {
        if (phones[index].isEntry()) {
            phones.removeArc(kGraphStart, index);
            phones.addArc(leading, index);
        }
        if (phones[index].isExit()) {
            phones.removeArc(index, kGraphEnd);
            phones.addArc(index, trailing);
        }
    }
    phones.addArc(kGraphStart, leading);
    phones.addArc(trailing, kGraphEnd);
    moveNameNodesLast(phones);
}

void removeBoundaryPauses(Graph& states, NamesList models) {
    const uint32_t pausePhone = pausePhoneOf(models);
    const uint32_t pauseState = pauseStateOf(models);

    // Chosen before any is deleted, since a deletion brings the grammar's own fillers to the boundary.
    HeapVector<NodeIndex> added;
    bool grammarUsesPause = false;
    for (NodeIndex index = 0; index < states.nodeCount(); ++index) {
        const Node& node = states[index];
        if (node.isState() && node.label == pauseState) {
            const bool leads = node.isEntry() && node.predecessors.size() == 1;
            const bool trails = node.isExit() && node.successors.size() == 2;  // the other is its label
            if (leads || trails) added.push_back(index);
            grammarUsesPause |= !leads && !trails;
        } else if (node.isPhone() && node.label == pausePhone && !grammarUsesPause) {
            added.push_back(index);
        }
    }
    for (const NodeIndex index : added) deleteGraphNode(states, index);
    compactGraph(states);
    sortGraphArcs(states);
}

}  // namespace zyn
