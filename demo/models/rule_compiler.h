// Compiles text-normalisation rules from patterns in a small dialect of regular expressions:
//
//     x  \x      one code point            "text"    a literal            .      any code point
//     [a-z']     a set                     [^a-z']   all but a set        ^  $   the text's start and end
//     (a|b)      alternatives              <a>       a capture, numbered from 1 in each rule
//     a? a* a+   greedy repeats            !a        a negated element
//
// Where a pattern can begin in several ways, each way passes over the whole text in turn.
#pragma once

#include <string>
#include <vector>

#include "runtime/objects/owned.h"
#include "runtime/records/textnorm.h"

namespace zyn::demo {

struct TextRule {
    std::string pattern;
    std::string replacement;  // see search/text/regexp_template.h
    uint16_t mask = 0;        // the condition bits that it requires, and RegexpRules::kRescan
};

// Throws std::runtime_error for a pattern that it cannot read.
Owned<RegexpRules> compileTextRules(const std::vector<TextRule>& rules);

}  // namespace zyn::demo
