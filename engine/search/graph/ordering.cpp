#include "search/graph/ordering.h"

#include <functional>
#include <numeric>
#include <queue>
#include <span>

#include "search/graph/allowance.h"
#include "search/graph/editing.h"

namespace zyn {
namespace {

// A list of nodes for each node, all side by side.
struct NodeLists {
    HeapVector<uint32_t> first;  // into entries, by node, and one more
    HeapVector<NodeIndex> entries;

    std::span<const NodeIndex> of(NodeIndex index) const {
        return std::span(entries).subspan(first[index], first[index + 1] - first[index]);
    }
};

// The lists on one side of the nodes, as the graph holds them.
struct GraphSide {
    const Graph& graph;
    ArcList Node::*side;

    std::span<const NodeIndex> of(NodeIndex index) const {
        const ArcList& list = graph[index].*side;
        return {list.begin(), list.size()};
    }
};

// Whether one of a node's predecessors is the node itself or a later one before `end`. A plain loop, which the
// compiler puts in line where the sort asks it of every node.
bool leadsBack(std::span<const NodeIndex> predecessors, NodeIndex index, NodeIndex end) {
    for (const NodeIndex predecessor : predecessors) {
        if (predecessor >= index && predecessor < end) return true;
    }
    return false;
}

// Tracks which nodes of a range still wait for a place in the order.
class Placement {
public:
    Placement(const Graph& graph, NodeIndex first, NodeIndex end, Allowance allowance = Allowance(0))
        : graph_(graph), first_(first), waiting_(end), allowance_(allowance) {
        std::fill(waiting_.begin() + first, waiting_.end(), true);
    }

    // Picks loop nodes below the bound until nothing waits, each time the one that frees the most.
    HeapVector<NodeIndex> breakLoops(NodeIndex bound) {
        placeReadyNodes();
        HeapVector<NodeIndex> loopNodes;
        if (std::none_of(waiting_.begin() + first_, waiting_.begin() + bound, std::identity())) return loopNodes;

        copyWaitingLists();
        trials_.assign(bound, {});
        stretches_.assign((bound + kStretchLength - 1) / kStretchLength, {});
        firstReading_.assign(end(), kNoReading);
        mostReadings_ = std::clamp(kReadingsPerNode * end(), kLeastReadingRoom, kMostReadingRoom);
        for (NodeIndex root = pickCycleRoot(bound); isNode(root); root = pickCycleRoot(bound)) {
            loopNodes.push_back(root);
            commitRoot(root);
        }
        // Trying every candidate is cubic at worst. Where that took too long, back arcs pick out the rest.
        for (NodeIndex index = first_; index < bound; ++index) {
            if (waiting_[index] && leadsBack(predecessors_.of(index), index, end())) loopNodes.push_back(index);
        }
        return loopNodes;
    }

    // Appends the other nodes to the order as ascending sweeps would, each of which takes every node whose
    // predecessors are in by the time the sweep comes to it. The nodes that are ready when a sweep begins, and those
    // that become ready ahead of it, are taken in ascending order; the ones that become ready behind it wait for the
    // next sweep. So a chain numbered backwards costs no more than one numbered forwards.
    void completeOrder(HeapVector<NodeIndex>& order) {
        for (const NodeIndex index : order) waiting_[index] = false;
        if (std::none_of(waiting_.begin() + first_, waiting_.end(), std::identity())) return;
        HeldUp heldUp = findHeldUpNodes();

        // A sweep takes its nodes in ascending order from those ready when it began, sorted, and those that became
        // ready ahead of it, which only a heap need hold.
        HeapVector<NodeIndex> thisSweep;
        std::priority_queue<NodeIndex, HeapVector<NodeIndex>, std::greater<>> freedAhead;
        HeapVector<NodeIndex> nextSweep;
        for (NodeIndex index = first_; index < end(); ++index) {
            if (waiting_[index] && heldUp.waitingPredecessors[index] == 0) nextSweep.push_back(index);
        }
        while (!nextSweep.empty()) {
            std::swap(thisSweep, nextSweep);  // which keeps the room of both from one sweep to the next
            nextSweep.clear();
            std::sort(thisSweep.begin(), thisSweep.end());
            for (auto ready = thisSweep.begin(); ready != thisSweep.end() || !freedAhead.empty();) {
                const bool fromHeap = ready == thisSweep.end() || (!freedAhead.empty() && freedAhead.top() < *ready);
                const NodeIndex index = fromHeap ? freedAhead.top() : *ready++;
                if (fromHeap) freedAhead.pop();
                waiting_[index] = false;
                order.push_back(index);
                for (const NodeIndex successor : heldUp.by(index)) {
                    if (--heldUp.waitingPredecessors[successor] > 0) continue;
                    if (successor > index) {
                        freedAhead.push(successor);
                    } else {
                        nextSweep.push_back(successor);
                    }
                }
            }
        }
        for (NodeIndex index = first_; index < end(); ++index) {
            if (waiting_[index]) order.push_back(index);  // only behind a loop that nothing broke
        }
    }

private:
    NodeIndex end() const { return static_cast<NodeIndex>(waiting_.size()); }
    bool waits(NodeIndex index, NodeIndex bound) const { return index < bound && waiting_[index]; }
    // A plain loop, which the compiler puts in line where it calls the unrolled search of the library. What looking
    // costs is added to `spent`.
    bool anyWaits(std::span<const NodeIndex> list, NodeIndex bound, uint64_t& spent) {
        size_t passed = 0;
        while (passed < list.size() && !waits(list[passed], bound)) ++passed;
        spent += passed;
        if (passed == list.size()) return false;
        if (recording_) seenWaiting_.push_back(list[passed]);
        return true;
    }

