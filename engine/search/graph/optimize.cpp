#include "search/graph/optimize.h"

#include <array>
#include <bit>
#include <numeric>
#include <optional>

#include "search/graph/allowance.h"
#include "search/graph/editing.h"
#include "search/graph/ordering.h"
#include "search/graph/partition.h"
#include "search/graph/state_table.h"

namespace zyn {
namespace {

// Lets the label nodes take part like any other, as exits.
void linkLabelNodes(Graph& graph, uint16_t labelMask) {
    for (Node& node : graph.nodes) {
        if (!(node.flags & labelMask)) continue;
        node.predecessors.clear();
        node.successors = {kGraphEnd};
    }
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        for (const NodeIndex successor : graph[index].successors) {
            if (isNode(successor) && (graph[successor].flags & labelMask)) {
                graph[successor].predecessors.push_back(index);
            }
        }
    }
}

// The nodes divided by their tokens.
Partition groupByToken(const Graph& graph, uint16_t labelMask) {
    stateTable table(stateTable::kByToken);
    HeapVector<uint32_t> tokenOf(graph.nodeCount());
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        tokenOf[index] = table.stateOfToken(nodeToken(graph, index, labelMask));
    }
    return {std::move(tokenOf), static_cast<uint32_t>(table.states().size())};
}

// The weights are read from a copy side by side: a state can have thousands of members, spread over the graph.
NodeFields mergedFields(const Graph& graph, std::span<const NodeWeights> weights, const intSet& members) {
    NodeFields fields = graph[members.front()];
    fields.flags &= kNodeKindMask;
    fields.scratch = 0;
    for (const NodeIndex member : std::span(members).subspan(1)) {
        for (size_t i = 0; i < fields.weights.size(); ++i) fields.weights[i] += weights[member][i];
    }
    return fields;
}

// The states in the order of their member sets, none of which is empty: by the first member, then those that share it
// by the second, and so on. Sets that begin alike are common after a determinisation, and a comparison of whole sets
// would read their long common beginnings again and again.
HeapVector<NodeIndex> orderOfMemberSets(const stateVector& states, NodeIndex nodeCount) {
    struct Alike {
        size_t begin, end, sharedCount;  // a stretch of the order whose sets share their first members
    };
    HeapVector<Alike> pending;

    // Most sets differ in their first member, by which they are counted out in one pass.
    HeapVector<uint32_t> firstWithFront(size_t{nodeCount} + 1);
    for (const determinizeState& state : states) ++firstWithFront[state.memberSet.front() + 1];
    std::partial_sum(firstWithFront.begin(), firstWithFront.end(), firstWithFront.begin());
    for (NodeIndex front = 0; front < nodeCount; ++front) {
        if (firstWithFront[front + 1] - firstWithFront[front] > 1) {
            pending.push_back({firstWithFront[front], firstWithFront[front + 1], 1});
        }
    }
    HeapVector<NodeIndex> order(states.size());
    for (NodeIndex id = 0; id < states.size(); ++id) order[firstWithFront[states[id].memberSet.front()]++] = id;

    HeapVector<uint64_t> keyed;  // the next member above the id, so that sorting reads no sets
    while (!pending.empty()) {
        const Alike alike = pending.back();
        pending.pop_back();
        const size_t begin = alike.begin, end = alike.end;
        size_t sharedCount = alike.sharedCount;  // named, not bound: lambdas below read it
        // Zero where a set ends, which comes before those that go on.
        const auto nextKey = [&](NodeIndex id) {
            const intSet& members = states[id].memberSet;
            return sharedCount < members.size() ? uint64_t{members[sharedCount]} + 1 : 0;
        };
        const auto stretch = std::span(order).subspan(begin, end - begin);
        const auto isShared = [&] {
            const uint64_t key = nextKey(stretch.front());
            return key != 0 && std::ranges::all_of(stretch, [&](NodeIndex id) { return nextKey(id) == key; });
        };
        while (isShared()) ++sharedCount;

        keyed.clear();
        for (const NodeIndex id : stretch) keyed.push_back(nextKey(id) << 32 | id);
        std::sort(keyed.begin(), keyed.end());
        for (auto first = keyed.begin(); first != keyed.end();) {
            const auto last = std::find_if(first, keyed.end(), [&](uint64_t key) { return key >> 32 != *first >> 32; });
            if (last - first > 1) {
                const auto place = static_cast<size_t>(first - keyed.begin());
                pending.push_back({begin + place, begin + place + (last - first), sharedCount + 1});
            }
            first = last;
        }
        std::ranges::transform(keyed, stretch.begin(), [](uint64_t key) { return static_cast<NodeIndex>(key); });
    }
    return order;
}

