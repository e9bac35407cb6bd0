// Small names objects for tests.
#pragma once

#include <string>
#include <vector>

#include "acoustic/names/names.h"

namespace zyn::test {

// The usual shape of a model; demo/models/acoustic_file.h shows how its phones and states are numbered.
struct NamesRecipe {
    std::vector<std::string> phones = {"a", "e", "i", "o", "u", "b", "d", "k", "m", "n", "s", "t"};
    bool threeStates = true;
    uint16_t minDurationMs = 45;  // of the speech phones
    uint16_t maxDurationMs = 300;
    uint16_t dotMinDurationMs = 15;  // of silence and the fillers
    uint16_t dotMaxDurationMs = 3000;
};

Owned<Names> makeNames(const NamesRecipe& recipe = {});

// Every kind of state, on the phones a, b, c and .pau, with the maps A for a and C for c:
//   real        0 aL, 1 aL2, 2 a, 3 aR, 4 b, 5 c, 6 pau
//   tied        7 aR2 for 3, 8 cL for 5
//   extra       9 garbage, 10 any, 11 nota
//   max-model   12 aMax, over the left list of a
// a has the left list {0, 1, missing, 0, 12} and the right list {3, 3, 7, 3}; c has the left list {8, 8, 8, 8}.
Owned<Names> makeVariedNames();

// No phones, only these real states: enough to label the outputs of a net.
Owned<Names> makeStateNames(const std::vector<std::string>& states);

std::vector<std::string> stateNamesOf(const Names& names);

// Of the phone records, then of the maps.
std::vector<std::string> phoneNamesOf(const Names& names);

}  // namespace zyn::test
