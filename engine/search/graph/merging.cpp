/*
 * Builds a product of two graphs for as far as their paths agree. mergeGraphs marks which graph
 * each node comes from, appends the second graph to the first and pairs their entries. From each
 * such pair PairMerger works forward, adding one node per pair of agreeing states and pointing the
 * remaining arcs at the original nodes, so that what differs is not copied. One mergeContext
 * carries the pairs met and the allowance through all entries. Originals are dropped only at the
 * end, so indices hold throughout the merge.
 */
#include "search/graph/merging.h"

#include "runtime/base/formatted.h"
#include "search/graph/editing.h"
#include "search/graph/optimize.h"
#include "search/graph/ordering.h"

namespace zyn {
namespace {

// Each flag about the second graph lies one bit above its fellow.
constexpr uint16_t kFirstGraphFlags = kFromFirstGraph | kWordFromFirstGraph | kEndsInFirstGraph;
constexpr uint16_t kSecondGraphFlags = kFirstGraphFlags << 1;

constexpr uint64_t kPairBytes = 2 * kNodeBytes;  // the merged node, and its entry in the context

// Works out the flags for both graphs and lets the mask pick one side: an exit without a word,
// masked with kFirstGraphFlags, gets kFromFirstGraph and kEndsInFirstGraph.
uint16_t originFlags(const Graph& graph, NodeIndex index, uint16_t graphFlags) {
    uint16_t flags = kFromFirstGraph | kFromSecondGraph;
    if (isNode(graph.wordSuccessor(index))) flags |= kWordFromFirstGraph | kWordFromSecondGraph;
    if (graph[index].isExit()) flags |= kEndsInFirstGraph | kEndsInSecondGraph;
    return flags & graphFlags;
}

void markOrigin(Graph& graph, uint16_t graphFlags) {
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        graph[index].flags |= originFlags(graph, index, graphFlags);
        if (hasBackArc(graph, index, graph.nodeCount())) graph[index].flags |= kPlacementMark;
    }
}

void exchangeOrigins(Graph& graph) {
    for (Node& node : graph.nodes) {
        const uint16_t others = node.flags & ~(kFirstGraphFlags | kSecondGraphFlags);
        // Both groups are read from the old flags before either is written, so they trade places;
        // all other flags stay.
        node.flags = others | (node.flags & kFirstGraphFlags) << 1 | (node.flags & kSecondGraphFlags) >> 1;
    }
}

// Puts the second graph's nodes behind the first's. A word that both have is reported through the first's node.
void appendGraph(Graph& graph, Graph second) {
    HeapMap<uint32_t, NodeIndex> ownWords;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (graph.isWord(index)) ownWords.emplace(graph[index].label, index);
    }
    const NodeIndex offset = graph.nodeCount();
    HeapVector<NodeIndex> newIndex;
    for (Node& node : second.nodes) {
        newIndex.push_back(offset + static_cast<NodeIndex>(newIndex.size()));
        if (!node.isWord()) continue;
        // Label ids belong to a pool, so a word needs its id in the first graph's pool before the
        // two can be compared. State labels are compared as they are.
        node.label = graph.pool.intern(second.pool.text(node.label));
        if (const auto own = ownWords.find(node.label); own != ownWords.end()) newIndex.back() = own->second;
    }
    graph.nodes.reserve(graph.nodes.size() + second.nodes.size());
    // Needs the whole of newIndex, since arcs can point forward. A word that the first graph has
    // too is still appended, which keeps offset + i true for the nodes after it, but the arcs here
    // go to the first graph's node.
    for (Node& node : second.nodes) {
        for (NodeIndex& predecessor : node.predecessors) {
            if (isNode(predecessor)) predecessor = newIndex[predecessor];
        }
        for (NodeIndex& successor : node.successors) {
            if (isNode(successor)) successor = newIndex[successor];
            // Among renumbered nodes, only a shared word lies below the offset.
            if (successor < offset) node.flags |= kWordFromFirstGraph;
        }
        graph.nodes.push_back(std::move(node));
    }
}

