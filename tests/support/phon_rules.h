// Phonological rules for tests, from a readable form.
#pragma once

#include <string>
#include <vector>

#include "runtime/objects/owned.h"
#include "runtime/records/phon_rules.h"

namespace zyn::test {

// In "t,d # -> \0 s" commas join the symbols of one element, and \0 refers to the first position.
struct RuleSketch {
    std::string text;
    std::vector<uint8_t> modes = {1};  // in each set
    uint16_t flags = 0;                // the low bits of the mode word
};

// Rule i is named "r<i>" and is alone in group i; set i is named "set<i>". All sets are default sets.
Owned<PhonRules> makePhonRules(const std::vector<RuleSketch>& sketches);

}  // namespace zyn::test
