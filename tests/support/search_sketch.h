// Compiled searches laid out by hand, state by state, without the search compiler.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "acoustic/names/names.h"
#include "search/record/compiled_search.h"

namespace zyn::test {

struct SketchedState {
    uint16_t slot = 0;
    uint8_t minFrames = 1;
    uint8_t maxFrames = 255;
    int16_t penalty = 0;
    std::vector<size_t> next;         // places in the sketch
    std::optional<std::string> word;  // that the state ends
    std::optional<std::string> phone;
    bool isEntry = false;
    bool isExit = false;
    int16_t startScore = 0;
    int16_t exitValue = 0;
    std::optional<uint16_t> speakerSlot;  // marks the state for speaker verification
};

// The states stand in graph order, so an arc to the same or an earlier place makes a loop.
struct SearchSketch {
    std::vector<SketchedState> states;
    bool spotting = false;
    uint16_t flags = kSearchAllSearches;
    uint16_t outputs = 40;  // those of makeNames(), fillers included
    float frameMs = 10;
    const Names* names = nullptr;  // null: the search is tied to none

    // Adds a chain of states like `model`, one per slot, from an entry to an exit that ends the word. Returns the place
    // of its first state.
    size_t addPhrase(const std::string& word, const std::vector<uint16_t>& slots, const SketchedState& model = {});

    // The number that each state gets in the compiled search.
    std::vector<uint32_t> numbers() const;

    // The entry states are left in graph order, as a file may have them.
    Owned<searchfC16> build() const;
};

// A spotter as the builders make it for paramA -500 and paramB 500, with states of 6 to 20 frames.
SearchSketch spotterSketch(const std::vector<std::pair<std::string, std::vector<uint16_t>>>& phrases);

}  // namespace zyn::test
