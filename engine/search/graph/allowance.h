// A few lines of grammar, or one rule, can describe a graph that no memory holds or that never stops changing. Whatever
// can blow a graph up therefore counts what it spends, in fixed figures, so that every build refuses the same input.
#pragma once

#include "search/graph/graph.h"
#include "search/graph/status.h"

namespace zyn {

// Roughly what a node and an arc take. Merely looking at either counts as one byte.
inline constexpr uint64_t kNodeBytes = 128;
inline constexpr uint64_t kArcBytes = 8;

// Half a million nodes: far more than a device could search in real time.
inline constexpr uint64_t kMaxWordGraphBytes = uint64_t{64} << 20;

inline uint64_t graphBytes(const Graph& graph) {
    uint64_t bytes = graph.pool.size();
    for (const Node& node : graph.nodes) bytes += kNodeBytes + kArcBytes * node.successors.size();
    return bytes;
}

// What one stage may spend. It grows with the input, so that size alone makes no stage fail.
class Allowance {
public:
    explicit Allowance(uint64_t inputBytes) : limit_(kMaxWordGraphBytes + kGrowthFactor * inputBytes) {}

    void spend(uint64_t bytes) { spent_ += bytes; }
    void spendOnScan(size_t arcCount) { spend(arcCount / kScannedArcsPerByte); }
    bool isExceeded() const { return spent_ > limit_; }
    // Whether spending that much more would exceed it.
    bool isExceededAfter(uint64_t bytes) const { return spent_ + bytes > limit_; }
    uint64_t spent() const { return spent_; }

private:
    static constexpr uint64_t kGrowthFactor = 4;
    static constexpr size_t kScannedArcsPerByte = 16;  // running through a list is cheap

    uint64_t limit_;
    uint64_t spent_ = 0;
};

// Sets the status and returns false.
inline bool grammarTooLarge(errorStatus& status) {
    return statusSetText(status, kStatusSizeOverflow, ": the grammar is too large");
}

}  // namespace zyn
