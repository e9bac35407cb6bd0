/*
 * Supplies the steps for compiling a word list one word at a time: the grammar of a single token,
 * a lookup of the phone graphs that it needs, and a joiner for the resulting state graphs. The
 * joiner gives each added graph's states new numbers and creates shared label nodes as arcs lead
 * to them. Its result is moved out at the end, so that call comes once, after the last graph.
 */
#include "search/compile/word_list.h"

#include "search/graph/editing.h"
#include "search/phones/word_expansion.h"

namespace zyn {

HeapString underscored(std::string_view word) {
    HeapString token(word);
    std::ranges::replace(token, ' ', '_');
    return token;
}

HeapString wordListGrammar(std::string_view token, std::optional<std::string_view> givenPronunciation) {
    const bool endsInPause = !givenPronunciation || givenPronunciation->ends_with(kClosingPause) ||
                             givenPronunciation->ends_with("[. .pau .]");
    // The empty tag keeps the silence out of the results.
    return HeapString("x=*sil%% ").append(token).append(endsInPause ? ";" : " *sil%%;");
}

PhoneGraphIndex::PhoneGraphIndex(std::span<const Graph> graphs) {
    for (const Graph& graph : graphs) graphNamed_.emplace(graph.name, &graph);
}

HeapVector<const Graph*> PhoneGraphIndex::graphsFor(const Graph& words) const {
    HeapVector<const Graph*> graphs;
    for (NodeIndex word = 0; word < words.nodeCount(); ++word) {
        // A word without a graph is passed over silently, and one that occurs twice has its graph
        // listed twice.
        const auto found = graphNamed_.find(spokenNameOf(words.wordText(word)));
        if (found != graphNamed_.end()) graphs.push_back(found->second);
    }
    return graphs;
}

void StateGraphJoiner::add(const Graph& states) {
    const NodeIndex first = joined_.nodeCount();
    const NodeIndex stateCount = countStateNodes(states);
    // The states get their places before any arc is followed, because label nodes are appended on
    // the way. With 5 nodes joined, 3 new states become 5 to 7 and new labels start at 8.
    joined_.nodes.resize(first + stateCount);

    const auto renumbered = [&](ArcList arcs) {
        for (NodeIndex& arc : arcs) {
            if (isNode(arc)) arc = arc < stateCount ? first + arc : labelNodeFor(states, arc);
        }
        return arcs;
    };
    for (NodeIndex state = 0; state < stateCount; ++state) {
        const Node& given = states[state];
        // The node is completed before joined_ is indexed, since renumbering its arcs may append
        // label nodes and so move the storage.
        Node node{given, renumbered(given.successors), renumbered(given.predecessors)};
        joined_[first + state] = std::move(node);
    }
}

Graph StateGraphJoiner::finish() {
    // Label nodes were appended between the states of successive graphs and have to be sorted out
    // from them.
    separateLabelNodes(joined_);
    return std::move(joined_);
}

NodeIndex StateGraphJoiner::labelNodeFor(const Graph& states, NodeIndex label) {
    NodeFields fields;
    fields.flags = states[label].flags & kNodeKindMask;
    // Interning a word's text in the joined pool gives equal words of different graphs the same
    // label, and so the same node.
    fields.label = states.isWord(label) ? joined_.pool.intern(states.wordText(label)) : states[label].label;
    const auto [place, isNew] = labelNodes_.try_emplace({fields.flags, fields.label}, joined_.nodeCount());
    if (isNew) joined_.addNode(fields);
    return place->second;
}

}  // namespace zyn
