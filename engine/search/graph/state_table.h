// What determinisation and minimisation work with: sets of old nodes, each of which becomes one new node.
#pragma once

#include "search/graph/graph.h"

namespace zyn {

// What a path reads at a node. Its labels are part of it, so the states of different words or phones never merge.
struct token {
    uint32_t label = 0;
    uint16_t modelIndex = 0;
    uint16_t kind = 0;
    NodeAttributes attributes;
    uint32_t wordLabel = kNoLabel;
    uint32_t otherLabel = kNoLabel;  // of a phone label

    bool operator==(const token&) const = default;
};

token nodeToken(const Graph& graph, NodeIndex index, uint16_t labelMask);

// Sorted, without repeats.
using intSet = HeapVector<NodeIndex>;

struct determinizeState {
    intSet memberSet;
    ArcList stateArcs;  // the states that follow, and the end
    bool followsStart = false;
};

using stateVector = HeapVector<determinizeState>;

// Numbers states in the order in which they are added, and finds them again by token or by node set.
class stateTable {
public:
    enum Key { kByToken, kByNodeSet };

    explicit stateTable(Key key) : key_(key) {}

    // Both return the id of the state, which is new if there was none like it. A state found by token has no members.
    uint32_t addState(std::span<const NodeIndex> members);
    uint32_t stateOfToken(const token& wanted);

    stateVector& states() { return states_; }

private:
    static constexpr uint32_t kNoState = UINT32_MAX;

    struct Link {
        uint32_t hash;
        uint32_t next;  // in the same bucket
    };

    template <class Predicate>
    uint32_t find(uint32_t hash, Predicate matches) const;
    uint32_t append(uint32_t hash);
    void enterInBucket(uint32_t id);

    Key key_;
    stateVector states_;
    HeapVector<token> tokens_;
    HeapVector<Link> links_;
    HeapVector<uint32_t> buckets_ = {kNoState};  // a power of two of them
};

}  // namespace zyn
