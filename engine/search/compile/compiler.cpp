/*
 * Compiles a state graph into a searchfC16 record. A Compiler is made for one run and takes fixed
 * steps: colour the graph, store the options, lay out the score slots, build the state records,
 * number the nodes, then store labels, states and spotting data. Each step fills the record or the
 * vectors that later steps read, above all the node numbers, which the arcs are made of. A step
 * that fails ends the run, and the caller gets null.
 */
#include "search/compile/compiler.h"

#include "runtime/base/fixed_point.h"
#include "search/compile/phone_subset.h"
#include "search/compile/state_records.h"
#include "search/record/size_limit.h"

namespace zyn {
namespace {

// A word spelled with this prefix stands for the word named after it; storeNotaMap links the two.
constexpr std::string_view kNotaPrefix = "nota#";
// The speaker mode is stored as a fixed-point number: 0.5 becomes 512, and the default of -1
// becomes -1024.
constexpr int kSpeakerModeScale = 1024;

// For each node, whether it is odd in the colouring below, or was never reached (and so stays even).
enum class Parity : uint8_t { kUnreached, kEven, kOdd };

// Colours the part of the graph that hangs together with its first entry, so that neighbours differ where they can.
// Phrases that share no state with that entry stay even throughout. A byte for each node, which is read and written
// for every arc, costs far less than the bits of a packed vector.
std::optional<HeapVector<Parity>> walkParities(const Graph& graph) {
    const auto entry = std::ranges::find_if(graph.nodes, &Node::isEntry);
    if (entry == graph.nodes.end()) return std::nullopt;

    HeapVector<Parity> parity(graph.nodeCount(), Parity::kUnreached);
    HeapVector<NodeIndex> stack{static_cast<NodeIndex>(entry - graph.nodes.begin())};
    // The start is coloured before the loop, or a neighbour would find it unreached and push it
    // again.
    parity[stack.back()] = Parity::kEven;
    while (!stack.empty()) {
        const NodeIndex index = stack.back();
        stack.pop_back();
        const Parity other = parity[index] == Parity::kOdd ? Parity::kEven : Parity::kOdd;
        // Arcs are followed both ways, so nodes that lead into the entry's part are reached as
        // well.
        for (const ArcList* neighbours : {&graph[index].successors, &graph[index].predecessors}) {
            for (const NodeIndex neighbour : *neighbours) {
                // A node is coloured when it is pushed, so it enters the stack once and loops come
                // to an end. A node that has a colour keeps it, which is why two neighbours in a
                // cycle of odd length can end up alike.
                if (!isNode(neighbour) || parity[neighbour] != Parity::kUnreached) continue;
                parity[neighbour] = other;
                stack.push_back(neighbour);
            }
        }
    }
    return parity;
}

// A state counts as looping when an arc comes from itself or from a node later in the graph. State
// 5 is one with an arc from 5 or 9, but not with arcs from 3 and 4 alone. The answer therefore
// rests on the order of the nodes.
bool isLoopState(const Graph& graph, NodeIndex state) {
    return std::ranges::any_of(graph[state].predecessors,
                               [&](NodeIndex from) { return isNode(from) && from >= state; });
}

// The decoders look for a state's word in its first successor arc only.
void wordArcFirst(searchfC16& search) {
    for (uint32_t state = 0; state < search.numStates; ++state) {
        const std::span<uint32_t> arcs = storedSuccessors(search, state);
        if (arcs.empty()) continue;
        // The search starts behind the front arc. If no word arc is found there, the order stays
        // as it is.
        const auto word = std::ranges::find_if(arcs.subspan(1), [&](uint32_t arc) { return isWordArc(search, arc); });
        if (word != arcs.end()) std::swap(*word, arcs.front());
    }
}

// Keeps references to the graph, the options and the status, which must outlive it. compile()
// moves the record out, so an object serves for one call.
class Compiler {
public:
    Compiler(const Graph& graph, NamesList models, const CompileOptions& options, errorStatus& status)
        : graph_(graph), models_(models), options_(options), status_(status) {}

