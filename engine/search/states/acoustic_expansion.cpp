#include "search/states/acoustic_expansion.h"

#include <numeric>
#include <tuple>
#include <utility>

#include "runtime/base/formatted.h"
#include "search/graph/editing.h"
#include "search/graph/ordering.h"

namespace zyn {
namespace {

// Checks a phone node and notes its phone record in its scratch.
bool resolvePhone(Node& node, NamesList models, errorStatus& status) {
    const Names* names = node.modelIndex < models.size() ? models[node.modelIndex] : nullptr;
    if (!names || node.label >= uint32_t{names->phoneCount} + names->mapCount) {
        return statusSetText(status, kStatusMissingModel, "Unknown phoneme encountered");
    }
    node.scratch = node.label;
    if (node.label >= names->phoneCount) {
        const PhoneMap& map = names->maps[node.label - names->phoneCount];
        node.scratch = map.phone;
        if (map.minDuration == 0 && map.maxDuration == 0) {
            return statusSet(&status, kStatusMissingModel, "Unresolved temporary phoneme \"%s\"",
                             phoneName(*names, node.label));
        }
    }
    if (node.attributes() == NodeAttributes{}) {
        return statusSet(&status, kStatusMissingModel,
                         "Unable to use phoneme with attributes (minDur,maxDur) all zero: %s",
                         phoneName(*names, node.label));
    }
    return true;
}

// Neighbours with equal keys call for the same states.
using ContextKey = std::tuple<bool, uint16_t, uint32_t>;

ContextKey contextKeyOf(const Graph& graph, NodeIndex neighbour) {
    const bool givesPhone = isNode(neighbour) && !graph.isWord(neighbour);
    if (!givesPhone) return {false, 0, neighbour};
    return {true, graph[neighbour].modelIndex, graph[neighbour].scratch};
}

bool addStatesOfContext(const PhoneExpansion& expansion, NodeIndex predecessor, NodeIndex successor,
                        errorStatus& status) {
    return needsAllContexts(expansion.record(), predecessor, successor)
               ? expandSingleNode(expansion, status)
               : applyAcousticModelInPlace(expansion, predecessor, successor, status);
}

// In a phone that follows itself the lists grow on the way, and the new neighbours are contexts too.
//
// In a large loop most pairs add nothing: the predecessor has met a successor like this one, and the successor a
// predecessor like that one. Those are passed over. A phone with one predecessor, which is most of them, meets every
// successor once and has nothing to pass over.
bool addStatesOfEveryContext(const PhoneExpansion& expansion, errorStatus& status) {
    const Graph& graph = expansion.graph;
    const ArcList& predecessors = graph[expansion.phone].predecessors;
    if (predecessors.size() == 1 && predecessors.front() != expansion.phone) {
        const NodeIndex predecessor = predecessors.front();
        for (size_t after = 0; after < graph[expansion.phone].successors.size(); ++after) {
            if (!addStatesOfContext(expansion, predecessor, graph[expansion.phone].successors[after], status)) {
                return false;
            }
        }
        return true;
    }

    HeapMap<ContextKey, size_t> successorsMetBy;
    HeapSet<ContextKey> rightContexts;
    HeapVector<uint8_t> isFirstOfItsContext;  // per successor
    for (size_t before = 0; before < graph[expansion.phone].predecessors.size(); ++before) {
        const NodeIndex predecessor = graph[expansion.phone].predecessors[before];
        size_t& successorsMet = successorsMetBy[contextKeyOf(graph, predecessor)];
        for (size_t after = 0; after < graph[expansion.phone].successors.size(); ++after) {
            if (after < successorsMet && !isFirstOfItsContext[after]) continue;
            successorsMet = std::max(successorsMet, after + 1);

            const NodeIndex successor = graph[expansion.phone].successors[after];
            if (after == isFirstOfItsContext.size()) {
                isFirstOfItsContext.push_back(rightContexts.insert(contextKeyOf(graph, successor)).second);
            }
            if (!addStatesOfContext(expansion, predecessor, successor, status)) return false;
        }
    }
    return true;
}

// The position of a state in the first phone that has it. A right state counts as position 1 even behind a left and a
// centre state.
uint16_t statePositionInPhone(uint32_t state, const Names& names) {
    const auto holds = [&](std::span<const uint16_t> list) { return std::ranges::find(list, state) != list.end(); };
    for (const Triphone& phone : names.phoneSpan()) {
        if (phone.positionCount > 0) {
            const auto table = phone.contextSpan();
            const auto entry = static_cast<size_t>(std::ranges::find(table, state) - table.begin());
            if (entry == table.size()) continue;
            const size_t position = entry / names.phoneCount / names.phoneCount;
            return static_cast<uint16_t>(std::min<size_t>(position, phone.positionCount - 1));
        }
        if (state == phone.centreState) return phone.leftCount > 0;
        if (holds(phone.leftSpan())) return 0;
        if (holds(phone.rightSpan())) return phone.centreState == kNoState || phone.leftCount > 0;
    }
    return 0;
}

// A phone that ends the graph ends one state early. Where it also goes on, the labels of the ending must not be
// reported on the way through, so the ending gets a copy of that state.
void splitOffEndings(const PhoneExpansion& expansion) {
    Graph& graph = expansion.graph;
    const auto isState = [&](NodeIndex index) { return graph.isState(index); };
    for (NodeIndex state = expansion.firstState; state < graph.nodeCount(); ++state) {
        if (!graph[state].isExit() || std::ranges::none_of(graph[state].successors, isState)) continue;
        const uint16_t position = statePositionInPhone(graph[state].label, expansion.names());
        if (position + 1 >= positionCountOf(expansion.record())) continue;

        const NodeIndex ending = graph.addNode(graph[state]);
        for (const NodeIndex predecessor : ArcList(graph[state].predecessors)) graph.addArc(predecessor, ending);
        for (const NodeIndex successor : ArcList(graph[state].successors)) {
            if (isState(successor)) continue;
            graph.removeArc(state, successor);
            if (graph.isWord(successor) || successor == expansion.phoneLabel) {
                graph.addLabelArc(ending, successor);
            } else {
                graph.addArc(ending, successor);
            }
        }
        expansion.durations.giveTo(position, graph[state]);
    }
}

// Whether a state's name marks it as a left or a right state, read once for each state of each model rather than at
// every phone that has the state.
class SideMarkers {
public:
    enum Side : uint8_t { kLeft = 1, kRight = 2 };