// Gives the nodes, placed in the order of their states, the arcs of those states, with sorted lists.
void linkInOrder(HeapVector<Node>& nodes, stateVector& states, std::span<const NodeIndex> order) {
    HeapVector<NodeIndex> placeOf(order.size());
    for (NodeIndex place = 0; place < order.size(); ++place) placeOf[order[place]] = place;

    HeapVector<uint32_t> predecessorCounts(nodes.size());
    for (NodeIndex place = 0; place < nodes.size(); ++place) {
        ArcList& successors = nodes[place].successors = std::move(states[order[place]].stateArcs);
        for (NodeIndex& successor : successors) {
            if (!isNode(successor)) continue;
            successor = placeOf[successor];
            ++predecessorCounts[successor];
        }
        arcListSort(successors);
    }
    for (NodeIndex place = 0; place < nodes.size(); ++place) {
        const bool followsStart = states[order[place]].followsStart;
        nodes[place].predecessors.reserve(predecessorCounts[place] + followsStart);
        if (followsStart) nodes[place].predecessors.push_back(kGraphStart);
    }
    // Walking the nodes in order lists each one's predecessors ascending.
    for (NodeIndex index = 0; index < nodes.size(); ++index) {
        for (const NodeIndex successor : nodes[index].successors) {
            if (isNode(successor)) nodes[successor].predecessors.push_back(index);
        }
    }
}

// Replaces the nodes of the graph by one per state of the source, which may be the graph itself. Keeping their order
// keeps the words, and so the word ids, in the grammar's. The nodes are put in their places before they get their
// arcs, sorted: renumbering and sorting millions of nodes afterwards would cost more. The source's nodes go last, so
// that the new lists take fresh memory in the order of the nodes rather than the scattered blocks of the old ones,
// which every later pass would read more slowly; the member sets go first, as they are as many.
void rebuildFromStates(Graph& graph, const Graph& source, stateVector states) {
    HeapVector<NodeWeights> weights(source.nodeCount());
    std::ranges::transform(source.nodes, weights.begin(), &Node::weights);
    Graph merged;
    merged.nodes.resize(states.size());
    for (NodeIndex id = 0; id < states.size(); ++id) {
        static_cast<NodeFields&>(merged[id]) = mergedFields(source, weights, states[id].memberSet);
    }
    weights = HeapVector<NodeWeights>();
    HeapVector<NodeIndex> order = orderOfMemberSets(states, source.nodeCount());
    const uint16_t labelMask = orderLabelNodesLast(merged, order);
    for (determinizeState& state : states) state.memberSet = intSet();

    moveIntoOrder(merged.nodes, order);
    linkInOrder(merged.nodes, states, order);
    for (Node& node : merged.nodes) {
        if (node.flags & labelMask) node.successors = node.predecessors = ArcList();
    }
    graph.nodes = std::move(merged.nodes);
}

