#include "search/phonology/settled_graph.h"

#include "search/graph/optimize.h"
#include "search/graph/ordering.h"
#include "search/graph/state_table.h"

namespace zyn {
namespace {

constexpr uint32_t kUnknownDistance = UINT32_MAX;

// A node, and a number that goes with it.
struct Tagged {
    uint32_t number;
    NodeIndex node;
};

// A token, and the number that goes with it, ordered field by field so that equal ones come side by side.
struct Keyed {
    uint32_t number;
    token key;

    auto fields() const {
        const NodeAttributes& values = key.attributes;
        return std::tie(number, key.label, key.wordLabel, key.modelIndex, key.kind, values.minDuration,
                        values.maxDuration, values.score, values.paramB, values.paramA, values.paramC, key.otherLabel);
    }
    bool operator<(const Keyed& other) const { return fields() < other.fields(); }
    bool operator==(const Keyed& other) const { return fields() == other.fields(); }
};

// Whether no two of the nodes share both their number and their token, as the optimisation reads it. Most groups
// hold one or two nodes, and two mostly differ in their label or their kind, which tell without the whole tokens.
bool areDistinct(const Graph& graph, std::span<const Tagged> tagged) {
    const auto keyOf = [&](const Tagged& one) { return Keyed{one.number, nodeToken(graph, one.node, kWordNode)}; };
    if (tagged.size() < 2) return true;
    if (tagged.size() == 2) {
        const Node& first = graph[tagged[0].node];
        const Node& second = graph[tagged[1].node];
        const bool differAtOnce = tagged[0].number != tagged[1].number || first.label != second.label ||
                                  (first.flags & kNodeKindMask) != (second.flags & kNodeKindMask);
        return differAtOnce || !(keyOf(tagged[0]) == keyOf(tagged[1]));
    }
    HeapVector<Keyed> keyed;
    keyed.reserve(tagged.size());
    std::ranges::transform(tagged, std::back_inserter(keyed), keyOf);
    std::sort(keyed.begin(), keyed.end());
    return std::adjacent_find(keyed.begin(), keyed.end()) == keyed.end();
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

// Whether minimising would merge no nodes. It merges only nodes that read the same paths to the end, which lie
// equally far from it. Take two such nodes that lie nearest the end: their successors in the layer before are the same
// nodes, since any two different ones would read the same paths and lie nearer still. So where no two nodes of a layer
// share both their token and their first successor in the layer before, none merge. A word label counts as an end
// there too, but the last phones of all its words lie next to it, which is why the layers are counted along phones.
bool hasDistinctLayers(const Graph& graph, NodeIndex phoneCount) {
    HeapVector<uint32_t> distance;
    const HeapVector<NodeIndex> byDistance = layersByDistance(graph, phoneCount, distance);
    if (byDistance.empty()) return false;

    HeapVector<Tagged> layer;
    for (size_t place = 0; place < byDistance.size();) {
        const uint32_t distanceOfLayer = distance[byDistance[place]];
        layer.clear();
        for (; place < byDistance.size() && distance[byDistance[place]] == distanceOfLayer; ++place) {
            const NodeIndex index = byDistance[place];
            const std::span<const NodeIndex> successors = graph[index].successors;
            // The lists are sorted, so of the same successors this finds the same one.
            const auto first = std::ranges::find_if(successors, [&](NodeIndex successor) {
                return distanceOfLayer > 0 && isNode(successor) && distance[successor] + 1 == distanceOfLayer;
            });
            layer.push_back({first == successors.end() ? kGraphEnd : *first, index});
        }
        if (!areDistinct(graph, layer)) return false;
    }
    return true;
}

}  // namespace

bool settlePhoneGraph(Graph& graph) {
    if (labelNodeMask(graph) != kWordNode || !tidyIfDeterministic(graph)) return false;
    const auto phoneCount =
        static_cast<NodeIndex>(std::ranges::find_if(graph.nodes, &Node::isWord) - graph.nodes.begin());
    if (!hasDistinctLayers(graph, phoneCount)) return false;
    sortGraphNodes(graph, SortMode::kPhones);
    return true;
}

}  // namespace zyn
