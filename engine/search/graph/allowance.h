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

// A few bytes of grammar can describe a graph that fits the allowances and yet takes seconds to build, far beyond
// what a device could search: each doubling of a phrase doubles it. So the word and phone graphs that a grammar text
// gives rise to hold at most so many nodes, or so many for each byte of the text where that is more, which leaves a
// long list of phrases all the room it needs. On the way, before it is determinised or minimised, and as states, a
// graph may hold a few times as many.
inline constexpr NodeIndex kMostGrammarNodes = 8192;
inline constexpr NodeIndex kGrammarNodesPerTextByte = 8;
inline constexpr NodeIndex kGrammarGraphGrowth = 4;
inline constexpr NodeIndex kUnlimitedNodes = UINT32_MAX;

inline NodeIndex mostGrammarNodes(size_t textBytes) {
    const uint64_t most = std::max<uint64_t>(kMostGrammarNodes, uint64_t{kGrammarNodesPerTextByte} * textBytes);
    return static_cast<NodeIndex>(std::min<uint64_t>(most, kUnlimitedNodes / kGrammarGraphGrowth));
}

// What the definitions of a grammar may hold together before they are determinised.
inline uint64_t mostGrammarBytes(size_t textBytes) {
    return std::min(kMaxWordGraphBytes, uint64_t{kGrammarGraphGrowth} * kNodeBytes * mostGrammarNodes(textBytes));
}

// Sets the status and returns false.
inline bool grammarTooLarge(errorStatus& status) {
    return statusSetText(status, kStatusSizeOverflow, ": the grammar is too large");
}

}  // namespace zyn