// Sorts values below the bound in a few passes of a byte each, so that a long list costs no more per value than a
// short one.
void sortValuesBelow(HeapVector<uint32_t>& values, uint32_t bound, HeapVector<uint32_t>& spare) {
    constexpr size_t kFewValues = 64;  // below this, comparing costs less than counting
    constexpr uint32_t kDigitBits = 8;
    constexpr uint32_t kDigitMask = (1u << kDigitBits) - 1;
    if (values.size() < kFewValues) {
        std::sort(values.begin(), values.end());
        return;
    }
    spare.resize(values.size());
    for (uint32_t shift = 0; shift < 32 && (bound - 1) >> shift != 0; shift += kDigitBits) {
        std::array<uint32_t, kDigitMask + 1> firstOfDigit{};
        for (const uint32_t value : values) ++firstOfDigit[(value >> shift) & kDigitMask];
        std::exclusive_scan(firstOfDigit.begin(), firstOfDigit.end(), firstOfDigit.begin(), uint32_t{0});
        for (const uint32_t value : values) spare[firstOfDigit[(value >> shift) & kDigitMask]++] = value;
        values.swap(spare);
    }
}

// Numbers the nodes by their token's block first and their index second: the order in which the members of one state
// and the states that one set of targets leads to are listed. The ranks of a block follow each other, and within it
// rise with the nodes' indices.
class TokenOrder {
public:
    explicit TokenOrder(const Partition& tokens)
        : rankOf_(tokens.nodeCount()), nodeAt_(tokens.nodeCount()), endOfBlockAt_(tokens.nodeCount()) {
        const NodeIndex nodeCount = tokens.nodeCount();
        HeapVector<uint32_t> firstOfBlock(tokens.blockCount() + 1);
        for (NodeIndex node = 0; node < nodeCount; ++node) ++firstOfBlock[tokens.blockOf(node) + 1];
        std::partial_sum(firstOfBlock.begin(), firstOfBlock.end(), firstOfBlock.begin());
        const HeapVector<uint32_t> endOfBlock(firstOfBlock.begin() + 1, firstOfBlock.end());
        for (NodeIndex node = 0; node < nodeCount; ++node) {
            const uint32_t rank = firstOfBlock[tokens.blockOf(node)]++;
            rankOf_[node] = rank;
            nodeAt_[rank] = node;
            endOfBlockAt_[rank] = endOfBlock[tokens.blockOf(node)];
        }
    }

    uint32_t rankOf(NodeIndex node) const { return rankOf_[node]; }
    NodeIndex nodeAt(uint32_t rank) const { return nodeAt_[rank]; }
    uint32_t endOfBlockAt(uint32_t rank) const { return endOfBlockAt_[rank]; }  // the first rank of the next block
    uint32_t size() const { return static_cast<uint32_t>(nodeAt_.size()); }

private:
    HeapVector<uint32_t> rankOf_;
    HeapVector<NodeIndex> nodeAt_;
    HeapVector<uint32_t> endOfBlockAt_;
};

// The successors of every node by rank, side by side in the order of the ranks: the subset construction reads them for
// every member of every state, and lists spread over the heap would cost a cache miss each. Label nodes lead to the
// end, which makes them take part like any other.
class TargetRanks {
public:
    TargetRanks(const Graph& graph, uint16_t labelMask, const TokenOrder& order)
        : firstTarget_(order.size() + 1), scanCostBefore_(order.size() + 1), endsBefore_(order.size() + 1) {
        for (uint32_t rank = 0; rank < order.size(); ++rank) {
            const Node& node = graph[order.nodeAt(rank)];
            firstTarget_[rank] = static_cast<uint32_t>(targets_.size());
            const bool isLabel = node.flags & labelMask;
            bool reachesEnd = isLabel;
            for (const NodeIndex successor : isLabel ? std::span<const NodeIndex>() : std::span(node.successors)) {
                if (isNode(successor)) {
                    targets_.push_back(order.rankOf(successor));
                } else {
                    reachesEnd = true;
                }
            }
            scanCostBefore_[rank + 1] = scanCostBefore_[rank] + (isLabel ? 1 : node.successors.size());
            endsBefore_[rank + 1] = endsBefore_[rank] + reachesEnd;
        }
        firstTarget_.back() = static_cast<uint32_t>(targets_.size());
    }

