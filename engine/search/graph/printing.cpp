/*
 * Builds the whole listing as one string: a framed heading, the node lines, then the arc warnings
 * from a second pass over the nodes. The helpers each return a piece of that text and leave the
 * graph unchanged. Labels and arc targets are compared with their ranges before they are looked
 * up, so an entry out of range gets a placeholder or is passed over.
 */
#include "search/graph/printing.h"

#include <cstdio>

#include "acoustic/names/names.h"
#include "runtime/base/formatted.h"

namespace zyn {
namespace {

constexpr size_t kRuleWidth = 57;
constexpr const char* kUnknownName = "*?*";

HeapString describeHead(const Graph& graph) {
    const HeapString rule = HeapString(kRuleWidth, '+') + '\n';
    const char* name = graph.name.empty() ? "<none>" : graph.name.c_str();
    return rule + formatted(" Name=%s Nodes=%i tSz=%i\n", name, graph.nodeCount(), graph.pool.size()) + rule;
}

HeapString describeLabel(const Graph& graph, const Node& node, const Names* names) {
    const uint32_t label = node.label;
    if (node.isWord()) {
        return formatted("W:%-16s (%3u) ", label < graph.pool.size() ? graph.pool.text(label) : kUnknownName, label);
    }
    if (node.isPhone()) {
        if (!names) return formatted("P:? (%3u) ", label);
        if (label < names->phoneCount) return formatted("P:%-16s (%3u) ", phoneName(*names, label), label);
        // Labels below phoneCount have returned already, so the subtraction cannot wrap. With 40
        // phones and 5 maps, label 39 prints as P, 44 as M with its name, and 45 as M with the
        // unknown name.
        const bool isMap = label - names->phoneCount < names->mapCount;
        return formatted("M:%-16s (%3u) ", isMap ? phoneName(*names, label) : kUnknownName, label);
    }
    if (!names || label >= names->stateCount) return formatted("S:?????????? (%3u) ", label);
    return formatted("S:%-16s (%3u) ", stateName(*names, label), label);
}

// Keeps the list's order, so start, 3, 7 becomes "I,3,7"; an empty list gives empty text.
HeapString describeArcs(const ArcList& list) {
    HeapString text;
    for (const NodeIndex entry : list) {
        if (!text.empty()) text += ',';
        text += entry == kGraphStart ? "I" : entry == kGraphEnd ? "F" : formatted("%i", entry);
    }
    return text;
}

// Nothing for a label node.
HeapString describeValuesAndArcs(const Node& node, bool showsWeights) {
    if (node.flags && node.attributes() == NodeAttributes() && node.predecessors.empty() && node.successors.empty()) {
        return {};
    }
    // The fourth figure is paramB and the fifth paramA.
    HeapString text = formatted("A=%d,%d,%d,%d,%d,%d", node.minDuration, node.maxDuration, node.score, node.paramB,
                                node.paramA, node.paramC);
    if (showsWeights) text += formatted(";%f,%f,%f", node.weights[0], node.weights[1], node.weights[2]);
    return text + " : " + describeArcs(node.predecessors) + " <- -> " + describeArcs(node.successors);
}

HeapString describeUnmatchedArcs(const Graph& graph, NodeIndex index) {
    HeapString text;
    const Node& node = graph[index];
    for (const NodeIndex predecessor : node.predecessors) {
        // The range test must come first: the graph's start and end have no node whose list could
        // be read.
        if (predecessor >= graph.nodeCount() || arcListContains(graph[predecessor].successors, index)) continue;
        text += formatted("WARNING!!!!!!: At node %i, unmatched prev pointer to %i\n", index, predecessor);
    }
    for (const NodeIndex successor : node.successors) {
        if (successor >= graph.nodeCount() || arcListContains(graph[successor].predecessors, index)) continue;
        const Node& target = graph[successor];
        // Words, and phones with default attributes that follow a node without flags, may lack the
        // arc back. The predecessor loop above makes no such exception.
        const bool isPhoneLabel = node.flags == 0 && target.isPhone() && target.attributes() == NodeAttributes();
        if (target.isWord() || isPhoneLabel) continue;
        text += formatted("WARNING!!!!!!: At node %i, unmatched next pointer to %i\n", index, successor);
    }
    return text;
}

}  // namespace

HeapString describeGraph(const Graph& graph, std::span<const Names* const> names) {
    // One node with weights that differ from the default makes every line with values show them.
    const bool showsWeights = std::any_of(graph.nodes.begin(), graph.nodes.end(),
                                          [](const Node& node) { return node.weights != NodeWeights{}; });
    HeapString text = describeHead(graph);
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        const Node& node = graph[index];
        // Must precede the names[node.modelIndex] lookup below. A failure ends the listing here,
        // without the remaining nodes or any arc warnings.
        if (!names.empty() && node.modelIndex >= names.size()) {
            return text + formatted("ERROR: net (%d) >= nn (%d)!  Bailing out...\n", node.modelIndex,
                                    static_cast<int>(names.size()));
        }
        text += formatted("[%04u] %3u %2i %04x ", index, node.scratch, node.modelIndex, node.flags);
        text += describeLabel(graph, node, names.empty() ? nullptr : names[node.modelIndex]);
        text += describeValuesAndArcs(node, showsWeights) + '\n';
    }
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) text += describeUnmatchedArcs(graph, index);
    return text;
}

void printGraph(const Graph& graph, std::span<const Names* const> names) {
    // A word may contain a percent sign, which fputs prints as it stands.
    std::fputs(describeGraph(graph, names).c_str(), stdout);
}

}  // namespace zyn