    Owned<searchfC16> compile() {
        const auto parity = walkParities(graph_);
        if (!parity) statusSetText(status_, kStatusNoEntryNode);
        if (!parity || !storeOptions() || !layOutScoreSlots()) return nullptr;

        const auto records =
            buildStateRecords(*search_, graph_, models_, options_.wordEndPenalty, isSpotting(), status_);
        // The order matters: labels are stored in the order that numberNodes gives them, and
        // storeStates writes arcs as those numbers.
        if (!records || !numberNodes() || !storeLabels() || !storeStates(*records, *parity)) return nullptr;
        if (isSpotting() && !storeSpottingData()) return nullptr;

        assignArray(search_->stateValues, search_->stateValueCount, options_.stateValues);
        // Brings the array to one value per state when values were supplied; without them it stays
        // empty.
        if (!options_.stateValues.empty()) resizeArray(search_->stateValues, search_->stateValueCount, states_.size());
        // Only the first model set is consulted for the subset.
        if (options_.phoneSubset) markPhonemeSubset(*search_, *models_.front(), *options_.phoneSubset);
        wordArcFirst(*search_);
        return std::move(search_);
    }

private:
    // The presence of the offset decides, not its value: an offset of 0 still makes a spotting
    // search.
    bool isSpotting() const { return options_.entryOffset.has_value(); }

    bool storeOptions() {
        const auto& stats = options_.confidenceStats;
        // A zero counts as absent. Three zeros mean that there are no statistics, while a mix such
        // as 5, 0, 7 is refused.
        if (const auto absent = std::ranges::count(stats, 0); absent > 0 && absent < std::ssize(stats)) {
            return statusSetText(status_, kStatusBadParameter, "Confidence statistics partially supplied");
        }
        const double mode = double{options_.speakerMode} * kSpeakerModeScale;
        search_->frameMs = options_.frameMs;
        search_->flags = options_.flags;
        search_->svMode = wrap16(truncateToInt(roundHalfAwayFromZero(mode)));
        search_->backTableSize = options_.backTableSize;
        search_->confStat0 = stats[0];
        search_->confStat1 = stats[1];
        search_->confStat2 = stats[2];
        search_->prior = options_.prior;
        return true;
    }

    bool layOutScoreSlots() {
        search_->numModels = static_cast<uint16_t>(models_.size());
        // Needs numModels, and must come before the loop writes an offset and a checksum for each
        // model.
        allocateArrays(*search_);
        // Reads the first model, so the list must not be empty.
        const uint16_t extraCount = models_.front()->extraCount;
        uint32_t slots = 0;
        for (int model = 0; model < search_->numModels; ++model) {
            const Names& names = *models_[static_cast<size_t>(model)];
            // The extra slots are stored once, behind the slots of all models, so the models have
            // to agree on their number.
            if (names.extraCount != extraCount) return statusSet(&status_, kStatusExtraCountsDiffer, "%d", model);
            // With real counts of 3000 and 500 and 10 extra slots, the offsets are 0 and 3000, and
            // numOutputs is 3510.
            search_->namesOffset[model] = static_cast<uint16_t>(slots);
            search_->namesCrcs[model] = namesCrc(names);
            slots += names.realCount;
        }
        slots += extraCount;
        search_->numOutputs = static_cast<uint16_t>(slots);
        // Speaker nets double the slots that have to fit. The test uses the full 32-bit sum, so a
        // total that the casts above cut short is still refused.
        const uint32_t withSpeakerSlots = search_->flags & kSearchSpeakerNets ? 2 * slots : slots;
        return withSpeakerSlots <= kMaxSearchCount || refuseOversizedSearch(status_);
    }

    // Gives every node the value that an arc to it has. The nodes are read once, which on a large graph costs less than
    // reading them again for the loops.
    bool numberNodes() {
        // Phones are held back until all words are known, so that the words get the first label
        // numbers and numWords alone separates the two.
        HeapVector<NodeIndex> phones;
        HeapVector<bool> inLoop;  // for each state
        for (NodeIndex index = 0; index < graph_.nodeCount(); ++index) {
            const Node& node = graph_[index];
            (node.isState() ? states_ : node.isWord() ? labels_ : phones).push_back(index);
            if (!node.isState()) continue;
            // Pushed for states only, so inLoop runs in step with states_ and shares its index.
            inLoop.push_back(isLoopState(graph_, index));
            if (node.isEntry()) entries_.push_back(index);
            if (node.isExit()) exits_.push_back(index);
        }
        search_->numWords = static_cast<uint16_t>(labels_.size());
        labels_.insert(labels_.end(), phones.begin(), phones.end());
        // These counts are stored in 16 bits. The number of states is not tested here, as it has
        // 32.
        if (std::max({labels_.size(), entries_.size(), exits_.size()}) > kMaxSearchCount) {
            return refuseOversizedSearch(status_);
        }

        numberOf_.resize(graph_.nodeCount());
        search_->numStates = static_cast<uint32_t>(states_.size());
        uint32_t countdown = search_->numStates;
        for (size_t place = 0; place < states_.size(); ++place) {
            // Loop states count up from 0, and the others count down from the top. Of four states
            // A, B, C, D with only B in a loop, B gets 0, and A, C and D get 3, 2 and 1.
            // Neighbours in a plain chain thus differ by one, which storeArcs uses to leave out
            // arcs.
            numberOf_[states_[place]] = inLoop[place] ? search_->numLoopStates++ : --countdown;
        }
        // Labels are numbered after the states, so comparing an arc with numStates tells which
        // kind it leads to.
        uint32_t labelArc = search_->numStates;
        for (const NodeIndex label : labels_) numberOf_[label] = labelArc++;

        // The decoders meet the entries in one sweep down the states.
        std::ranges::sort(entries_, [&](NodeIndex a, NodeIndex b) { return numberOf_[a] > numberOf_[b]; });
        return true;
    }