    // Of the ranks from first up to end.
    std::span<const uint32_t> targetsOf(uint32_t first, uint32_t end) const {
        return std::span(targets_).subspan(firstTarget_[first], firstTarget_[end] - firstTarget_[first]);
    }
    uint64_t scanCostOf(uint32_t first, uint32_t end) const {  // what looking at the nodes spends
        return scanCostBefore_[end] - scanCostBefore_[first];
    }
    bool anyReachesEnd(uint32_t first, uint32_t end) const { return endsBefore_[end] != endsBefore_[first]; }

private:
    HeapVector<uint32_t> firstTarget_;
    HeapVector<uint32_t> targets_;
    HeapVector<uint64_t> scanCostBefore_;
    HeapVector<uint32_t> endsBefore_;
};

// The targets of one round, each once, handed out in ascending order. A round often reaches a good part of the graph,
// and then one sweep over a bit per rank costs less than sorting what it reached; a few targets are listed and sorted.
class TargetSet {
public:
    explicit TargetSet(uint32_t bound) : bound_(bound), marks_(bound / kWordBits + 1) {}

    // A round that adds at most that many.
    void begin(size_t mostTargets) {
        listing_ = mostTargets * kWordsPerSortedValue < marks_.size();
        listed_.clear();
    }

    void add(uint32_t rank) {
        if (listing_) {
            list(rank);
        } else {
            marks_[rank / kWordBits] |= bitOf(rank);
        }
    }

    void add(std::span<const uint32_t> ranks) {
        if (listing_) {
            for (const uint32_t rank : ranks) list(rank);
            return;
        }
        // Neighbouring ranks share a word, which is gathered in a register rather than written again and again.
        uint32_t wordIndex = 0;
        uint64_t bits = 0;
        for (const uint32_t rank : ranks) {
            if (rank / kWordBits != wordIndex) {
                marks_[wordIndex] |= std::exchange(bits, 0);
                wordIndex = rank / kWordBits;
            }
            bits |= bitOf(rank);
        }
        marks_[wordIndex] |= bits;
    }

    // Empties the set. It returns the targets as stretches of ranks, ascending, each by its first rank and the rank
    // after its last; that lasts until the next round.
    std::span<const uint32_t> takeStretches() {
        stretches_.clear();
        if (listing_) {
            for (const uint32_t rank : listed_) marks_[rank / kWordBits] = 0;
            sortValuesBelow(listed_, bound_, spare_);
            for (const uint32_t rank : listed_) {
                if (!stretches_.empty() && stretches_.back() == rank) {
                    ++stretches_.back();
                } else {
                    stretches_.push_back(rank);
                    stretches_.push_back(rank + 1);
                }
            }
            return stretches_;
        }
        // A stretch begins at a mark whose lower neighbour is clear, and ends after one whose upper neighbour is.
        stretches_.resize(size_t{bound_} + 1);
        size_t firstCount = 0;
        size_t lastCount = 0;
        uint64_t lower = 0;
        for (uint32_t wordIndex = 0; wordIndex < marks_.size(); ++wordIndex) {
            const uint64_t bits = std::exchange(marks_[wordIndex], 0);
            const uint64_t upper = wordIndex + 1 < marks_.size() ? marks_[wordIndex + 1] : 0;
            const uint32_t base = wordIndex * kWordBits;
            for (uint64_t firsts = bits & ~(bits << 1 | lower >> (kWordBits - 1)); firsts != 0; firsts &= firsts - 1) {
                stretches_[2 * firstCount++] = base + static_cast<uint32_t>(std::countr_zero(firsts));
            }
            for (uint64_t lasts = bits & ~(bits >> 1 | upper << (kWordBits - 1)); lasts != 0; lasts &= lasts - 1) {
                stretches_[2 * lastCount++ + 1] = base + static_cast<uint32_t>(std::countr_zero(lasts)) + 1;
            }
            lower = bits;
        }
        return std::span(stretches_).first(2 * firstCount);
    }

private:
    static constexpr uint32_t kWordBits = 64;
    // Sorting a value costs about as much as sweeping that many words.
    static constexpr size_t kWordsPerSortedValue = 4;