    explicit SideMarkers(NamesList models) {
        for (const Names* names : models) sides_.emplace_back(names->stateCount, kUnread);
    }

    bool has(const Names& names, const Node& state, Side side) {
        HeapVector<uint8_t>& ofModel = sides_[state.modelIndex];
        if (state.label >= ofModel.size()) return false;  // it has no name, as stateName says
        uint8_t& sides = ofModel[state.label];
        if (sides == kUnread) {
            const std::string_view name = stateName(names, state.label);
            sides = (name.find("-L:") != std::string_view::npos ? kLeft : 0) |
                    (name.find("-R:") != std::string_view::npos ? kRight : 0);
        }
        return sides & side;
    }

private:
    static constexpr uint8_t kUnread = 0x80;
    HeapVector<HeapVector<uint8_t>> sides_;  // by model, then by state
};

// Orders a phone's states by the positions that their names give, so that arcs among them lead forwards. The states
// are exchanged one at a time in a fixed walk, which decides where states of one position end up among each other.
void reorderToRemoveRecursion(const PhoneExpansion& expansion, std::span<NodeIndex> states, SideMarkers& sides) {
    const Graph& graph = expansion.graph;
    // Walking up, each marked state takes the first place not yet taken.
    const auto bringForward = [&](std::span<NodeIndex> range, auto isMarked) {
        for (NodeIndex& state : std::span(range)) {
            if (!isMarked(state)) continue;
            std::swap(state, range.front());
            range = range.subspan(1);
        }
        return range;
    };
    // Walking down, each marked state takes the last place not yet taken.
    const auto sendBack = [&](std::span<NodeIndex> range, auto isMarked) {
        for (size_t place = range.size(); place-- > 0;) {
            if (!isMarked(range[place])) continue;
            std::swap(range[place], range.back());
            range = range.first(range.size() - 1);
        }
    };
    const uint16_t tablePositions = expansion.record().positionCount;
    if (tablePositions == 0) {
        sendBack(states,
                 [&](NodeIndex state) { return sides.has(expansion.names(), graph[state], SideMarkers::kRight); });
        bringForward(states,
                     [&](NodeIndex state) { return sides.has(expansion.names(), graph[state], SideMarkers::kLeft); });
    }
    for (int position = 0; position < tablePositions; ++position) {
        const HeapString marker = formatted("-S:%d", position);
        states = bringForward(states, [&](NodeIndex state) {
            return std::string_view(stateName(expansion.names(), graph[state].label)).find(marker) !=
                   std::string_view::npos;
        });
    }
}

// A value for each phone of each model, found by a resolved phone node's model and label. A model has few phones, so
// an array of them costs less than a search per node.
template <class Value>
class PerPhone {
public:
    PerPhone(NamesList models, Value initial) {
        for (const Names* names : models) values_.emplace_back(size_t{names->phoneCount} + names->mapCount, initial);
    }