    // For each waiting node, how many of its predecessor entries wait; for each node, the waiting nodes whose
    // predecessors it is among, once for each entry.
    struct HeldUp {
        HeapVector<uint32_t> waitingPredecessors;
        NodeLists held;

        std::span<const NodeIndex> by(NodeIndex index) const { return held.of(index); }
    };

    HeldUp findHeldUpNodes() const {
        HeldUp heldUp{HeapVector<uint32_t>(end()), {HeapVector<uint32_t>(end() + 1), {}}};
        const auto forEachWaitingArc = [&](auto visit) {
            for (NodeIndex index = first_; index < end(); ++index) {
                if (!waiting_[index]) continue;
                for (const NodeIndex predecessor : graph_[index].predecessors) {
                    if (waits(predecessor, end())) visit(predecessor, index);
                }
            }
        };
        HeapVector<uint32_t>& firstHeld = heldUp.held.first;
        forEachWaitingArc([&](NodeIndex predecessor, NodeIndex index) {
            ++heldUp.waitingPredecessors[index];
            ++firstHeld[predecessor + 1];
        });
        std::partial_sum(firstHeld.begin(), firstHeld.end(), firstHeld.begin());
        heldUp.held.entries.resize(firstHeld.back());
        HeapVector<uint32_t> nextHeld(firstHeld.begin(), firstHeld.end() - 1);
        forEachWaitingArc(
            [&](NodeIndex predecessor, NodeIndex index) { heldUp.held.entries[nextHeld[predecessor]++] = index; });
        return heldUp;
    }

    // Places the pending nodes that nothing `behind` them holds up, and then tries those `onward` of them.
    template <class Side>
    void release(NodeIndex bound, const Side& behind, const Side& onward) {
        // Charged once at the end, which nothing in between reads: a sum of its own stays in a register, where the
        // allowance would be written back after every store to the byte flags.
        uint64_t spent = 0;
        while (!pending_.empty()) {
            const NodeIndex index = pending_.back();
            pending_.pop_back();
            ++spent;
            if (!waits(index, bound)) continue;
            if (recording_) seenWaiting_.push_back(index);
            if (anyWaits(behind.of(index), bound, spent)) continue;
            waiting_[index] = false;
            placed_.push_back(index);
            // Most lists hold a node or two, which an insert of a range spends more time calling for than copying.
            for (const NodeIndex next : onward.of(index)) pending_.push_back(next);
        }
        allowance_.spend(spent);
    }

    void placeReadyNodes() {
        for (NodeIndex index = first_; index < end(); ++index) pending_.push_back(index);
        release(end(), GraphSide{graph_, &Node::predecessors}, GraphSide{graph_, &Node::successors});
    }