    static uint64_t bitOf(uint32_t rank) { return uint64_t{1} << (rank % kWordBits); }

    void list(uint32_t rank) {
        uint64_t& word = marks_[rank / kWordBits];
        if (word & bitOf(rank)) return;
        word |= bitOf(rank);
        listed_.push_back(rank);
    }

    uint32_t bound_;
    HeapVector<uint64_t> marks_;
    bool listing_ = true;
    HeapVector<uint32_t> listed_;
    HeapVector<uint32_t> spare_;
    HeapVector<uint32_t> stretches_;
};

// Finds the sets of nodes that some sequence of tokens leads to. Members come in long stretches of ranks, whose
// targets, arc counts and ends lie side by side; so while it runs, a state lists its members as stretches, each by its
// first rank and the rank after its last. That keeps the sets small to hash, compare and store.
class SubsetConstruction {
public:
    SubsetConstruction(const Graph& graph, uint16_t labelMask, Partition tokens, NodeIndex mostStates)
        : mostStates_(mostStates),
          graph_(graph),
          tokens_(std::move(tokens)),
          order_(tokens_),
          targets_(graph, labelMask, order_),
          reached_(order_.size()),
          allowance_(graphBytes(graph)) {}

    std::optional<stateVector> run() {
        stateVector& states = table_.states();
        const ArcList entries = entryNodes(graph_);
        reached_.begin(entries.size());
        for (const NodeIndex entry : entries) reached_.add(order_.rankOf(entry));
        for (const uint32_t id : statesOfTargets()) states[id].followsStart = true;

        for (uint32_t id = 0; id < states.size(); ++id) {
            const bool isFinal = collectSuccessors(states[id].memberSet);
            ArcList arcs = statesOfTargets();
            if (isFinal) arcs.push_back(kGraphEnd);
            allowance_.spend(kArcBytes * arcs.size());
            if (allowance_.isExceeded() || states.size() > mostStates_) return std::nullopt;
            states[id].stateArcs = std::move(arcs);
        }
        for (determinizeState& state : states) state.memberSet = membersOf(state.memberSet);
        return std::move(states);
    }

    // Whether a run that failed made more states than it may.
    bool madeTooMany() { return table_.states().size() > mostStates_; }

private:
    intSet membersOf(std::span<const uint32_t> stretches) const {
        intSet members;
        for (size_t stretch = 0; stretch < stretches.size(); stretch += 2) {
            for (uint32_t rank = stretches[stretch]; rank < stretches[stretch + 1]; ++rank) {
                members.push_back(order_.nodeAt(rank));
            }
        }
        return members;
    }

    // True when the end is among them.
    bool collectSuccessors(std::span<const uint32_t> stretches) {
        uint64_t scanned = 0;
        bool reachesEnd = false;
        for (size_t stretch = 0; stretch < stretches.size(); stretch += 2) {
            scanned += targets_.scanCostOf(stretches[stretch], stretches[stretch + 1]);
            reachesEnd |= targets_.anyReachesEnd(stretches[stretch], stretches[stretch + 1]);
        }
        allowance_.spend(scanned);

        reached_.begin(scanned);  // a node has no more targets than arcs to look at
        for (size_t stretch = 0; stretch < stretches.size(); stretch += 2) {
            reached_.add(targets_.targetsOf(stretches[stretch], stretches[stretch + 1]));
        }
        return reachesEnd;
    }

    // One state for each token among the targets reached, in the order of the tokens' blocks. A stretch that runs past
    // the end of a block is cut there.
    ArcList statesOfTargets() {
        ArcList ids;
        uint32_t endOfBlock = 0;
        size_t memberCount = 0;
        const auto addState = [&] {
            if (stretches_.empty()) return;
            const size_t knownCount = table_.states().size();
            ids.push_back(table_.addState(stretches_));
            if (ids.back() == knownCount) allowance_.spend(kNodeBytes + sizeof(NodeIndex) * memberCount);
            stretches_.clear();
            memberCount = 0;
        };
        const std::span<const uint32_t> reached = reached_.takeStretches();
        for (size_t stretch = 0; stretch < reached.size(); stretch += 2) {
            for (uint32_t first = reached[stretch]; first < reached[stretch + 1];) {
                if (first >= endOfBlock) {
                    addState();
                    endOfBlock = order_.endOfBlockAt(first);
                }
                const uint32_t end = std::min(reached[stretch + 1], endOfBlock);
                stretches_.push_back(first);
                stretches_.push_back(end);
                memberCount += end - first;
                first = end;
            }
        }
        addState();
        return ids;
    }

