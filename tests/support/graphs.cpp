#include "support/graphs.h"

#include <gtest/gtest.h>

#include <map>

#include "acoustic/names/names.h"
#include "search/graph/editing.h"
#include "search/graph/printing.h"

namespace zyn::test {
namespace {

NodeIndex addState(Graph& graph, uint32_t letter) {
    NodeFields fields;
    fields.label = letter;
    return graph.addNode(fields);
}

void endWord(Graph& graph, NodeIndex state, const std::string& word) {
    NodeIndex node = 0;
    while (node < graph.nodeCount() && !(graph.isWord(node) && graph.wordText(node) == word)) ++node;
    graph.addLabelArc(state, node < graph.nodeCount() ? node : graph.addWordNode(word));
}

bool isLabel(const Graph& graph, NodeIndex index, uint16_t labelMask) {
    return isNode(index) && (graph[index].flags & labelMask);
}

std::string reading(const Graph& graph, NodeIndex index, const Names* names) {
    const Node& node = graph[index];
    if (node.isWord()) return graph.wordText(index);
    std::string text = node.isPhone() ? phoneName(*names, node.label) : std::string(1, static_cast<char>(node.label));
    for (const NodeIndex successor : node.successors) {
        if (graph.isWord(successor)) text += std::string("/") + graph.wordText(successor);
    }
    return text;
}

}  // namespace

Words splitAt(const std::string& text, char separator) {
    Words words;
    for (size_t start = text.find_first_not_of(separator); start != text.npos;) {
        const size_t end = text.find(separator, start);
        words.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(separator, end);
    }
    return words;
}

std::string joined(const Words& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() || word.empty() ? "" : " ") + word;
    return text;
}

Graph stateGraphOf(const Words& phrases) {
    Graph graph;
    for (const std::string& phrase : phrases) {
        NodeIndex previous = kGraphStart;
        for (const std::string& token : splitAt(phrase, ' ')) {
            const NodeIndex state = addState(graph, token[0]);
            graph.addArc(std::exchange(previous, state), state);
            if (token[1] == '+') graph.addArc(state, state);
            if (const size_t slash = token.find('/'); slash != token.npos)
                endWord(graph, state, token.substr(slash + 1));
        }
        graph.addArc(previous, kGraphEnd);
    }
    moveNameNodesLast(graph);
    return graph;
}

Graph sketchGraph(const std::string& letters, const std::vector<std::pair<NodeIndex, NodeIndex>>& arcs) {
    Graph graph;
    for (const char letter : letters) addState(graph, letter);
    for (const auto& [from, to] : arcs) graph.addArc(from, to);
    return graph;
}

Graph randomStateGraph(std::mt19937& random, uint32_t stateCount, uint32_t letterCount) {
    Graph graph;
    for (uint32_t i = 0; i < stateCount; ++i) addState(graph, 'a' + random() % letterCount);
    for (NodeIndex state = 0; state < stateCount; ++state) {
        const NodeIndex before = random() % (state + 1);
        const NodeIndex after = state + random() % (stateCount - state);
        graph.addArc(before == state ? kGraphStart : before, state);
        graph.addArc(state, after == state ? kGraphEnd : after);
        if (random() % 4 == 0) graph.addArc(state, random() % stateCount);
        if (random() % 5 == 0) endWord(graph, state, random() % 2 ? "v" : "w");
    }
    return graph;
}

Paths pathsOf(const Graph& graph, size_t maxLength, const Names* names) {
    const uint16_t labelMask = labelNodeMask(graph);
    Paths paths;
    std::map<std::string, std::set<NodeIndex>> frontier;  // what was read so far, and what may come next
    for (const NodeIndex entry : entryNodes(graph)) frontier[""].insert(entry);
    for (size_t length = 0; length < maxLength && !frontier.empty(); ++length) {
        for (const auto& [prefix, nodes] : std::exchange(frontier, {})) {
            for (const NodeIndex index : nodes) {
                const std::string path = prefix + (length > 0 ? " " : "") + reading(graph, index, names);
                for (const NodeIndex successor : graph[index].successors) {
                    if (!isNode(successor)) {
                        paths.insert(path);
                    } else if (!isLabel(graph, successor, labelMask)) {
                        frontier[path].insert(successor);
                    }
                }
            }
        }
    }
    return paths;
}

void expectSameNodes(const Graph& actual, const Graph& expected) {
    ASSERT_EQ(actual.nodeCount(), expected.nodeCount());
    for (NodeIndex index = 0; index < actual.nodeCount(); ++index) {
        SCOPED_TRACE(index);
        const Node& node = actual[index];
        const Node& wanted = expected[index];
        EXPECT_EQ(node.label, wanted.label);
        EXPECT_EQ(node.flags, wanted.flags);
        EXPECT_EQ(node.modelIndex, wanted.modelIndex);
        EXPECT_EQ(node.scratch, wanted.scratch);
        EXPECT_TRUE(node.attributes() == wanted.attributes());
        EXPECT_EQ(node.weights, wanted.weights);
        EXPECT_EQ(node.successors, wanted.successors);
        EXPECT_EQ(node.predecessors, wanted.predecessors);
    }
}

void expectSoundArcs(const Graph& graph) {
    const uint16_t labelMask = labelNodeMask(graph);
    std::multiset<std::pair<NodeIndex, NodeIndex>> atSources;
    std::set<std::pair<NodeIndex, NodeIndex>> atTargets;
    size_t predecessorCount = 0;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        ASSERT_FALSE(graph[index].isFreeSlot());
        for (const NodeIndex successor : graph[index].successors) {
            ASSERT_TRUE(successor == kGraphEnd || successor < graph.nodeCount());
            if (isNode(successor) && !isLabel(graph, successor, labelMask)) atSources.emplace(index, successor);
        }
        for (const NodeIndex predecessor : graph[index].predecessors) {
            if (predecessor == kGraphStart) continue;
            atTargets.emplace(predecessor, index);
            ++predecessorCount;
        }
    }
    EXPECT_TRUE(predecessorCount == atTargets.size() &&
                std::equal(atSources.begin(), atSources.end(), atTargets.begin(), atTargets.end()))
        << describeGraph(graph);
}

}  // namespace zyn::test
