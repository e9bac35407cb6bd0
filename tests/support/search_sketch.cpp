/*
 * Builds a compiled search record by hand from a list of sketched states, without the compiler.
 * States are described by their place in the list, and numbers() maps places to the numbering that
 * the record needs, with loop states lowest. The counts are set first and the arrays allocated,
 * then labels, state records, arcs and ends are filled in. Labels must be complete before the
 * arcs, which refer to them by number.
 */
#include "support/search_sketch.h"

#include <algorithm>

namespace zyn::test {
namespace {

// Gives the index of an equal value, and appends the value if there is none, so the vector stays
// free of duplicates.
template <class T>
uint32_t indexOf(std::vector<T>& values, const T& value) {
    const auto found = std::find(values.begin(), values.end(), value);
    if (found != values.end()) return static_cast<uint32_t>(found - values.begin());
    values.push_back(value);
    return static_cast<uint32_t>(values.size() - 1);
}

std::vector<bool> loopStatesOf(const std::vector<SketchedState>& states) {
    std::vector<bool> isLoop(states.size());
    for (size_t place = 0; place < states.size(); ++place) {
        // A state is a loop state if an arc from its own or a later place leads to it. In 0 -> 1
        // -> 2 -> 1 that is state 1 alone.
        for (const size_t next : states[place].next) isLoop[next] = isLoop[next] || next <= place;
    }
    return isLoop;
}

// Returns the labels' texts, the words first.
std::vector<std::string> setLabels(searchfC16& search, const std::vector<SketchedState>& states) {
    std::vector<std::string> labels;
    for (const SketchedState& state : states) {
        if (state.word) indexOf(labels, *state.word);
    }
    // Taken between the two passes, so it counts distinct words only. A phone spelt like a word
    // shares the word's label.
    search.numWords = static_cast<uint16_t>(labels.size());
    for (const SketchedState& state : states) {
        if (state.phone) indexOf(labels, *state.phone);
    }

    std::vector<uint32_t> offsets;
    std::string pool;
    for (const std::string& label : labels) {
        offsets.push_back(static_cast<uint32_t>(pool.size()));
        pool += label + '\0';
    }
    assignArray(search.labelOffsets, search.numLabels, offsets);
    assignArray(search.labelPool, search.labelPoolSize, pool);
    return labels;
}

void setStates(searchfC16& search, const std::vector<SketchedState>& states, const std::vector<uint32_t>& numbers) {
    std::vector<std::string> labels = setLabels(search, states);
    std::vector<std::vector<uint32_t>> predecessors(states.size());
    for (size_t place = 0; place < states.size(); ++place) {
        // Arcs are sketched in one direction only; the record needs both, so they are turned round
        // here, already as numbers.
        for (const size_t next : states[place].next) predecessors[next].push_back(numbers[place]);
    }

    std::vector<amodel2> records;
    std::vector<uint32_t> arcs;
    const auto store = [&](const std::vector<uint32_t>& side, uint32_t neighbour) {
        // A single arc to the neighbouring number is left out of the array and shown by the count
        // alone. For state 0 the number below wraps round, and the bound turns it down.
        if (side == std::vector{neighbour} && neighbour < search.numStates) return kChainArc;
        arcs.insert(arcs.end(), side.begin(), side.end());
        return static_cast<uint16_t>(side.size());
    };
    for (size_t place = 0; place < states.size(); ++place) {
        const SketchedState& state = states[place];
        const uint32_t number = numbers[place];
        std::vector<uint32_t> successors;
        // The word must come first, then the phone, then the states; checkLayout in
        // search_paths.cpp tests that a word leads. Both labels are known by now, so indexOf adds
        // nothing.
        if (state.word) successors.push_back(search.numStates + indexOf(labels, *state.word));
        if (state.phone) successors.push_back(search.numStates + indexOf(labels, *state.phone));
        for (const size_t next : state.next) successors.push_back(numbers[next]);

        const amodel2 record{state.minFrames, state.maxFrames, state.slot, state.speakerSlot.value_or(state.slot),
                             state.penalty};
        // States with equal records share one: two states that differ only in their arcs or labels
        // have the same index.
        search.stateRecordIndex[number] = static_cast<uint16_t>(indexOf(records, record));
        // The start is noted before either side is stored, and the predecessors go in first, since
        // readers find the successors behind them. A speaker slot of its own also sets a mark in
        // the same word.
        search.arcStart[number] = static_cast<uint32_t>(arcs.size()) | (state.speakerSlot ? kMarkOutsideSubset : 0);
        search.predCount[number] = store(predecessors[place], number + 1);
        search.succCount[number] = store(successors, number - 1);
    }
    assignArray(search.stateRecords, search.numStateRecords, records);
    assignArray(search.arcs, search.numArcs, arcs);
}

void setEnds(searchfC16& search, const SearchSketch& sketch, const std::vector<uint32_t>& numbers) {
    std::vector<uint32_t> entries, exits;
    std::vector<int16_t> entryValues, exitValues;
    for (size_t place = 0; place < sketch.states.size(); ++place) {
        const SketchedState& state = sketch.states[place];
        if (state.isEntry) {
            // Entries follow the order of places, which means descending numbers as long as none
            // of them is a loop state.
            entries.push_back(numbers[place]);
            entryValues.push_back(state.startScore);
        }
        if (state.isExit) {
            exits.push_back(numbers[place]);
            exitValues.push_back(state.exitValue);
        }
    }
    assignArray(search.entryStates, search.numEntries, entries);
    assignArray(search.exitStates, search.numExits, exits);
    if (!sketch.spotting) return;
    assignArray(search.entryValues, search.numEntryValues, entryValues);
    // The exit values are stored only for spotting, and only if at least one is above 0. They run
    // parallel to the exits, as the entry values do to the entries.
    if (std::any_of(exitValues.begin(), exitValues.end(), [](int16_t value) { return value > 0; })) {
        assignArray(search.exitValues, search.numExitValues, exitValues);
    }
}

}  // namespace

// Appends a chain with one state per slot, each a copy of the model, and returns the place of its
// first state so that the caller can add arcs. There must be at least one slot.
size_t SearchSketch::addPhrase(const std::string& word, const std::vector<uint16_t>& slots,
                               const SketchedState& model) {
    const size_t first = states.size();
    for (const uint16_t slot : slots) {
        // The size is the place that the state pushed next will take. The comparison keeps the
        // first state from being linked to the phrase before it.
        if (states.size() > first) states.back().next = {states.size()};
        states.push_back(model);
        states.back().slot = slot;
    }
    states[first].isEntry = true;
    states.back().isExit = true;
    states.back().word = word;
    return first;
}

std::vector<uint32_t> SearchSketch::numbers() const {
    std::vector<uint32_t> numbers;
    uint32_t nextLoop = 0;
    auto lastOther = static_cast<uint32_t>(states.size());
    // Loop states count up from 0 and the others down from the top, so forward arcs between the
    // others lead to lower numbers. For 0 -> 1 -> 2 -> 3 with an arc back from 2 to 1, the places
    // get 3, 0, 2 and 1.
    for (const bool isLoop : loopStatesOf(states)) numbers.push_back(isLoop ? nextLoop++ : --lastOther);
    return numbers;
}

Owned<searchfC16> SearchSketch::build() const {
    const std::vector<bool> isLoop = loopStatesOf(states);
    auto search = makeRecord<searchfC16>();
    search->numStates = static_cast<uint32_t>(states.size());
    search->numLoopStates = static_cast<uint32_t>(std::count(isLoop.begin(), isLoop.end(), true));
    search->numOutputs = outputs;
    search->numModels = 1;
    search->frameMs = frameMs;
    search->flags = flags;
    search->svMode = kNoSpeakerMode;
    // The allocation is given nothing but the record, so the counts above have to be set before
    // it, and the per-state arrays are written only after it.
    allocateArrays(*search);
    search->namesCrcs[0] = names ? namesCrc(*names) : kAnyNamesCrc;

    setStates(*search, states, numbers());
    setEnds(*search, *this, numbers());
    return search;
}

SearchSketch spotterSketch(const std::vector<std::pair<std::string, std::vector<uint16_t>>>& phrases) {
    SearchSketch sketch{.spotting = true, .flags = kSearchAllSearches | kSearchHasSpotParams};
    for (const auto& [word, slots] : phrases) {
        // The phrases are separate chains with no arcs between them. Every state lasts 6 to 20
        // frames, so a phrase of 3 slots takes 18 to 60.
        sketch.addPhrase(word, slots, {.minFrames = 6, .maxFrames = 20, .penalty = -58, .startScore = -500});
    }
    return sketch;
}

}  // namespace zyn::test