    const NodeIndex mostStates_;
    const Graph& graph_;
    const Partition tokens_;
    const TokenOrder order_;
    const TargetRanks targets_;
    TargetSet reached_;
    intSet stretches_;
    Allowance allowance_;
    stateTable table_{stateTable::kByNodeSet};
};

// The blocks that the node's successors lie in, and the end.
ArcList successorClasses(const Node& node, const Partition& partition) {
    ArcList classes = node.successors;
    for (NodeIndex& entry : classes) {
        if (isNode(entry)) entry = partition.blockOf(entry);
    }
    arcListSort(classes);
    return classes;
}

bool isDeterministic(const Graph& graph, const Partition& partition) {
    return std::all_of(graph.nodes.begin(), graph.nodes.end(), [&](const Node& node) {
        return node.successors.size() < 2 || successorClasses(node, partition).size() == node.successors.size();
    });
}

// Splits blocks until all members of each lead to the same blocks. Where a node has at most one successor per block,
// the larger half of a split tells nothing that the whole and the smaller half do not.
void refine(Partition& partition, const Graph& graph, bool smallerHalfSuffices) {
    HeapVector<uint32_t> work(partition.blockCount());
    std::iota(work.begin(), work.end(), 0);
    HeapVector<NodeIndex> members;
    while (!work.empty()) {
        const std::span<const NodeIndex> block = partition.members(work.back());
        members.assign(block.begin(), block.end());
        work.pop_back();
        for (const NodeIndex member : members) {
            for (const NodeIndex predecessor : graph[member].predecessors) {
                if (isNode(predecessor)) partition.pick(predecessor);
            }
        }
        partition.splitOffPicked([&](uint32_t larger, uint32_t smaller) {
            if (!smallerHalfSuffices) work.push_back(larger);
            work.push_back(smaller);
        });
    }
}

stateVector statesOfBlocks(const Graph& graph, const Partition& partition) {
    stateVector states(partition.blockCount());
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        determinizeState& state = states[partition.blockOf(index)];
        if (state.memberSet.empty()) state.stateArcs = successorClasses(graph[index], partition);
        state.memberSet.push_back(index);
        state.followsStart |= graph[index].isEntry();
    }
    return states;
}

// Takes the predecessors from the successors, and gives every node the fields of a merged node.
void relinkAsRebuilt(Graph& graph) {
    for (Node& node : graph.nodes) {
        node.flags &= kNodeKindMask;
        node.scratch = 0;
        const bool isEntry = node.isEntry();
        node.predecessors.clear();
        if (isEntry) node.predecessors.push_back(kGraphStart);
    }
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        for (const NodeIndex successor : graph[index].successors) {
            if (isNode(successor)) graph[successor].predecessors.push_back(index);
        }
    }
}

// Where no two nodes merge, a rebuild would give the graph back in its own order, with the predecessors taken from the
// successors and the fields of a merged node. That is done in place.
void tidyAsRebuilt(Graph& graph) {
    relinkAsRebuilt(graph);
    separateLabelNodes(graph);
    sortGraphArcs(graph);
}

