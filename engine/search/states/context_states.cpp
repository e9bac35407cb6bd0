/*
 * Gives a phone its HMM states and wires them into the graph. For one pair of neighbours,
 * applyAcousticModelInPlace asks a Context for the state at each position, finds or adds its node
 * and links the path from predecessor to successor. expandSingleNode covers a two-part phone that
 * stands alone between the graph's boundaries. Both merge equal states by searching the nodes from
 * expansion.firstState onwards, so one phone must be finished before the next begins. Phone nodes
 * must already hold their resolved phone in scratch.
 */
#include "search/states/context_states.h"

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr int kShortestStateMs = 5;
constexpr int kLongPauseMs = 300;
constexpr int kPauseEdgeMs = 100;

enum class Part { kLeft, kCentre, kRight };

// Phone records come in two forms. A positive positionCount means one table over position, left
// and right neighbour; otherwise there may be a left list, a centre state and a right list.
bool isTableForm(const Triphone& phone) { return phone.positionCount > 0; }
bool hasCentre(const Triphone& phone) { return phone.centreState != kNoState; }

// The part of a list-form phone that stands at this position.
Part partAt(const Triphone& phone, uint16_t position) {
    // With all three parts, positions 0, 1 and 2 are left, centre and right. Without a left list
    // the centre moves to position 0, and without a centre the right part follows the left
    // directly.
    const int leftParts = phone.leftCount > 0;
    if (position < leftParts) return Part::kLeft;
    return position == leftParts && hasCentre(phone) ? Part::kCentre : Part::kRight;
}

// For durations of zero or more this rounds up: 100 over 3 gives 34, so the shares together never
// fall short of the whole.
int divideUp(int dividend, int divisor) { return dividend / divisor + (dividend % divisor != 0); }

// A neighbour's phone as one of the expanded phone's model. Boundaries and foreign phones count as silence.
uint16_t contextPhoneOf(const PhoneExpansion& expansion, NodeIndex neighbour) {
    const Names& names = expansion.names();
    if (!isNode(neighbour)) return names.silenceCategory;

    const Node& node = expansion.graph[neighbour];
    // A phone index counts within its own model, so only a neighbour of the same model can be used
    // without mapping.
    if (node.modelIndex == expansion.graph[expansion.phone].modelIndex) return static_cast<uint16_t>(node.scratch);
    return mapPhoneToNames(*expansion.models[node.modelIndex], node.scratch, names);
}

// Looks up the states of a phone between two neighbours.
class Context {
public:
    // Reads the nodes once and afterwards refers only to the model, so adding nodes to the graph
    // between lookups does not disturb it.
    Context(const PhoneExpansion& expansion, NodeIndex predecessor, NodeIndex successor)
        : names_(expansion.names()),
          phone_(expansion.record()),
          index_(expansion.graph[expansion.phone].scratch),
          left_(contextPhoneOf(expansion, predecessor)),
          right_(contextPhoneOf(expansion, successor)),
          atStart_(!isNode(predecessor)),
          atEnd_(!isNode(successor)) {}

    // The outer state facing a boundary is left out. A three-position table phone at the start
    // keeps positions 1 and 2. In list form the centre always stays, and a phone without a left
    // list loses nothing at the start.
    bool skips(uint16_t position) const {
        if (isTableForm(phone_)) return (atStart_ && position == 0) || (atEnd_ && position == phone_.positionCount - 1);
        const Part part = partAt(phone_, position);
        return (atStart_ && part == Part::kLeft) || (atEnd_ && part == Part::kRight);
    }

    // Sets the status when the model has no state for this context.
    uint16_t stateAt(uint16_t position, errorStatus& status) const {
        return isTableForm(phone_) ? tableState(position, status) : listState(partAt(phone_, position), status);
    }

private:
    const char* nameOf(size_t phone) const { return phoneName(names_, phone); }

    uint16_t tableState(uint16_t position, errorStatus& status) const {
        // Entries run by position, then left, then right neighbour. With 40 phones, position 1
        // between phones 2 and 3 is entry 1600 + 80 + 3 = 1683. An entry past the table's end
        // counts as no state.
        const size_t entry = contextIndex(names_.phoneCount, position, left_, right_);
        const bool listed = entry < phone_.contextStateCount;
        const uint16_t state = listed ? phone_.contextStates[entry] : kNoState;
        if (!isState(state)) {
            statusSet(&status, kStatusInternal4, "Error in applyAcousticModelInPlace()%s: phn '%s' from '%s' to '%s'\n",
                      listed ? "" : " UNKNOWN", nameOf(index_), nameOf(left_), nameOf(right_));
        }
        return state;
    }

