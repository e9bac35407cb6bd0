// The duration model: two values for each state of a names object, refined by the chain of states beside it.
//
// It is a forest. Node s is the root for the left neighbours of state s, and node stateCount + s for its right ones;
// each step down adds the next neighbour.
#pragma once

#include "runtime/records/record.h"
#include "zyn/names.h"

namespace zyn {

inline constexpr int16_t kNoDuration = -1;

struct DurationNode {
    uint16_t key;  // a state
    int16_t firstValue;
    int16_t secondValue;
    uint16_t childCount;
    uint32_t* children;  // node indexes, sorted by their keys

    std::span<uint32_t> childSpan() const { return spanOf(children, childCount); }
};
template <>
inline constexpr const char* kTypeName<DurationNode> = "nn/durmodele";

}  // namespace zyn

struct durmodel {
    uint32_t namesChecksum;  // namesCrc of the names object that it belongs to
    uint32_t nodeCount;
    uint16_t stateCount;
    zyn::DurationNode* nodes;

    std::span<zyn::DurationNode> nodeSpan() const { return zyn::spanOf(nodes, nodeCount); }
};
template <>
inline constexpr const char* zyn::kTypeName<durmodel> = "nn/durmodel";
