/*
 * Labels each state with the word it leads up to, then walks the state graph alongside a
 * determinised copy of the word graph to hand the words' values to the states. The two steps meet
 * in the nodes' scratch field, which the first fills with word labels and the second clears as it
 * visits. A separate function deletes states by their third weight.
 */
#include "search/graph/state_attributes.h"

#include <cstring>
#include <numeric>

#include "search/graph/editing.h"
#include "search/graph/optimize.h"
#include "search/graph/ordering.h"

namespace zyn {
namespace {

// Writes into each state's scratch the label of the word that it leads up to, or kNoLabel. Words are reported at their
// ends, so the labels spread backwards, and a state on the way to several words becomes one state for each.
class WordAssigner {
public:
    explicit WordAssigner(Graph& graph) : graph_(graph), originals_(graph.nodeCount()) {
        std::iota(originals_.begin(), originals_.end(), 0);
    }

    void run() {
        for (NodeIndex index = 0; index < graph_.nodeCount(); ++index) {
            graph_[index].scratch = kNoLabel;
            const NodeIndex word = graph_.wordSuccessor(index);
            if (graph_.isState(index) && isNode(word)) assign(index, graph_[word].label);
        }
        // The list grows while it is read, hence the index. Each pair of original state and word
        // enters it once, so loops in the graph come to an end.
        for (size_t next = 0; next < assigned_.size(); ++next) spreadFrom(assigned_[next]);
    }

private:
    void assign(NodeIndex state, uint32_t word) {
        graph_[state].scratch = word;
        versions_[{originals_[state], word}] = state;
        assigned_.push_back(state);
    }

    void spreadFrom(NodeIndex state) {
        const uint32_t word = graph_[state].scratch;
        for (const NodeIndex predecessor : ArcList(graph_[state].predecessors)) {
            // A predecessor that reports a word itself keeps that word, so the spreading stops
            // there.
            if (!isNode(predecessor) || isNode(graph_.wordSuccessor(predecessor))) continue;
            if (graph_[predecessor].scratch == kNoLabel) assign(predecessor, word);
            if (graph_[predecessor].scratch == word) continue;
            // Say state 3 leads to state 4 of word 5 and to state 6 of word 7. Reached from 4, it
            // takes word 5; reached from 6, it is copied, and the arc from 3 to 6 becomes one from
            // the copy.
            const NodeIndex version = versionFor(predecessor, word);
            graph_.removeArc(predecessor, state);
            graph_.addArc(version, state);
        }
    }

    NodeIndex versionFor(NodeIndex state, uint32_t word) {
        const NodeIndex original = originals_[state];
        if (const auto known = versions_.find({original, word}); known != versions_.end()) return known->second;

        const NodeIndex copy = graph_.addNode(graph_[state]);
        originals_.push_back(original);
        // Arcs to following states are left to spreadFrom, which adds those that lead to this
        // word.
        for (const NodeIndex successor : graph_[state].successors) {
            if (graph_.isPhone(successor)) graph_.addLabelArc(copy, successor);
        }
        // If the state loops to itself, this adds an arc from it to the copy, which spreadFrom
        // later turns into the copy's own loop.
        for (const NodeIndex predecessor : graph_[state].predecessors) graph_.addArc(predecessor, copy);
        assign(copy, word);
        return copy;
    }

    Graph& graph_;
    HeapVector<NodeIndex> originals_;
    HeapMap<std::pair<NodeIndex, uint32_t>, NodeIndex> versions_;  // by original state and word
    HeapVector<NodeIndex> assigned_;
};

// Walks both graphs together, depth first. The first word node to reach a state of its word gives it the values.
void copyWordAttributes(Graph& states, const Graph& words) {
    HeapVector<std::pair<NodeIndex, NodeIndex>> pending;
    const auto schedule = [&](const ArcList& stateList, const ArcList& wordList) {
        // Pushed in reverse, so that the first pair is popped first.
        for (auto state = stateList.rbegin(); state != stateList.rend(); ++state) {
            if (!states.isState(*state) || states[*state].scratch == kNoLabel) continue;
            const char* text = states.pool.text(states[*state].scratch);
            for (auto word = wordList.rbegin(); word != wordList.rend(); ++word) {
                if (isNode(*word) && std::strcmp(words.wordText(*word), text) == 0) pending.emplace_back(*state, *word);
            }
        }
    };
    schedule(entryNodes(states), entryNodes(words));
    while (!pending.empty()) {
        const auto [stateIndex, wordIndex] = pending.back();
        pending.pop_back();
        Node& state = states[stateIndex];
        // A state can be pending several times; clearing its label makes the later pairs skip it.
        if (std::exchange(state.scratch, kNoLabel) == kNoLabel) continue;

        const Node& word = words[wordIndex];
        state.takeParamsOf(word);
        // The walk moves on to the next words only past a state that ends its word.
        schedule(state.successors, isNode(states.wordSuccessor(stateIndex)) ? word.successors : ArcList{wordIndex});
    }
}

}  // namespace

bool applyWordGraphAttributes(Graph& states, const Graph& words) {
    Graph deterministicWords = words;
    if (!determinizeGraph(deterministicWords)) return false;
    WordAssigner(states).run();
    copyWordAttributes(states, deterministicWords);

    if (!determinizeAndMinimize(states)) return false;
    sortGraphNodes(states, SortMode::kStates);
    return true;
}

// Negative weights neither trigger the deletion nor fall to it: of 0, 0.5 and -1 only the 0 goes,
// of 0 and -1 none.
void removeZeroWeightNodes(Graph& graph) {
    HeapVector<NodeIndex> weightless;
    bool anyWeighted = false;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (!graph.isState(index)) continue;
        const double weight = graph[index].weights[2];
        if (weight == 0) weightless.push_back(index);
        anyWeighted |= weight > 0;
    }
    if (!anyWeighted) return;
    deleteGraphNodes(graph, weightless);
    separateLabelNodes(graph);
}

}  // namespace zyn