// The alternatives that a text such as "((a|b)|c)" lists.
HeapSet<std::string_view> labelAlternatives(std::string_view text) {
    constexpr std::string_view kPunctuation = "(|)";
    HeapSet<std::string_view> alternatives;
    for (size_t start = text.find_first_not_of(kPunctuation); start != text.npos;) {
        // In "((a|b)|c)" the starts are 2, 4 and 7. A text without punctuation has no end: substr
        // then takes all of it, and the next search finds nothing, which ends the loop.
        const size_t end = text.find_first_of(kPunctuation, start);
        alternatives.insert(text.substr(start, end - start));
        start = text.find_first_not_of(kPunctuation, end);
    }
    return alternatives;
}

// A word node that stands for both words.
NodeIndex uniteWords(Graph& graph, NodeIndex first, NodeIndex second) {
    if (!isNode(first)) return second;
    if (!isNode(second) || graph[first].label == graph[second].label) return first;

    HeapSet<std::string_view> wanted = labelAlternatives(graph.wordText(first));
    // With "(a|b)" and "b" nothing new is inserted, and the first node already serves.
    if (!wanted.insert(graph.wordText(second)).second) return first;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        // Sets are compared, so an existing "(b|a)" serves for a and b as well.
        if (graph.isWord(index) && labelAlternatives(graph.wordText(index)) == wanted) return index;
    }
    return graph.addWordNode(formatted("(%s|%s)", graph.wordText(first), graph.wordText(second)));
}

uint32_t firstWordLabel(const Graph& graph, NodeIndex index) {
    const NodeIndex word = graph.wordSuccessor(index);
    return isNode(word) ? graph[word].label : kNoLabel;
}

bool sameAttrsAndWord(const Graph& graph, NodeIndex a, NodeIndex b) {
    return graph[a].attributes() == graph[b].attributes() && firstWordLabel(graph, a) == firstWordLabel(graph, b);
}

// Removes the candidate that can merge with the node and returns it; kGraphEnd when there is none. One that agrees on
// being an exit is preferred, but a phrase that ends inside a longer one must pair with it too.
NodeIndex takePartner(const Graph& graph, ArcList& candidates, NodeIndex index) {
    NodeIndex partner = kGraphEnd;
    for (const NodeIndex candidate : candidates) {
        if (graph[candidate].label != graph[index].label || !sameAttrsAndWord(graph, candidate, index)) continue;
        const bool sameFinality = graph[candidate].isExit() == graph[index].isExit();
        // A partner of other finality is only held until a better one turns up: for an exit, a
        // matching candidate 4 that is no exit gives way to a later exit 7.
        if (sameFinality || !isNode(partner)) partner = candidate;
        if (sameFinality) break;
    }
    arcListRemove(candidates, partner);
    return partner;
}

// Walks the two graphs side by side for as long as they agree.
class PairMerger {
public:
    PairMerger(Graph& graph, mergeContext& context) : graph_(graph), context_(context) {}

    NodeIndex merge(NodeIndex a, NodeIndex b) {
        const NodeIndex merged = nodeFor(a, b);
        // A list of pending pairs instead of recursion, so long paths cannot exhaust the stack.
        while (!unlinked_.empty() && !context_.allowance.isExceeded()) {
            const auto [first, second] = unlinked_.back();
            unlinked_.pop_back();
            linkOnward(first, second);
        }
        return merged;
    }

private:
    NodeIndex nodeFor(NodeIndex a, NodeIndex b) {
        // The pair is entered under the index its node is about to get. Meeting it again, as in a
        // loop, returns that node, which is what makes the walk end.
        const auto [entry, isNew] = context_.mergedNodes.try_emplace({a, b}, graph_.nodeCount());
        if (isNew) {
            NodeFields fields = graph_[a];
            // Replaces all flags of a, so a placement mark is not inherited; mergeGraphs looks for
            // the loops among merged nodes afresh.
            fields.flags = originFlags(graph_, a, kFirstGraphFlags) | originFlags(graph_, b, kSecondGraphFlags);
            graph_.addNode(fields);
            unlinked_.emplace_back(a, b);
        }
        return entry->second;
    }

    // A copy, because linkOnward adds nodes and arcs while it goes through the list. Words and the
    // end are left out, as they are linked separately.
    ArcList pathSuccessors(NodeIndex index) const {
        ArcList successors = graph_[index].successors;
        erase_if(successors, [this](NodeIndex successor) { return !graph_.isState(successor); });
        return successors;
    }

