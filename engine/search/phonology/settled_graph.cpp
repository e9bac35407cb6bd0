#include "search/phonology/settled_graph.h"

#include "search/graph/state_table.h"

namespace zyn {
namespace {

constexpr uint32_t kUnknownDistance = UINT32_MAX;

// The number of phone nodes, which come first with sorted lists and only their kind among the flags, after which come
// word nodes without lists; 0 for any other graph. Those are the fields and the order that a rebuild gives.
NodeIndex countLeadingPhones(const Graph& graph) {
    const auto isClean = [](const Node& node, uint16_t kind) {
        return node.flags == kind && node.scratch == 0 && !node.isFreeSlot();
    };
    NodeIndex phoneCount = 0;
    for (; phoneCount < graph.nodeCount() && isClean(graph[phoneCount], kPhoneNode); ++phoneCount) {
        const Node& phone = graph[phoneCount];
        if (!arcListIsSorted(phone.successors) || !arcListIsSorted(phone.predecessors)) return 0;
    }
    for (NodeIndex index = phoneCount; index < graph.nodeCount(); ++index) {
        const Node& word = graph[index];
        if (!isClean(word, kWordNode) || !word.successors.empty() || !word.predecessors.empty()) return 0;
    }
    return phoneCount;
}

// Whether the predecessors are those that a rebuild takes from the successors: the start, and the phones that list
// the node among their successors. No list repeats an entry, so finding every such arc at its target and counting the
// entries of both sides proves it.
bool hasMirroredLists(const Graph& graph, NodeIndex phoneCount) {
    uint64_t successorCount = 0;
    uint64_t predecessorCount = 0;
    for (NodeIndex index = 0; index < phoneCount; ++index) {
        for (const NodeIndex successor : graph[index].successors) {
            if (successor >= phoneCount) continue;  // a word label, or the end
            ++successorCount;
            if (!arcListContainsSorted(graph[successor].predecessors, index)) return false;
        }
        for (const NodeIndex predecessor : graph[index].predecessors) {
            if (predecessor < phoneCount) {
                ++predecessorCount;
            } else if (predecessor != kGraphStart) {
                return false;
            }
        }
    }
    return successorCount == predecessorCount;
}

// Every node's token as a number, as the optimisation groups them.
struct TokenIds {
    HeapVector<uint32_t> ofNode;
    uint32_t count = 0;
};

TokenIds numberTokens(const Graph& graph) {
    stateTable table(stateTable::kByToken);
    TokenIds ids{.ofNode = HeapVector<uint32_t>(graph.nodeCount())};
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        ids.ofNode[index] = table.addStateByToken(nodeToken(graph, index, kWordNode), index);
    }
    ids.count = static_cast<uint32_t>(table.states().size());
    return ids;
}

// Whether the subset construction would make every node a state of its own: each is reached from the start, and
// neither the start nor any node leads to two nodes of one token.
bool isDeterministicAndReached(const Graph& graph, const TokenIds& tokens) {
    HeapVector<NodeIndex> lastLeadingTo(tokens.count, kGraphEnd);  // by token
    HeapVector<uint8_t> isReached(graph.nodeCount());
    HeapVector<NodeIndex> pending;
    pending.reserve(graph.nodeCount());
    const auto reach = [&](NodeIndex from, NodeIndex target) {
        if (std::exchange(lastLeadingTo[tokens.ofNode[target]], from) == from) return false;
        if (!std::exchange(isReached[target], true)) pending.push_back(target);
        return true;
    };
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (graph[index].isEntry() && !reach(kGraphStart, index)) return false;
    }
    for (size_t next = 0; next < pending.size(); ++next) {
        const NodeIndex index = pending[next];
        for (const NodeIndex successor : graph[index].successors) {
            if (isNode(successor) && !reach(index, successor)) return false;
        }
    }
    return pending.size() == graph.nodeCount();
}

// The nodes in layers by their distance along phones to the graph's end, which only phones reach; the word labels,
// which share no token with a phone, count as lying at the end. Empty where some node has no path to the end.
HeapVector<NodeIndex> layersByDistance(const Graph& graph, NodeIndex phoneCount, HeapVector<uint32_t>& distance) {
    distance.assign(graph.nodeCount(), kUnknownDistance);
    HeapVector<NodeIndex> byDistance;
    byDistance.reserve(graph.nodeCount());
    const auto reach = [&](NodeIndex index, uint32_t distanceOfIndex) {
        if (distance[index] != kUnknownDistance) return;
        distance[index] = distanceOfIndex;
        byDistance.push_back(index);
    };
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (index >= phoneCount || graph[index].isExit()) reach(index, 0);
    }
    // Breadth first, so that each layer follows the one before.
    for (size_t next = 0; next < byDistance.size(); ++next) {
        const NodeIndex index = byDistance[next];
        if (index >= phoneCount) continue;
        for (const NodeIndex predecessor : graph[index].predecessors) {
            if (isNode(predecessor)) reach(predecessor, distance[index] + 1);
        }
    }
    if (byDistance.size() != graph.nodeCount()) byDistance.clear();
    return byDistance;
}

// Minimising merges only nodes that read the same paths to the end. Such nodes lie equally far from it, and among their
// shortest paths the least, by tokens node by node, is the same. Each layer is ranked by that: by token, then by the
// least rank among the successors in the layer before; where no two nodes of a layer share a rank, minimising merges
// none. A word label counts as an end there too, but the last phones of all its words lie next to it, which is why the
// layers are counted along phones.
bool hasDistinctShortestPaths(const Graph& graph, NodeIndex phoneCount, const TokenIds& tokens) {
    HeapVector<uint32_t> distance;
    HeapVector<NodeIndex> byDistance = layersByDistance(graph, phoneCount, distance);
    if (byDistance.empty()) return false;

    HeapVector<uint32_t> rankOf(graph.nodeCount());
    HeapVector<std::pair<uint64_t, NodeIndex>> keyed;  // the token above the least rank, for each node of a layer
    for (size_t first = 0; first < byDistance.size();) {
        const uint32_t layer = distance[byDistance[first]];
        keyed.clear();
        for (size_t place = first; place < byDistance.size() && distance[byDistance[place]] == layer; ++place) {
            const NodeIndex index = byDistance[place];
            uint32_t leastRank = 0;
            if (layer > 0) {
                leastRank = UINT32_MAX;
                for (const NodeIndex successor : graph[index].successors) {
                    if (isNode(successor) && distance[successor] == layer - 1) {
                        leastRank = std::min(leastRank, rankOf[successor]);
                    }
                }
            }
            keyed.emplace_back(uint64_t{tokens.ofNode[index]} << 32 | leastRank, index);
        }
        std::sort(keyed.begin(), keyed.end());
        const auto sameKey = [](const auto& a, const auto& b) { return a.first == b.first; };
        if (std::adjacent_find(keyed.begin(), keyed.end(), sameKey) != keyed.end()) return false;
        for (const auto& [key, index] : keyed) rankOf[index] = static_cast<uint32_t>(first++);
    }
    return true;
}

}  // namespace

bool isSettledPhoneGraph(const Graph& graph) {
    const NodeIndex phoneCount = countLeadingPhones(graph);
    if (phoneCount == 0 || !hasMirroredLists(graph, phoneCount)) return false;
    const TokenIds tokens = numberTokens(graph);
    return isDeterministicAndReached(graph, tokens) && hasDistinctShortestPaths(graph, phoneCount, tokens);
}

}  // namespace zyn
