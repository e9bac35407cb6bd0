// Node graphs for tests, and what their paths read.
#pragma once

#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/records/names.h"
#include "search/graph/graph.h"

namespace zyn::test {

using Words = std::vector<std::string>;
using Paths = std::set<std::string>;

Words splitAt(const std::string& text, char separator);
std::string joined(const Words& words);  // with blanks

// One chain of states per phrase, and the word nodes last. In "a b+ c/yes" each letter is the label of a state, '+'
// gives it a self-loop, and "/yes" makes it end that word.
Graph stateGraphOf(const Words& phrases);

// A state per letter, and arcs between them by index.
Graph sketchGraph(const std::string& letters, const std::vector<std::pair<NodeIndex, NodeIndex>>& arcs);

// States with the first few letters, any arcs, loops included, and here and there the word "v" or "w". All of them lie
// on a path from the start to the end.
Graph randomStateGraph(std::mt19937& random, uint32_t stateCount, uint32_t letterCount);

// Every path from the start to the end, up to a number of nodes, in the notation above. A phone shows as its name and
// the node of a word graph as its text.
Paths pathsOf(const Graph& graph, size_t maxLength = 100, const Names* names = nullptr);

// Fails the test unless the two have the same nodes in the same order, fields and lists alike.
void expectSameNodes(const Graph& actual, const Graph& expected);

// Fails the test unless every arc is listed once at both ends, or only at its source if it leads to a label node.
void expectSoundArcs(const Graph& graph);

}  // namespace zyn::test