    uint16_t listState(Part part, errorStatus& status) const {
        // The centre state is the same for all neighbours, so its message names none.
        if (part == Part::kCentre) {
            if (!isState(phone_.centreState)) {
                statusSet(&status, kStatusInternal4, "Error in applyAcousticModelInPlace(): CI phn '%s'\n",
                          nameOf(index_));
            }
            return phone_.centreState;
        }
        const bool isLeft = part == Part::kLeft;
        // Each side depends on its own neighbour alone, unlike a table entry, which depends on
        // both.
        const uint16_t state = isLeft ? phone_.leftStates[left_] : phone_.rightStates[right_];
        if (!isState(state)) {
            statusSet(&status, kStatusInternal4, "Error in applyAcousticModelInPlace(): phn '%s' %s '%s'\n",
                      nameOf(index_), isLeft ? "leftPhn" : "right phn", nameOf(isLeft ? left_ : right_));
        }
        return state;
    }

    const Names& names_;
    const Triphone& phone_;
    uint32_t index_;
    uint16_t left_;
    uint16_t right_;
    bool atStart_;
    bool atEnd_;
};

NodeIndex findOrAddStateNode(const PhoneExpansion& expansion, uint16_t state, uint16_t position) {
    Graph& graph = expansion.graph;
    // Earlier nodes belong to other phones or are label nodes, whose labels could equal this state
    // number by chance.
    NodeIndex index = expansion.firstState;
    while (index < graph.nodeCount() && graph[index].label != state) ++index;
    if (index == graph.nodeCount()) {
        // The copy keeps the phone's model and scratch, from which a neighbour expanded later
        // still reads its context after this phone's slot is freed. Clearing the flags makes the
        // copy a state.
        graph.addNode(graph[expansion.phone]);
        graph[index].label = state;
        graph[index].flags = 0;
    }
    // Also done for a node that was found, so a state used at several positions ends up with the
    // durations of the latest one.
    expansion.durations.giveTo(position, graph[index]);
    return index;
}

// Most arcs are asked for many times. Both ends list an arc, so the shorter list tells whether it is there.
void addPathArc(Graph& graph, NodeIndex from, NodeIndex to) {
    if (!isNode(from) || !isNode(to)) return graph.addArc(from, to);
    ArcList& successors = graph[from].successors;
    ArcList& predecessors = graph[to].predecessors;
    const bool isThere =
        successors.size() < predecessors.size() ? arcListContains(successors, to) : arcListContains(predecessors, from);
    if (isThere) return;
    // Both lists must change together, since the test above trusts whichever is shorter.
    successors.push_back(to);
    predecessors.push_back(from);
}

void linkLabels(const PhoneExpansion& expansion, NodeIndex state) {
    Graph& graph = expansion.graph;
    // A phone that no word follows gets its phone label only.
    if (isNode(expansion.word)) graph.addLabelArc(state, expansion.word);
    graph.addLabelArc(state, expansion.phoneLabel);
}

// The distinct state nodes of all contexts at one of a two-part phone's positions.
ArcList addStatesOfAllContexts(const PhoneExpansion& expansion, uint16_t position, errorStatus& status) {
    const Names& names = expansion.names();
    const Triphone& phone = expansion.record();
    const size_t phoneCount = names.phoneCount;
    const bool isLeft = position == 0;
    // A list may end with a max-model state, which has no score slot.
    const auto entries = isTableForm(phone)
                             ? phone.contextSpan().subspan(position * phoneCount * phoneCount, phoneCount * phoneCount)
                             : (isLeft ? phone.leftSpan() : phone.rightSpan()).first(phoneCount);
    ArcList nodes;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!isState(entries[i])) {
            // In the table's first position the left neighbour selects the row: with 40 phones,
            // entry 83 is left phone 2 and right phone 3. For a list, the remainder is simply the
            // index.
            const size_t neighbour = isTableForm(phone) && isLeft ? i / phoneCount : i % phoneCount;
            statusSet(&status, kStatusInternal4,
                      isLeft ? "Error in expandSingleNode(): phn '%s' from '%s'"
                             : "Error in expandSingleNode(): phn '%s' to '%s'\n",
                      phoneName(names, expansion.graph[expansion.phone].scratch), phoneName(names, neighbour));
            // The list is incomplete now, so callers must check the status before using it.
            break;
        }
        arcListAppend(nodes, findOrAddStateNode(expansion, entries[i], position));
    }
    return nodes;
}

}  // namespace