    void linkOnward(NodeIndex a, NodeIndex b) {
        const NodeIndex merged = context_.mergedNodes.at({a, b});
        ArcList unpaired = pathSuccessors(a);
        for (const NodeIndex successor : pathSuccessors(b)) {
            const NodeIndex partner = takePartner(graph_, unpaired, successor);
            // If a leads to x and y, and b to x' and z, where only x and x' agree, the merged node
            // leads to their pair, to z and to y.
            graph_.addArc(merged, isNode(partner) ? nodeFor(partner, successor) : successor);
        }
        for (const NodeIndex successor : unpaired) graph_.addArc(merged, successor);

        // takePartner pairs only nodes with equal words, so a joint text arises only for a pair
        // handed to mergeNodePair directly.
        const NodeIndex word = uniteWords(graph_, graph_.wordSuccessor(a), graph_.wordSuccessor(b));
        if (isNode(word)) graph_.addLabelArc(merged, word);
        if (graph_[a].isExit() || graph_[b].isExit()) graph_.addArc(merged, kGraphEnd);
        context_.allowance.spend(kPairBytes + kArcBytes * graph_[merged].successors.size());
    }

    Graph& graph_;
    mergeContext& context_;
    // Pairs whose merged node exists but has no arcs yet.
    HeapVector<std::pair<NodeIndex, NodeIndex>> unlinked_;
};

bool mergeEntries(Graph& graph, NodeIndex firstOfSecondGraph) {
    mergeContext context(graph);
    ArcList unpaired;
    for (const NodeIndex entry : entryNodes(graph)) {
        // Relies on the first graph's entries being listed before the second's; one that came
        // later would find no partner.
        if (entry < firstOfSecondGraph) {
            unpaired.push_back(entry);
        } else if (const NodeIndex partner = takePartner(graph, unpaired, entry); isNode(partner)) {
            graph.addArc(kGraphStart, mergeNodePair(graph, partner, entry, context));
            graph.removeArc(kGraphStart, partner);
            graph.removeArc(kGraphStart, entry);
        }
    }
    // Past the allowance some merged nodes lack their arcs, so the graph must not be used.
    return !context.allowance.isExceeded();
}

Graph statesOnly(Graph graph) {
    cutAtFirstFlaggedNode(graph);
    return graph;
}

}  // namespace

NodeIndex mergeNodePair(Graph& graph, NodeIndex a, NodeIndex b, mergeContext& context) {
    // The same pair given again with the same context yields the same node, with no further work.
    return PairMerger(graph, context).merge(a, b);
}

std::optional<Graph> mergeGraphs(Graph first, Graph second) {
    // The larger graph is the one that is added to, so its words come first.
    const bool exchanged = second.nodeCount() > first.nodeCount();
    if (exchanged) std::swap(first, second);
    markOrigin(first, kFirstGraphFlags);
    markOrigin(second, kSecondGraphFlags);

    Graph graph = std::move(first);
    const NodeIndex firstOfSecondGraph = graph.nodeCount();
    appendGraph(graph, std::move(second));
    const NodeIndex firstMerged = graph.nodeCount();
    if (!mergeEntries(graph, firstOfSecondGraph)) return std::nullopt;

    // No arc leads from an input's nodes to merged ones, so the remaining loops lie wholly among those.
    const Allowance allowance(graphBytes(graph));
    for (const NodeIndex index : findLoopNodes(graph, firstMerged, graph.nodeCount(), allowance)) {
        graph[index].flags |= kPlacementMark;
    }
    if (exchanged) exchangeOrigins(graph);
    // Renumbers the nodes, so it has to follow the marking above, which counts on merged nodes
    // starting at firstMerged.
    deleteUnreachableAndMoveNamesLast(graph);
    sortGraphArcs(graph);
    return graph;
}

float graphOverlapRatio(const Graph& a, const Graph& b) {
    Graph first = statesOnly(a);
    Graph second = statesOnly(b);
    // Counted here because the merge consumes both graphs.
    const double firstCount = countStateNodes(first);
    const double secondCount = countStateNodes(second);
    std::optional<Graph> merged = mergeGraphs(std::move(first), std::move(second));
    if (firstCount == 0 || secondCount == 0 || !merged || merged->empty()) return -1;

    // Merging shares beginnings; this shares common endings too, so both count as saved.
    minimizeGraph(*merged);
    // With 10 and 6 states and 12 left, 4 of the smaller graph's 6 are saved: about 0.67.
    return static_cast<float>((firstCount + secondCount - countStateNodes(*merged)) /
                              std::min(firstCount, secondCount));
}

}  // namespace zyn