    const char* textOfLabel(NodeIndex index) {
        const Node& node = graph_[index];
        if (node.isWord()) return graph_.wordText(index);
        const Names& names = *models_[node.modelIndex];
        // Accepts a label in the phones or in the maps counted after them; a larger one ends in an
        // internal error.
        if (node.isPhone() && node.label < uint32_t{names.phoneCount} + names.mapCount) {
            return phoneName(names, node.label);
        }
        statusSetText(status_, kStatusInternal3, node.isPhone() ? "markup2" : "markup3");
        return nullptr;
    }

    bool storeLabels() {
        HeapVector<uint32_t> offsets;
        HeapString pool;
        for (const NodeIndex label : labels_) {
            const char* text = textOfLabel(label);
            if (!text) return false;
            // The offset is taken before the text is added. The labels "a" and "bc" give offsets 0
            // and 2 and a pool of 5 bytes, with a NUL after each.
            offsets.push_back(static_cast<uint32_t>(pool.size()));
            pool.append(text).push_back('\0');
        }
        assignArray(search_->labelOffsets, search_->numLabels, offsets);
        assignArray(search_->labelPool, search_->labelPoolSize, pool);
        return true;
    }

    // Stores the arcs on one side of a state, unless its only neighbour there is the one that a chain implies.
    bool storeArcs(const ArcList& neighbours, uint32_t chainNeighbour, uint16_t& count) {
        const size_t first = arcs_.size();
        for (const NodeIndex neighbour : neighbours) {
            // Arcs to the start or end of the graph are dropped, since the entry and exit lists
            // hold that information.
            if (isNode(neighbour)) arcs_.push_back(numberOf_[neighbour]);
        }
        const size_t stored = arcs_.size() - first;
        // kChainArc is itself a value of the count, so a real number of arcs must stay below it.
        if (stored >= kChainArc) return statusSetText(status_, kStatusTooManyArcs);

        // If state 7 has 8 as its only predecessor, no arc is stored and the count becomes
        // kChainArc. With 9 as the only one, the arc is stored and the count is 1.
        const bool chained = stored == 1 && arcs_.back() == chainNeighbour;
        if (chained) arcs_.pop_back();
        count = chained ? kChainArc : static_cast<uint16_t>(stored);
        // arcStart holds marks in the bits beside the index, so the index must not grow into them.
        return arcs_.size() <= kArcIndexMask || refuseOversizedSearch(status_);
    }

    bool storeStates(const HeapVector<uint16_t>& recordOfNode, const HeapVector<Parity>& parity) {
        search_->numEntries = static_cast<uint16_t>(entries_.size());
        search_->numExits = static_cast<uint16_t>(exits_.size());
        // Allocates again, now that the numbers of states, entries and exits are known; the lines
        // below write into those arrays.
        allocateArrays(*search_);
        const auto numberOf = [&](NodeIndex index) { return numberOf_[index]; };
        std::ranges::transform(entries_, search_->entryStates, numberOf);
        std::ranges::transform(exits_, search_->exitStates, numberOf);

        // The walk is in graph order and the arrays are indexed by state number, so arcStart does
        // not ascend with the state. A run's length has to come from the counts, not from the next
        // start.
        for (const NodeIndex index : states_) {
            const uint32_t state = numberOf_[index];
            search_->stateRecordIndex[state] = recordOfNode[index];
            search_->arcStart[state] =
                static_cast<uint32_t>(arcs_.size()) | (parity[index] == Parity::kOdd ? kMarkParity : 0);
            // Predecessors go first and successors right behind them, so one start serves both.
            // For state 0, state - 1 wraps to the largest uint32_t, which no node has as its
            // number.
            if (!storeArcs(graph_[index].predecessors, state + 1, search_->predCount[state]) ||
                !storeArcs(graph_[index].successors, state - 1, search_->succCount[state])) {
                return false;
            }
        }
        assignArray(search_->arcs, search_->numArcs, arcs_);
        return true;
    }

