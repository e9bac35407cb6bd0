#include "search/graph/sharing.h"

#include <optional>

#include "search/graph/editing.h"

namespace zyn {
namespace {

using Side = ArcList Node::*;
constexpr Side kPrefix = &Node::predecessors;
constexpr Side kSuffix = &Node::successors;

constexpr Side opposite(Side side) { return side == kPrefix ? kSuffix : kPrefix; }

using NodePair = std::pair<NodeIndex, NodeIndex>;

bool sameFields(const Graph& graph, Side side, NodeIndex a, NodeIndex b) {
    if (!isNode(a) || !isNode(b)) return false;
    const Node& x = graph[a];
    const Node& y = graph[b];
    return x.label == y.label && x.modelIndex == y.modelIndex && x.flags == y.flags && x.minDuration == y.minDuration &&
           x.maxDuration == y.maxDuration && x.score == y.score && (x.*side).size() == (y.*side).size();
}

// A word's label is read after its last phone, so it belongs to the prefix of what follows.
bool endSameWord(const Graph& graph, NodeIndex a, NodeIndex b) {
    return graph.isWord(a) || sameWordSuccessor(graph, a, b);
}

// Pairs the predecessors depth first, keeping the way there to notice loops.
bool predecessorsPairUp(const Graph& graph, NodePair origin) {
    struct Step {
        NodePair pair;
        size_t position = 0;
    };
    HeapVector<Step> path = {{origin}};
    HeapSet<NodeIndex> onPath = {origin.first, origin.second};
    HeapSet<NodePair> proven;
    while (!path.empty()) {
        const NodePair pair = path.back().pair;
        const size_t position = path.back().position++;
        if (position == graph[pair.first].predecessors.size()) {
            proven.insert(pair);
            onPath.erase(pair.first);
            onPath.erase(pair.second);
            path.pop_back();
            continue;
        }
        const NodeIndex a = graph[pair.first].predecessors[position];
        const NodeIndex b = graph[pair.second].predecessors[position];
        if (a == b || proven.contains({a, b})) continue;
        if (!sameFields(graph, kPrefix, a, b) || !endSameWord(graph, a, b)) return false;
        if (!onPath.insert(a).second || !onPath.insert(b).second) return false;
        path.push_back({{a, b}});
    }
    return true;
}

// A pair that is met again counts as equal: if it is not, its first meeting will show it.
bool successorsPairUp(const Graph& graph, NodePair origin) {
    HeapVector<NodePair> pending = {origin};
    HeapSet<NodePair> met = {origin};
    while (!pending.empty()) {
        const ArcList& left = graph[pending.back().first].successors;
        const ArcList& right = graph[pending.back().second].successors;
        pending.pop_back();
        for (size_t i = 0; i < left.size(); ++i) {
            if (left[i] == right[i]) continue;
            if (!sameFields(graph, kSuffix, left[i], right[i])) return false;
            if (met.emplace(left[i], right[i]).second) pending.emplace_back(left[i], right[i]);
        }
    }
    return true;
}

bool sameStructure(const Graph& graph, Side side, NodeIndex a, NodeIndex b) {
    if (a == b) return true;
    if (!sameFields(graph, side, a, b)) return false;
    if (graph[a].*side == graph[b].*side) return true;
    return side == kPrefix ? predecessorsPairUp(graph, {a, b}) : successorsPairUp(graph, {a, b});
}

bool canMerge(const Graph& graph, Side side, NodeIndex a, NodeIndex b) {
    return a != b && sameStructure(graph, side, a, b) && sameWordSuccessor(graph, a, b);
}

// A neighbour that only b has, and one of a's that is like it: the lower first.
std::optional<NodePair> findTwinNeighbours(const Graph& graph, Side side, NodeIndex a, NodeIndex b) {
    const ArcList& ofA = graph[a].*side;
    if (ofA == graph[b].*side) return std::nullopt;
    for (const NodeIndex other : graph[b].*side) {
        if (arcListContains(ofA, other)) continue;
        for (const NodeIndex own : ofA) {
            if (other == a || other == b || own == a || own == b) continue;
            if (sameStructure(graph, side, other, own) && endSameWord(graph, other, own)) {
                return std::minmax(other, own);
            }
        }
    }
    return std::nullopt;
}

// Hands one side's arcs over without sorting anything again: in a loop over many words, every merge touches as many
// lists as there are words, each of them as long. The removed node tends to be new, so it is sought from the back.
void moveSortedArcs(Graph& graph, Side side, NodeIndex removed, NodeIndex kept) {
    const ArcList neighbours = std::exchange(graph[removed].*side, {});
    arcListMergeSorted(graph[kept].*side, neighbours);
    for (const NodeIndex neighbour : neighbours) {
        if (!isNode(neighbour)) continue;
        ArcList& mirror = graph[neighbour].*opposite(side);
        const auto entry = std::find(mirror.rbegin(), mirror.rend(), removed);
        if (entry == mirror.rend()) continue;  // a label node has no lists
        arcListReplaceSorted(mirror, std::prev(entry.base()), kept);
    }
}

bool mergeAlikeNodes(Graph& graph, Side side, NodeIndex a, NodeIndex b) {
    if (!canMerge(graph, side, a, b)) return false;
    while (const auto twins = findTwinNeighbours(graph, side, a, b)) mergeNodeInto(graph, twins->first, twins->second);
    mergeNodeInto(graph, a, b);
    return true;
}

// For each phone, the next one that has equally many phones on its shortest way out on that side; kGraphEnd for the
// last. Only such phones can be alike, and merging them changes no distance.
HeapVector<NodeIndex> chainPhonesByDistance(const Graph& graph, Side side) {
    constexpr uint32_t kNoWayOut = UINT32_MAX;
    HeapVector<uint32_t> distances(graph.nodeCount(), kNoWayOut);
    HeapVector<NodeIndex> reached;
    const auto reach = [&](NodeIndex index, uint32_t distance) {
        if (!graph.isPhone(index) || distances[index] != kNoWayOut) return;
        distances[index] = distance;
        reached.push_back(index);
    };
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        for (const NodeIndex neighbour : graph[index].*side) {
            if (!graph.isPhone(neighbour)) reach(index, 0);
        }
    }
    for (size_t next = 0; next < reached.size(); ++next) {
        const NodeIndex index = reached[next];
        for (const NodeIndex inward : graph[index].*opposite(side)) {
            reach(inward, distances[index] + 1);
        }
    }

