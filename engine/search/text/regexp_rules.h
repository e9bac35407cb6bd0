// Rewrites a text by a rule set: each rule in turn replaces all its matches, if the condition bits allow it to run.
#pragma once

#include "search/text/regexp_matcher.h"

namespace zyn {

inline constexpr uint16_t kAllRules = 0xFFFF;

// Bytes that are not UTF-8 become blanks first. The numbers of the rules that took effect are added to `trace`.
// The one failure is a text that is, or would become, longer than kMaxTextLength.
std::optional<HeapString> applyRegexpRules(std::string_view text, regexpMatcher& matcher, uint16_t condition,
                                           uint16_t onlyRule = kAllRules, HeapVector<uint16_t>* trace = nullptr);

}  // namespace zyn