    bool storeSpottingData() {
        if (!storeNotaMap()) return false;
        resizeArray(search_->entryValues, search_->numEntryValues, entries_.size());
        if (search_->flags & kSearchJoinedGraph) {
            if (!markJoinedGraph()) return false;
        } else {
            storeEntryValues();
        }
        // Exit values are stored only if some exit has a positive paramC. Then every exit gets
        // one, in the order of exitStates.
        if (std::ranges::any_of(exits_, [&](NodeIndex exit) { return graph_[exit].paramC > 0; })) {
            resizeArray(search_->exitValues, search_->numExitValues, exits_.size());
            std::ranges::transform(exits_, search_->exitValues, [&](NodeIndex exit) { return graph_[exit].paramC; });
        }
        return true;
    }

    bool storeNotaMap() {
        HeapMap<std::string_view, uint16_t> wordNamed;
        // emplace keeps the first of equal texts, so the lowest word number wins.
        for (uint16_t word = 0; word < search_->numWords; ++word) wordNamed.emplace(labelText(*search_, word), word);

        resizeArray(search_->notaMap, search_->numNotaMap, search_->numWords);
        for (uint16_t word = 0; word < search_->numWords; ++word) {
            const std::string_view text = labelText(*search_, word);
            // A word stands for itself unless it has the prefix: "nota#yes" gets the number of
            // "yes", and compiling fails if there is no such word.
            search_->notaMap[word] = word;
            if (!text.starts_with(kNotaPrefix)) continue;
            const auto target = wordNamed.find(text.substr(kNotaPrefix.size()));
            if (target == wordNamed.end()) return statusSetText(status_, kStatusUnknownNotaWord, text);
            search_->notaMap[word] = target->second;
        }
        return true;
    }

    void storeEntryValues() {
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Node& entry = graph_[entries_[i]];
            // With an offset of -50, an entry whose paramA is 20 gets -30. The index is that of
            // entryStates, as both follow entries_.
            search_->entryValues[i] = wrap16(*options_.entryOffset + entry.paramA);
            if (entry.paramA != 0 || entry.paramB != 0) search_->flags |= kSearchHasSpotParams;
        }
    }

    // Here the entry values stay 0: paramA has gone into the penalties.
    bool markJoinedGraph() {
        search_->flags |= kSearchHasSpotParams;
        const auto isNamedWord = [&](NodeIndex index) { return graph_.isWord(index) && *graph_.wordText(index); };
        for (const NodeIndex index : states_) {
            // All states must have the paramB of node 0; one that differs ends the compilation.
            if (graph_[index].paramB != graph_[0].paramB) return statusSetText(status_, kStatusParamBDiffers);
            if (std::ranges::any_of(graph_[index].successors, isNamedWord)) {
                // Adds a bit to the value that storeStates wrote, so it must run after that. A
                // word with empty text does not count.
                search_->arcStart[numberOf_[index]] |= kMarkEndsNamedWord;
            }
        }
        return true;
    }

    const Graph& graph_;
    NamesList models_;
    const CompileOptions& options_;
    errorStatus& status_;

    Owned<searchfC16> search_ = makeRecord<searchfC16>();
    HeapVector<NodeIndex> states_;  // in graph order, like the exits
    HeapVector<NodeIndex> labels_;  // in the order of their numbers
    HeapVector<NodeIndex> entries_;
    HeapVector<NodeIndex> exits_;
    // Indexed by graph node; holds the value that stands for the node in an arc.
    HeapVector<uint32_t> numberOf_;
    HeapVector<uint32_t> arcs_;
};

}  // namespace

Owned<searchfC16> compileSearch(const Graph& graph, NamesList models, const CompileOptions& options,
                                errorStatus& status) {
    statusClear(status);
    return Compiler(graph, models, options, status).compile();
}

}  // namespace zyn
