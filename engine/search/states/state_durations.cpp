#include "search/states/state_durations.h"

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

// Of those durations that are known.
class MeanDuration {
public:
    void add(int16_t duration) {
        if (duration == kNoDuration) return;
        sum_ += static_cast<uint16_t>(duration);
        ++count_;
    }

    int16_t valueOr(int16_t fallback) const { return count_ > 0 ? wrap16(sum_ / count_) : fallback; }

private:
    uint64_t sum_ = 0;
    uint32_t count_ = 0;
};

struct Bounds {
    int16_t shortest = kNoDuration;
    int16_t longest = kNoDuration;
};

// Real models know chains of a few states. The limit keeps a damaged one from exhausting the stack.
constexpr size_t kLongestChain = 64;

// The longest chains that the model knows decide, averaged over the branches of the graph. `match` is the model's node
// for the chain of `length` states that ends at `node`.
Bounds durationContextLookup(const durmodel& model, Neighbours side, const Graph& graph, NodeIndex node, uint32_t match,
                             size_t length) {
    MeanDuration shortest;
    MeanDuration longest;
    bool extended = false;
    for (const NodeIndex neighbour : side == Neighbours::kLeft ? graph[node].predecessors : graph[node].successors) {
        if (!graph.isState(neighbour) || length == kLongestChain) continue;
        const int32_t longer = durmodelFindChild(model, match, static_cast<uint16_t>(graph[neighbour].label));
        if (longer < 0) continue;
        const Bounds bounds =
            durationContextLookup(model, side, graph, neighbour, static_cast<uint32_t>(longer), length + 1);
        shortest.add(bounds.shortest);
        longest.add(bounds.longest);
        extended = true;
    }
    if (extended) return Bounds{shortest.valueOr(kNoDuration), longest.valueOr(kNoDuration)};
    return Bounds{model.nodes[match].firstValue, model.nodes[match].secondValue};
}

}  // namespace

void applyDurationModel(Graph& graph, const Names& names, uint16_t modelIndex, const durmodel& durations) {
    const std::optional<uint16_t> pause = findState(names, kSilencePhoneName, names.stateCount);
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        Node& node = graph[index];
        if (!node.isState() || node.modelIndex != modelIndex) continue;
        if (node.label == pause || node.label >= names.firstExtraState()) continue;

        MeanDuration shortest;
        MeanDuration longest;
        const uint16_t state = untiedState(names, static_cast<uint16_t>(node.label));
        for (const Neighbours side : {Neighbours::kLeft, Neighbours::kRight}) {
            const int32_t match = durmodelFind(side, std::span(&state, 1), durations);
            const Bounds bounds =
                match < 0 ? Bounds{}
                          : durationContextLookup(durations, side, graph, index, static_cast<uint32_t>(match), 1);
            shortest.add(bounds.shortest);
            longest.add(bounds.longest);
        }
        node.minDuration = shortest.valueOr(node.minDuration);
        node.maxDuration = longest.valueOr(node.maxDuration);
    }
}

}  // namespace zyn
