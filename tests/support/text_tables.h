// Writers for the parts of a pronunciation model that the demo's English has no use for.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/objects/owned.h"
#include "runtime/records/pronunx.h"
#include "runtime/records/textnorm.h"

namespace zyn::test {

using PairCosts = std::map<std::pair<char32_t, char32_t>, uint16_t>;

Owned<BigramTable> bigramTableOf(const PairCosts& costs, uint16_t defaultCost);

// From a letter in its context to its new spelling.
struct Respellings {
    uint8_t leftContext;
    uint8_t rightContext;
    std::map<std::u32string, std::u32string> entries;
};

// Symbols and values take two bytes. The hash tables are full but for `spareSlots`, so that probes collide and wrap.
Owned<OrtLexicon> lexiconOf(const std::vector<Respellings>& tables, uint16_t spareSlots = 1);

}  // namespace zyn::test