    // The choosing reads the lists of a few waiting nodes scattered over the graph in every trial, and from copies
    // side by side it meets far fewer cache misses than from the nodes and their blocks. A node that waits no longer
    // never waits again, so the lists of the others are never read.
    void copyWaitingLists() {
        predecessors_ = {HeapVector<uint32_t>(end() + 1), {}};
        successors_ = {HeapVector<uint32_t>(end() + 1), {}};
        const auto append = [this](NodeLists& lists, const ArcList& list, NodeIndex index) {
            if (waiting_[index]) lists.entries.insert(lists.entries.end(), list.begin(), list.end());
            lists.first[index + 1] = static_cast<uint32_t>(lists.entries.size());
        };
        for (NodeIndex index = first_; index < end(); ++index) {
            append(predecessors_, graph_[index].predecessors, index);
            append(successors_, graph_[index].successors, index);
        }
    }

    // Places the root regardless, and all that it frees in either direction; placed_ then lists them.
    void placeFromNode(NodeIndex bound, NodeIndex root) {
        waiting_[root] = false;
        placed_ = {root};
        pending_.assign(successors_.of(root).begin(), successors_.of(root).end());
        release(bound, predecessors_, successors_);
        pending_.assign(predecessors_.of(root).begin(), predecessors_.of(root).end());
        release(bound, successors_, predecessors_);
    }

    // kGraphEnd when nothing waits below the bound, or the allowance is exceeded. A stretch whose waiting candidates
    // all have kept trials, and which the allowance covers, is taken whole from its summary: that spends and finds
    // what trying them one by one would.
    NodeIndex pickCycleRoot(NodeIndex bound) {
        Choice choice;
        for (size_t number = first_ / kStretchLength; number < stretches_.size(); ++number) {
            const Stretch& stretch = summarise(number, bound);
            if (stretch.isKept && !allowance_.isExceededAfter(stretch.spentBeforeLast)) {
                allowance_.spend(stretch.spent);
                choice.consider(stretch.best, stretch.mostPlaced);
                continue;
            }
            stretches_[number].isCurrent = false;
            const NodeIndex stop = std::min<NodeIndex>(bound, (number + 1) * kStretchLength);
            for (NodeIndex candidate = std::max<NodeIndex>(first_, number * kStretchLength); candidate < stop;
                 ++candidate) {
                if (!waiting_[candidate]) continue;
                if (allowance_.isExceeded()) return kGraphEnd;
                choice.consider(candidate, tryRoot(bound, candidate));
            }
        }
        return choice.best;
    }

    // The first candidate that places the most so far.
    struct Choice {
        NodeIndex best = kGraphEnd;
        size_t mostPlaced = 0;

        void consider(NodeIndex candidate, size_t placedCount) {
            if (placedCount <= mostPlaced) return;
            best = candidate;
            mostPlaced = placedCount;
        }
    };

    // What the kept trials of a stretch of candidates found together.
    struct Stretch {
        uint64_t spent = 0;
        // By all but the last waiting candidate: the most that the allowance has been charged when it is checked.
        uint64_t spentBeforeLast = 0;
        NodeIndex best = kGraphEnd;
        uint32_t mostPlaced = 0;
        bool isKept = false;  // every waiting candidate's trial is kept
        bool isCurrent = false;
    };

    // Sums up in a local copy, which the compiler keeps in registers where it could not keep the stored one.
    const Stretch& summarise(size_t number, NodeIndex bound) {
        if (stretches_[number].isCurrent) return stretches_[number];
        Stretch stretch{.isKept = true, .isCurrent = true};
        Choice choice;
        const NodeIndex stop = std::min<NodeIndex>(bound, (number + 1) * kStretchLength);
        for (NodeIndex candidate = std::max<NodeIndex>(first_, number * kStretchLength); candidate < stop;
             ++candidate) {
            if (!waiting_[candidate]) continue;
            const Trial& trial = trials_[candidate];
            stretch.isKept = stretch.isKept && trial.isKept;
            stretch.spentBeforeLast = stretch.spent;
            stretch.spent += trial.spent;
            choice.consider(candidate, trial.placedCount);
        }
        stretch.best = choice.best;
        stretch.mostPlaced = static_cast<uint32_t>(choice.mostPlaced);
        return stretches_[number] = stretch;
    }

    void markChanged(NodeIndex candidate) {
        if (candidate < trials_.size()) stretches_[candidate / kStretchLength].isCurrent = false;
    }

