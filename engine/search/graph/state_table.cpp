#include "search/graph/state_table.h"

#include <algorithm>
#include <numeric>

#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr uint32_t kHashMultiplier = 179;

uint32_t hashOf(std::span<const uint32_t> values) {
    return std::accumulate(values.begin(), values.end(), uint32_t{0},
                           [](uint32_t hash, uint32_t value) { return (hash + value) * kHashMultiplier; });
}

// Spreads every bit of the value over all bits of the result, so that sums of mixed values rarely meet.
uint32_t mixed(uint32_t value) {
    constexpr uint32_t kFirstMultiplier = 0x7FEB352D;
    constexpr uint32_t kSecondMultiplier = 0x846CA68B;
    value = (value ^ (value >> 16)) * kFirstMultiplier;
    value = (value ^ (value >> 15)) * kSecondMultiplier;
    return value ^ (value >> 16);
}

// Sets of thousands of nodes are common after a determinisation. Their members are mixed one by one and summed, which
// the processor does several at a time, where a chained hash would wait for each step.
uint32_t hashOfSet(std::span<const NodeIndex> members) {
    uint32_t sum = static_cast<uint32_t>(members.size());
    for (const NodeIndex member : members) sum += mixed(member);
    return sum;
}

// In a long phrase list most tokens share their label, and differ in the word or in a phrase's own values.
uint32_t hashOf(const token& key) {
    const uint32_t values[] = {key.label, key.wordLabel, static_cast<uint16_t>(key.attributes.paramA),
                               static_cast<uint16_t>(key.attributes.paramB)};
    return hashOf(values);
}

}  // namespace

token nodeToken(const Graph& graph, NodeIndex index, uint16_t labelMask) {
    const Node& node = graph[index];
    token result{node.label, node.modelIndex, static_cast<uint16_t>(node.flags & kNodeKindMask), node.attributes()};
    for (const NodeIndex successor : node.successors) {
        if (!isNode(successor) || !(graph[successor].flags & labelMask)) continue;
        (graph[successor].isWord() ? result.wordLabel : result.otherLabel) = graph[successor].label;
    }
    return result;
}

template <class Predicate>
uint32_t stateTable::find(uint32_t hash, Predicate matches) const {
    uint32_t id = buckets_[hash & (buckets_.size() - 1)];
    while (id != kNoState && !(links_[id].hash == hash && matches(id))) id = links_[id].next;
    return id;
}

void stateTable::enterInBucket(uint32_t id) {
    links_[id].next = std::exchange(buckets_[links_[id].hash & (buckets_.size() - 1)], id);
}

uint32_t stateTable::append(uint32_t hash) {
    const auto id = static_cast<uint32_t>(links_.size());
    if (id == buckets_.size()) {
        buckets_.assign(2 * buckets_.size(), kNoState);
        for (uint32_t earlier = 0; earlier < id; ++earlier) enterInBucket(earlier);
    }
    states_.emplace_back();
    links_.push_back({hash, kNoState});
    enterInBucket(id);
    return id;
}

uint32_t stateTable::addState(std::span<const NodeIndex> members) {
    const uint32_t hash = hashOfSet(members);
    uint32_t id = find(hash, [&](uint32_t other) { return std::ranges::equal(states_[other].memberSet, members); });
    if (id == kNoState) {
        id = append(hash);
        states_[id].memberSet.assign(members.begin(), members.end());
    }
    return id;
}

uint32_t stateTable::stateOfToken(const token& wanted) {
    if (key_ != kByToken) DBPanic("Cannot add by token; states organized by set!");
    const uint32_t hash = hashOf(wanted);
    uint32_t id = find(hash, [&](uint32_t other) { return tokens_[other] == wanted; });
    if (id == kNoState) {
        id = append(hash);
        tokens_.push_back(wanted);
    }
    return id;
}

}  // namespace zyn
