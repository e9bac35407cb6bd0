/*
 * Turns a compiled search back into a graph, and adjusts durations and labels of existing graphs.
 * searchToGraph first makes a node for each state and label, then restores their contents and
 * arcs, and last spreads the entry values along those arcs. State numbers pass through
 * mirrorStateIndex on the way, so that nodes stand in graph order again.
 */
#include "search/compile/decompiler.h"

#include "runtime/base/fixed_point.h"
#include "search/compile/state_records.h"

namespace zyn {
namespace {

// Marks a paramA that has no value yet; propagateNodeValue fills only nodes that carry it.
constexpr int16_t kUnsetParamA = INT16_MAX;

// Undoes the compiler's numbering. Loop states and labels keep their numbers.
NodeIndex mirrorStateIndex(const searchfC16& search, uint32_t arc) {
    if (arc < search.numLoopStates || arc >= search.numStates) return arc;
    // With 1 loop state among 4, the numbers 3, 2 and 1 become 1, 2 and 3. Applying it twice gives
    // back the number.
    return search.numLoopStates + search.numStates - arc - 1;
}

void setDurations(NodeAttributes& state, FrameRange frames, float frameMs) {
    state.minDuration = wrap16(roundToInt(static_cast<float>(frames.shortest) * frameMs));
    state.maxDuration = wrap16(roundToInt(static_cast<float>(frames.longest) * frameMs));
}

void restoreLabel(Graph& graph, const searchfC16& search, uint32_t label, const Names* names) {
    const char* text = labelText(search, label);
    Node& node = graph[search.numStates + label];
    node.flags = label < search.numWords ? kWordNode : kPhoneNode;
    // With names, a phone's label is its index there, or 0 if the text is not found. Otherwise the
    // label refers to the text in the graph's own pool.
    node.label = node.isPhone() && names ? findPhone(*names, text).value_or(0) : graph.pool.intern(text);
}

void restoreState(Graph& graph, const searchfC16& search, uint32_t state, const Names* names) {
    const amodel2& record = stateRecordOf(search, state);
    const NodeIndex index = mirrorStateIndex(search, state);
    Node& node = graph[index];
    // Without names, the slot number itself becomes the label.
    node.label = names ? static_cast<uint32_t>(stateOfSlot(*names, record.model)) : record.model;
    setDurations(node, {record.minFrames, record.maxFrames}, search.frameMs);
    if (isSpottingSearch(search)) {
        node.paramA = kUnsetParamA;
        node.paramB = paramBOfPenalty(record.penalty);
    }

    // The stored predecessors only mirror these.
    for (const uint32_t arc : successorsOf(search, state)) {
        if (isStateArc(search, arc)) {
            graph.addArc(index, mirrorStateIndex(search, arc));
        } else {
            graph.addLabelArc(index, arc);
        }
    }
}

// Gives the value to the node, and to all that it leads to and that have none yet.
void propagateNodeValue(Graph& graph, NodeIndex first, int16_t paramA) {
    graph[first].paramA = paramA;
    // Spreading the marker would leave nodes looking unset, and a cycle would never end.
    if (paramA == kUnsetParamA) return;
    for (HeapVector<NodeIndex> pending{first}; !pending.empty();) {
        const Node& node = graph[pending.back()];
        pending.pop_back();
        for (const NodeIndex successor : node.successors) {
            // A node reached from several entries keeps the value that came first.
            if (!isNode(successor) || graph[successor].paramA != kUnsetParamA) continue;
            graph[successor].paramA = paramA;
            pending.push_back(successor);
        }
    }
}

}  // namespace

Graph searchToGraph(const searchfC16& search, std::string_view graphName, const Names* names) {
    Graph graph;
    graph.name = graphName;
    // All nodes must exist before the loops, which write to them by index.
    graph.nodes.resize(search.numStates + search.numLabels);
    for (uint32_t label = 0; label < search.numLabels; ++label) restoreLabel(graph, search, label, names);
    for (uint32_t state = 0; state < search.numStates; ++state) restoreState(graph, search, state, names);
    for (const uint32_t entry : search.entryStateSpan()) graph.addArc(kGraphStart, mirrorStateIndex(search, entry));
    for (const uint32_t exit : search.exitStateSpan()) graph.addArc(mirrorStateIndex(search, exit), kGraphEnd);
    sortGraphArcs(graph);

    // Runs after the arcs are in place, because the values travel along them.
    for (size_t entry = 0; entry < search.entryValueSpan().size(); ++entry) {
        propagateNodeValue(graph, mirrorStateIndex(search, search.entryStates[entry]), search.entryValues[entry]);
    }
    return graph;
}

void quantizeDurations(Graph& graph, float frameMs) {
    for (Node& node : graph.nodes) {
        // Converts durations to whole frames and back, as setDurations also does for restored
        // states.
        if (node.isState()) setDurations(node, frameRangeOf(node, frameMs), frameMs);
    }
}

void remapAliasLabels(Graph& graph, const Names& names) {
    for (Node& node : graph.nodes) {
        // The label is cut to 16 bits for the lookup. Words and phones are skipped, as their
        // labels are not state numbers.
        if (node.isState()) node.label = untiedState(names, static_cast<uint16_t>(node.label));
    }
}

}  // namespace zyn