uint16_t positionCountOf(const Triphone& phone) {
    if (isTableForm(phone)) return phone.positionCount;
    return static_cast<uint16_t>((phone.leftCount > 0) + hasCentre(phone) + (phone.rightCount > 0));
}

DurationShares::DurationShares(const Node& phone, const Names& names, uint16_t positionCount) {
    // A record without any parts has a count of 0, which must not become a divisor.
    const int positions = std::max<int>(positionCount, 1);
    lastPosition_ = positions - 1;
    int shortest = divideUp(phone.minDuration, positions);
    int longest = divideUp(phone.maxDuration, positions);
    int longestAtEdge = longest;

    // A long pause spends its time in the middle, not in the transitions.
    const bool isPause = phoneName(names, phone.scratch)[0] == '.';
    // A pause of up to 1000 ms over three positions gets 100, 800 and 100. Requiring more than two
    // positions guarantees a middle and keeps the divisor below positive.
    if (isPause && positions > 2 && phone.maxDuration > kLongPauseMs) {
        shortest = divideUp(phone.minDuration, 3);
        longestAtEdge = kPauseEdgeMs;
        longest = phone.maxDuration / (positions - 2) - 2 * kPauseEdgeMs;
    }
    // A share of 0 to 4 is raised to 5, while a negative one passes unchanged. The longest
    // durations get no such floor.
    const int16_t shortestShare = wrap16(shortest < 0 ? shortest : std::max(shortest, kShortestStateMs));
    edge_ = {shortestShare, wrap16(longestAtEdge)};
    middle_ = {shortestShare, wrap16(longest)};
}

void DurationShares::giveTo(uint16_t position, NodeAttributes& state) const {
    // With one or two positions every state is an edge.
    const Share& share = position == 0 || position == lastPosition_ ? edge_ : middle_;
    state.minDuration = share.minDuration;
    state.maxDuration = share.maxDuration;
}

bool applyAcousticModelInPlace(const PhoneExpansion& expansion, NodeIndex predecessor, NodeIndex successor,
                               errorStatus& status) {
    Graph& graph = expansion.graph;
    // Words are neighbours only as labels and give no context. Returning true lets the caller go
    // on to the next pair.
    if (graph.isWord(predecessor) || graph.isWord(successor)) return true;

    const Context context(expansion, predecessor, successor);
    std::optional<NodeIndex> first;
    // Starting at the predecessor ties it to the first state that is not skipped, whatever its
    // position.
    NodeIndex last = predecessor;
    for (uint16_t position = 0; position < positionCountOf(expansion.record()); ++position) {
        if (context.skips(position)) continue;
        const uint16_t state = context.stateAt(position, status);
        if (!isState(state)) return false;

        const NodeIndex node = findOrAddStateNode(expansion, state, position);
        addPathArc(graph, last, node);
        if (!first) first = node;
        last = node;
    }
    // Happens when every position is skipped, as for a one-position table phone at a boundary.
    if (!first) return statusSetText(status, kStatusMissingModel, "no nodes created");

    addPathArc(graph, last, successor);
    linkLabels(expansion, expansion.labelOn == LabelOn::kFirstState ? *first : last);
    return true;
}

// Between two boundaries a phone with only outer parts would have both skipped and be left without
// states. A centre prevents that, so such a phone takes the ordinary path.
bool needsAllContexts(const Triphone& phone, NodeIndex predecessor, NodeIndex successor) {
    return !isNode(predecessor) && !isNode(successor) && positionCountOf(phone) == 2 &&
           (isTableForm(phone) || !hasCentre(phone));
}

// The status must be clear on entry, because an earlier failure would be taken for one of this
// call.
bool expandSingleNode(const PhoneExpansion& expansion, errorStatus& status) {
    const ArcList firsts = addStatesOfAllContexts(expansion, 0, status);
    if (status.failed()) return false;
    const ArcList lasts = addStatesOfAllContexts(expansion, 1, status);
    if (status.failed()) return false;

    Graph& graph = expansion.graph;
    // Any first state may be followed by any last one: 3 firsts and 4 lasts give 12 arcs.
    for (const NodeIndex first : firsts) {
        graph.addArc(kGraphStart, first);
        for (const NodeIndex last : lasts) graph.addArc(first, last);
    }
    for (const NodeIndex last : lasts) graph.addArc(last, kGraphEnd);
    // Labels hang on one end only, so a path through the phone meets them at a single state.
    for (const NodeIndex state : expansion.labelOn == LabelOn::kFirstState ? firsts : lasts) {
        linkLabels(expansion, state);
    }
    return true;
}

}  // namespace zyn