// Whether the subset construction would make every node a state of its own: each can be reached, and neither the start
// nor any node leads to two nodes of one token. Label nodes must lead nowhere, as the construction takes them to.
bool givesEveryNodeAState(const Graph& graph, const Partition& tokens, uint16_t labelMask) {
    HeapVector<NodeIndex> lastLeadingTo(tokens.blockCount(), kGraphEnd);  // by token
    HeapVector<uint8_t> isReached(graph.nodeCount());
    HeapVector<NodeIndex> pending;
    const auto reachAll = [&](NodeIndex from, std::span<const NodeIndex> targets) {
        for (const NodeIndex target : targets) {
            if (!isNode(target)) continue;
            if (std::exchange(lastLeadingTo[tokens.blockOf(target)], from) == from) return false;
            if (!std::exchange(isReached[target], true)) pending.push_back(target);
        }
        return true;
    };
    if (!reachAll(kGraphStart, entryNodes(graph))) return false;
    for (size_t next = 0; next < pending.size(); ++next) {
        const Node& node = graph[pending[next]];
        if (node.flags & labelMask) {
            if (std::ranges::any_of(node.successors, isNode)) return false;
        } else if (!reachAll(pending[next], node.successors)) {
            return false;
        }
    }
    return pending.size() == graph.nodeCount();
}

// Where every node would be a state of its own, the rebuild gives the graph back as tidyAsRebuilt leaves it, and that
// costs much less. Such a construction never exceeds its allowance: for each node it spends less than four times what
// the node takes.
bool tidyIfDeterministic(Graph& graph, const Partition& tokens, uint16_t labelMask) {
    if (!givesEveryNodeAState(graph, tokens, labelMask)) return false;
    tidyAsRebuilt(graph);
    return true;
}

// Whether tidyAsRebuilt would leave every node in its place and every successor list in its order, which leaves every
// token as it is: a token reads the last label node of each kind among the successors.
bool isInTidyOrder(const Graph& graph, uint16_t labelMask) {
    const auto placeOfKind = [labelMask](const Node& node) {  // path nodes, word labels, phone labels
        const uint16_t labelKind = node.flags & labelMask;
        return labelKind & kPhoneNode ? 2 : labelKind != 0;
    };
    return std::ranges::is_sorted(graph.nodes, {}, placeOfKind) &&
           std::ranges::all_of(graph.nodes, [](const Node& node) { return arcListIsSorted(node.successors); });
}

// What is known of a graph before it is minimised.
struct GraphState {
    bool isTidy;           // as a rebuild or tidyAsRebuilt leaves it
    bool isDeterministic;  // no node leads to two nodes of one token
};

// Merges the nodes from which the same paths lead to the end, in a graph whose label nodes are linked and whose tokens
// the partition groups. A tidy graph needs no tidying where no node merges, only its label nodes unlinked again.
void minimizeLinked(Graph& graph, uint16_t labelMask, Partition partition, GraphState known) {
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (graph[index].isExit()) partition.pick(index);
    }
    partition.splitOffPicked([](uint32_t, uint32_t) {});
    refine(partition, graph, known.isDeterministic || isDeterministic(graph, partition));
    if (partition.blockCount() < graph.nodeCount()) {
        rebuildFromStates(graph, graph, statesOfBlocks(graph, partition));
    } else if (known.isTidy) {
        clearListsOfKind(graph, labelMask);
    } else {
        tidyAsRebuilt(graph);
    }
}

// Of a graph that a rebuild or tidyAsRebuilt left, whose tokens the partition groups. Its label nodes have no arcs, and
// those that the linking gives them lead nowhere, so the tokens are the same with the links as without.
void minimizeTidy(Graph& graph, uint16_t labelMask, Partition tokens, bool isDeterministic) {
    linkLabelNodes(graph, labelMask);
    minimizeLinked(graph, labelMask, std::move(tokens), {.isTidy = true, .isDeterministic = isDeterministic});
}

// Of a graph that a rebuild or tidyAsRebuilt left.
void minimizeTidyGraph(Graph& graph) {
    const uint16_t labelMask = labelNodeMask(graph);
    minimizeTidy(graph, labelMask, groupByToken(graph, labelMask), false);
}

