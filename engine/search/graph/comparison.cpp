/*
 * Compares two graphs by elimination. findCandidates lists for each node of the first graph the
 * nodes of the second that look alike, and narrowDown strikes those whose neighbours do not fit,
 * round after round, until a list is empty or nothing changes. A match needs one candidate left
 * for each node, and no two nodes sharing it.
 */
#include "search/graph/comparison.h"

#include <cstring>

#include "runtime/base/log.h"

namespace zyn {
namespace {

// For each node of one graph, the nodes of the other that it may correspond to, ascending.
using Candidates = HeapVector<ArcList>;

bool nodeMatch(const Graph& a, NodeIndex inA, const Graph& b, NodeIndex inB) {
    const Node& x = a[inA];
    const Node& y = b[inB];
    // A word's label is an offset into its own graph's pool, so one word may be 0 here and 5
    // there; hence the texts are compared. Durations, score, paramC and weights play no part.
    return x.successors.size() == y.successors.size() && x.predecessors.size() == y.predecessors.size() &&
           x.flags == y.flags && x.modelIndex == y.modelIndex && x.paramB == y.paramB && x.paramA == y.paramA &&
           (x.isWord() ? std::strcmp(a.wordText(inA), b.wordText(inB)) == 0 : x.label == y.label);
}

Candidates findCandidates(const Graph& a, const Graph& b) {
    Candidates candidates(a.nodeCount());
    for (NodeIndex inA = 0; inA < a.nodeCount(); ++inA) {
        for (NodeIndex inB = 0; inB < b.nodeCount(); ++inB) {
            if (nodeMatch(a, inA, b, inB)) candidates[inA].push_back(inB);
        }
    }
    return candidates;
}

// Whether each neighbour finds a counterpart of its own.
bool neighboursPairUp(const ArcList& neighbours, ArcList counterparts, const Candidates& candidates) {
    for (const NodeIndex neighbour : neighbours) {
        // Taking the first fit is enough: two nodes of the first graph have either the same
        // candidates or none in common, so no choice uses up a counterpart that only another
        // neighbour needs.
        const auto found = std::find_if(counterparts.begin(), counterparts.end(), [&](NodeIndex counterpart) {
            if (!isNode(neighbour)) return counterpart == neighbour;
            return std::binary_search(candidates[neighbour].begin(), candidates[neighbour].end(), counterpart);
        });
        if (found == counterparts.end()) return false;
        counterparts.erase(found);
    }
    return true;
}

// Looks one arc further than the last round did. False once that rules out nothing more.
bool narrowDown(Candidates& candidates, const Graph& a, const Graph& b) {
    // Testing against a copy keeps a whole round on the same lists, whatever the order of the
    // nodes.
    const Candidates before = candidates;
    for (NodeIndex inA = 0; inA < a.nodeCount(); ++inA) {
        erase_if(candidates[inA], [&](NodeIndex inB) {
            return !neighboursPairUp(a[inA].successors, b[inB].successors, before) ||
                   !neighboursPairUp(a[inA].predecessors, b[inB].predecessors, before);
        });
    }
    return candidates != before;
}

}  // namespace

int compareGraphs(const Graph& a, const Graph& b) {
    if (a.nodeCount() != b.nodeCount()) return 1;
    Candidates candidates = findCandidates(a, b);
    do {
        if (std::find(candidates.begin(), candidates.end(), ArcList()) != candidates.end()) return 1;
    } while (narrowDown(candidates, a, b));

    HeapSet<NodeIndex> images;
    for (const ArcList& remaining : candidates) {
        if (remaining.size() > 1) {
            logError("OK, have to actually check if this is the same; go write the code\n");
            return 1;
        }
        images.insert(remaining.front());
    }
    // Images 0, 2 and 2 of three nodes make a set of two, so the result is 1.
    return images.size() == b.nodeCount() ? 0 : 1;
}

}  // namespace zyn