    // Places the root for good, and forgets the trials that saw any node it places still waiting.
    void commitRoot(NodeIndex root) {
        placeFromNode(end(), root);
        for (const NodeIndex index : placed_) {
            markChanged(index);
            for (uint32_t reading = std::exchange(firstReading_[index], kNoReading); reading != kNoReading;
                 reading = readings_[reading].next) {
                Trial& trial = trials_[readings_[reading].candidate];
                if (reading < trial.firstReading) continue;
                trial.isKept = false;
                markChanged(readings_[reading].candidate);
            }
        }
    }

    // How many nodes the candidate would place. A trial reads nothing but whether nodes wait, and a node that
    // waits no longer never waits again; so until one of the nodes that it saw waiting is placed, trying the candidate
    // again would find and spend the same. Most trials see a few nodes, and most roots place a few, so most trials
    // are kept from one choice to the next, which saves the choosing from trying every candidate every time.
    size_t tryRoot(NodeIndex bound, NodeIndex candidate) {
        const Trial& trial = trials_[candidate];
        if (!trial.isKept) return tryAgain(bound, candidate);
        allowance_.spend(trial.spent);
        return trial.placedCount;
    }

    // A choice looks at thousands of kept trials for each one that it runs again, so running one stays out of line.
    [[gnu::noinline]] size_t tryAgain(NodeIndex bound, NodeIndex candidate) {
        Trial& trial = trials_[candidate];
        const uint64_t spentBefore = allowance_.spent();
        seenWaiting_.clear();  // the candidate is tried no more once it is placed, so its own wait is no reading
        recording_ = keepsTrials_;
        placeFromNode(bound, candidate);
        recording_ = false;
        for (const NodeIndex index : placed_) waiting_[index] = true;

        const uint64_t spent = allowance_.spent() - spentBefore;
        trial.placedCount = static_cast<uint32_t>(placed_.size());
        trial.spent = static_cast<uint32_t>(spent);
        trial.isKept = spent == trial.spent && makeRoomForReadings(seenWaiting_.size());
        if (!trial.isKept) return placed_.size();
        trial.firstReading = static_cast<uint32_t>(readings_.size());
        for (const NodeIndex index : seenWaiting_) {
            readings_.push_back(
                {candidate, std::exchange(firstReading_[index], static_cast<uint32_t>(readings_.size()))});
        }
        return trial.placedCount;
    }

    // Drops the readings of trials that are no longer kept once the readings fill their room. Where the kept ones
    // leave less than half of it, no trial is kept from then on, so that dropping never runs for each trial.
    bool makeRoomForReadings(size_t count) {
        if (!keepsTrials_) return false;
        if (readings_.size() + count <= mostReadings_) return true;
        dropStaleReadings();
        for (Trial& trial : trials_) trial.firstReading = 0;  // every reading left is of a kept trial
        keepsTrials_ = readings_.size() + count <= mostReadings_ / 2;
        return keepsTrials_;
    }

    // Keeps the readings of kept trials in their order, each chained to the next kept one of its node. A reading is
    // chained to an earlier one, so one pass up the readings finds where every chain goes on: that reads them in turn,
    // where following each chain would wait for every link. Only which readings a node has matters, not their order.
    void dropStaleReadings() {
        HeapVector<uint32_t> keptFrom(readings_.size());  // the new place of the first kept reading down the chain
        uint32_t keptCount = 0;
        for (uint32_t reading = 0; reading < readings_.size(); ++reading) {
            const Reading old = readings_[reading];
            const uint32_t rest = old.next == kNoReading ? kNoReading : keptFrom[old.next];
            const Trial& trial = trials_[old.candidate];
            if (!trial.isKept || reading < trial.firstReading) {
                keptFrom[reading] = rest;
                continue;
            }
            readings_[keptCount] = {old.candidate, rest};
            keptFrom[reading] = keptCount++;
        }
        readings_.resize(keptCount);
        for (uint32_t& first : firstReading_) {
            if (first != kNoReading) first = keptFrom[first];
        }
    }