    Value& operator[](const NodeFields& phone) { return values_[phone.modelIndex][phone.label]; }

private:
    HeapVector<HeapVector<Value>> values_;  // by model, then by phone
};

// Most phones get one state for each position on the way through, a phone that may end the graph one more for its
// ending, and each distinct phone a label node; the old nodes stay until the renumbering. Making room for that many
// at once spares moving every node each time the array grows.
size_t expectedNodeCount(const Graph& graph, NamesList models) {
    size_t count = graph.nodes.size();
    PerPhone<uint8_t> isCounted(models, false);
    for (const Node& node : graph.nodes) {
        if (!node.isPhone()) continue;
        count += positionCountOf(models[node.modelIndex]->phones[node.scratch]) + size_t{node.isExit()};
        count += !std::exchange(isCounted[node], true);
    }
    return count;
}

// Expands phone after phone. Nodes keep their indices until all are done, and are then renumbered once.
class Expander {
public:
    Expander(Graph& graph, NamesList models, LabelOn labelOn)
        : graph_(graph), models_(models), labelOn_(labelOn), labelNodes_(models, kNoLabelNode), sideMarkers_(models) {
        order_.resize(graph.nodeCount());
        std::iota(order_.begin(), order_.end(), NodeIndex{0});
    }

    bool expand(NodeIndex phone, errorStatus& status) {
        const NodeIndex label = labelNodeOf(phone);
        const NodeIndex word = graph_.wordSuccessor(phone);
        const Names& names = *models_[graph_[phone].modelIndex];
        const DurationShares durations(graph_[phone], names, positionCountOf(names.phones[graph_[phone].scratch]));
        const PhoneExpansion expansion{graph_, models_, phone, label, word, graph_.nodeCount(), labelOn_, durations};
        if (!addStatesOfEveryContext(expansion, status)) return false;
        if (labelOn_ == LabelOn::kLastState) splitOffEndings(expansion);

        while (order_.size() < graph_.nodeCount()) order_.push_back(static_cast<NodeIndex>(order_.size()));
        reorderToRemoveRecursion(expansion, std::span(order_).subspan(expansion.firstState), sideMarkers_);
        freeNodeSlot(graph_, phone);
        return true;
    }

    void finish() {
        permuteCompactAndSeparate(graph_, order_);
        for (Node& node : graph_.nodes) node.scratch = 0;
        sortGraphNodes(graph_, SortMode::kStatesKeepingLoops);
    }

private:
    NodeIndex labelNodeOf(NodeIndex phone) {
        NodeFields label;
        label.label = graph_[phone].label;
        label.modelIndex = graph_[phone].modelIndex;
        label.flags = kPhoneNode;
        NodeIndex& node = labelNodes_[label];
        if (node == kNoLabelNode) node = graph_.addNode(label);
        return node;
    }

    static constexpr NodeIndex kNoLabelNode = kGraphEnd;

    Graph& graph_;
    NamesList models_;
    LabelOn labelOn_;
    HeapVector<NodeIndex> order_;
    PerPhone<NodeIndex> labelNodes_;
    SideMarkers sideMarkers_;
};

}  // namespace

bool applyAcousticModel(Graph& graph, NamesList models, errorStatus& status, LabelOn labelOn) {
    statusClear(status);
    sortGraphNodes(graph, SortMode::kPhones);
    for (Node& node : graph.nodes) {
        if (node.isPhone() && !resolvePhone(node, models, status)) return false;
    }

    graph.nodes.reserve(expectedNodeCount(graph, models));
    Expander expander(graph, models, labelOn);
    const NodeIndex givenNodes = graph.nodeCount();
    for (NodeIndex index = 0; index < givenNodes; ++index) {
        if (graph.isPhone(index) && !expander.expand(index, status)) return false;
    }
    expander.finish();
    return true;
}

}  // namespace zyn