    HeapVector<NodeIndex> chain(graph.nodeCount(), kGraphEnd);
    HeapMap<uint32_t, NodeIndex> lastAt;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (!graph.isPhone(index)) continue;
        const auto [last, isFirst] = lastAt.try_emplace(distances[index], index);
        if (!isFirst) chain[std::exchange(last->second, index)] = index;
    }
    return chain;
}

// Comparing all pairs instead would take cubic time on a long phrase that repeats itself.
void mergeAlikePhones(Graph& graph, Side side) {
    const HeapVector<NodeIndex> next = chainPhonesByDistance(graph, side);
    for (NodeIndex kept = 0; kept < graph.nodeCount(); ++kept) {
        if (!graph.isPhone(kept)) continue;
        for (NodeIndex other = next[kept]; isNode(other); other = next[other]) {
            if (canMerge(graph, side, kept, other)) mergeNodeInto(graph, kept, other);
        }
    }
}

// Renumbers a sorted list of nodes for the coming compactGraph.
void closeGapsInList(const Graph& graph, ArcList& list) {
    ArcList renumbered;
    NodeIndex newIndex = 0;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (graph[index].isFreeSlot()) continue;
        if (std::binary_search(list.begin(), list.end(), index)) renumbered.push_back(newIndex);
        ++newIndex;
    }
    list = std::move(renumbered);
}

}  // namespace

bool samePrefixStructure(const Graph& graph, NodeIndex a, NodeIndex b) { return sameStructure(graph, kPrefix, a, b); }
bool sameSuffixStructure(const Graph& graph, NodeIndex a, NodeIndex b) { return sameStructure(graph, kSuffix, a, b); }

bool sameWordSuccessor(const Graph& graph, NodeIndex a, NodeIndex b) {
    return !isNode(a) || !isNode(b) || graph.wordSuccessor(a) == graph.wordSuccessor(b);
}

void mergeNodeInto(Graph& graph, NodeIndex kept, NodeIndex removed) {
    if (kept == removed) return;
    moveSortedArcs(graph, kSuffix, removed, kept);
    moveSortedArcs(graph, kPrefix, removed, kept);
    graph[kept].scratch += graph[removed].scratch;
    freeNodeSlot(graph, removed);
}

bool mergePrefixNodes(Graph& graph, NodeIndex a, NodeIndex b) { return mergeAlikeNodes(graph, kPrefix, a, b); }
bool mergeSuffixNodes(Graph& graph, NodeIndex a, NodeIndex b) { return mergeAlikeNodes(graph, kSuffix, a, b); }

void mergeSuccessorSiblings(Graph& graph, ArcList& workList) {
    if (workList.empty()) return;
    const NodeIndex parent = workList.front();
    workList.erase(workList.begin());
    if (parent >= graph.nodeCount()) return;

    sortGraphArcs(graph);
    const ArcList siblings = graph[parent].successors;
    for (auto kept = siblings.begin(); kept != siblings.end(); ++kept) {
        if (!isNode(*kept) || graph[*kept].isFreeSlot()) continue;
        for (auto other = kept + 1; other != siblings.end(); ++other) {
            if (*other != parent && mergePrefixNodes(graph, *kept, *other)) arcListInsertSorted(workList, *kept);
        }
    }
    closeGapsInList(graph, workList);
    compactGraph(graph);
}

void mergeEquivalentPhoneNodes(Graph& graph, SharedEnds ends) {
    sortGraphArcs(graph);
    if (ends & kSharePrefixes) mergeAlikePhones(graph, kPrefix);
    if (ends & kShareSuffixes) mergeAlikePhones(graph, kSuffix);
    compactGraph(graph);
}

}  // namespace zyn