    // What trying a candidate found.
    struct Trial {
        uint32_t placedCount = 0;
        uint32_t spent = 0;  // a trial that spends more is not kept
        // The readings of one trial lie side by side behind those of the candidate's earlier trials, which are stale.
        uint32_t firstReading = 0;
        bool isKept = false;
    };
    // That a trial saw a node waiting. The readings of one node are chained from the latest back.
    struct Reading {
        NodeIndex candidate;
        uint32_t next;
    };
    static constexpr uint32_t kNoReading = UINT32_MAX;
    // Readings are 8 bytes each. In one big loop a trial sees ten nodes or so, and the kept trials of all candidates
    // must fit, or every choice tries every candidate again; but a graph too large for any device gets no more.
    static constexpr size_t kLeastReadingRoom = size_t{1} << 20;
    static constexpr size_t kMostReadingRoom = size_t{1} << 22;
    static constexpr size_t kReadingsPerNode = 32;
    // Candidates are summed up in stretches of this many, so that a choice reads one summary for most of them.
    static constexpr NodeIndex kStretchLength = 64;

    const Graph& graph_;
    NodeLists predecessors_;  // of the nodes that wait once the ready ones are placed
    NodeLists successors_;
    NodeIndex first_;
    HeapVector<uint8_t> waiting_;
    HeapVector<NodeIndex> pending_;
    HeapVector<NodeIndex> placed_;
    Allowance allowance_;
    HeapVector<Trial> trials_;       // by candidate
    HeapVector<Stretch> stretches_;  // by candidate / kStretchLength
    HeapVector<Reading> readings_;
    HeapVector<uint32_t> firstReading_;  // by node
    HeapVector<NodeIndex> seenWaiting_;
    bool recording_ = false;
    bool keepsTrials_ = true;
    size_t mostReadings_ = kLeastReadingRoom;
};

NodeIndex endOfRange(const Graph& graph, bool (Graph::*belongs)(NodeIndex) const) {
    NodeIndex end = graph.nodeCount();
    while (end > 0 && !(graph.*belongs)(end - 1)) --end;
    return end;
}

}  // namespace

bool hasBackArc(const Graph& graph, NodeIndex index, NodeIndex end) {
    const ArcList& predecessors = graph[index].predecessors;
    return leadsBack({predecessors.begin(), predecessors.size()}, index, end);
}

void sortGraphNodes(Graph& graph, SortMode mode) {
    const bool sortsPhones = mode == SortMode::kPhones || mode == SortMode::kPhonesKeepingLoops;
    const bool keepsLoops = mode == SortMode::kStatesKeepingLoops || mode == SortMode::kPhonesKeepingLoops;
    const NodeIndex end = endOfRange(graph, sortsPhones ? &Graph::isPhone : &Graph::isState);
    if (end == 0) return;

    // Where no arc leads back, nothing waits for a loop node, and the sweeps take the nodes in their own order. The
    // order holds every node of the range, and no node keeps its mark; the search for the bound takes it off those
    // it passes.
    NodeIndex bound = end;
    for (; bound > 0 && !hasBackArc(graph, bound - 1, end); --bound) graph[bound - 1].flags &= ~kPlacementMark;
    for (NodeIndex index = 0; index < bound; ++index) graph[index].flags &= ~kPlacementMark;
    if (bound == 0) {
        sortGraphArcs(graph);
        return;
    }
    if (!keepsLoops) bound = end;

    HeapVector<NodeIndex> order = Placement(graph, 0, end, Allowance(graphBytes(graph))).breakLoops(bound);
    Placement(graph, 0, end).completeOrder(order);
    permuteGraphNodes(graph, order);
    sortGraphArcs(graph);
}

void orderGraphNodes(Graph& graph) {
    // The marked nodes lead the order from the last back, read in the one pass that finds the end.
    NodeIndex end = 0;
    HeapVector<NodeIndex> order;
    for (; end < graph.nodeCount() && !graph.isWord(end); ++end) {
        if (graph[end].flags & kPlacementMark) order.push_back(end);
        graph[end].flags |= kPlacementMark;
    }
    std::reverse(order.begin(), order.end());
    Placement(graph, 0, end).completeOrder(order);
    permuteGraphNodes(graph, order);
}

HeapVector<NodeIndex> findLoopNodes(const Graph& graph, NodeIndex first, NodeIndex end, Allowance allowance) {
    return Placement(graph, first, end, allowance).breakLoops(end);
}

}  // namespace zyn