// Determinises and minimises in place a graph that is deterministic already, as tidyIfDeterministic. Where tidying
// would move no node and sort no list, it changes no token: the tokens found for the check serve the minimisation
// too, and the check stands for that of the minimisation. False, with no change, where the graph is not deterministic.
bool minimizeIfDeterministic(Graph& graph, Partition& tokens, uint16_t labelMask) {
    if (!givesEveryNodeAState(graph, tokens, labelMask)) return false;
    if (isInTidyOrder(graph, labelMask)) {
        // Of the tidying, separating the label nodes would only empty their lists, which linking them sets anew, and
        // sorting would find every list sorted: the predecessors come ascending.
        relinkAsRebuilt(graph);
        minimizeTidy(graph, labelMask, std::move(tokens), true);
    } else {
        tidyAsRebuilt(graph);
        minimizeTidyGraph(graph);
    }
    return true;
}

// How a determinisation ended. An optimisation that goes over the allowance leaves the graph as it was; one that
// makes too many nodes fails.
enum class Determinized { kDone, kTooManyNodes, kOverAllowance };

// Leaves the target untouched when it fails.
Determinized determinizeInto(Graph& target, const Graph& source, uint16_t labelMask, Partition tokens,
                             NodeIndex mostStates = kUnlimitedNodes) {
    SubsetConstruction construction(source, labelMask, std::move(tokens), mostStates);
    std::optional<stateVector> states = construction.run();
    if (!states) return construction.madeTooMany() ? Determinized::kTooManyNodes : Determinized::kOverAllowance;
    rebuildFromStates(target, source, std::move(*states));
    return Determinized::kDone;
}

}  // namespace

bool determinizeGraph(Graph& graph) {
    const uint16_t labelMask = labelNodeMask(graph);
    Partition tokens = groupByToken(graph, labelMask);
    return tidyIfDeterministic(graph, tokens, labelMask) ||
           determinizeInto(graph, graph, labelMask, std::move(tokens)) == Determinized::kDone;
}

bool tidyIfDeterministic(Graph& graph) {
    const uint16_t labelMask = labelNodeMask(graph);
    return tidyIfDeterministic(graph, groupByToken(graph, labelMask), labelMask);
}

void minimizeGraph(Graph& graph) {
    const uint16_t labelMask = labelNodeMask(graph);
    linkLabelNodes(graph, labelMask);
    minimizeLinked(graph, labelMask, groupByToken(graph, labelMask), {.isTidy = false, .isDeterministic = false});
}

bool determinizeAndMinimize(Graph& graph, NodeIndex mostNodes) {
    const uint16_t labelMask = labelNodeMask(graph);
    Partition tokens = groupByToken(graph, labelMask);
    const bool fits = graph.nodeCount() <= mostNodes;  // as determinising a graph that is deterministic leaves it
    if (minimizeIfDeterministic(graph, tokens, labelMask)) return fits;
    if (determinizeInto(graph, graph, labelMask, std::move(tokens), mostNodes) != Determinized::kDone) return false;
    minimizeTidyGraph(graph);
    return true;
}

bool optimizeGraph(Graph& graph, NodeIndex mostNodes) {
    const uint16_t labelMask = labelNodeMask(graph);
    const SortMode mode = labelMask & kPhoneNode ? SortMode::kStates : SortMode::kPhones;
    Partition tokens = groupByToken(graph, labelMask);
    // Minimising never adds nodes, so a graph that is deterministic already is optimised in place.
    if (minimizeIfDeterministic(graph, tokens, labelMask)) {
        sortGraphNodes(graph, mode);
        return true;
    }
    // Built beside the graph rather than in a copy of it, which would copy every list only to let it go.
    Graph optimized{.nodes = {}, .pool = graph.pool, .name = graph.name};
    const Determinized determinized = determinizeInto(optimized, graph, labelMask, std::move(tokens), mostNodes);
    if (determinized != Determinized::kDone) return determinized == Determinized::kOverAllowance;
    minimizeTidyGraph(optimized);
    if (optimized.nodeCount() > graph.nodeCount()) return true;
    sortGraphNodes(optimized, mode);
    graph = std::move(optimized);
    return true;
}

}  // namespace zyn
