// What a rule does with a match. Its template is either a replacement text or an order to change the condition bits.
//
// In a replacement, \N inserts capture N, \N+M and \N-M insert it with every code point shifted by M, and \. inserts
// nothing. "COND|hhhh" sets condition bits at each match, and "COND&hhhh" keeps only these. With a "!" after it, either
// acts when the rule did not match at all.
#pragma once

#include "search/text/regexp_matcher.h"

namespace zyn {

class RegexpTemplate {
public:
    explicit RegexpTemplate(std::string_view source) : source_(source) {}

    bool replacesText() const { return !source_.starts_with("COND"); }

    // The replacement for the matcher's last match in `text`; nothing if it is longer than `maxLength`.
    std::optional<HeapString> expand(const regexpMatcher& matcher, std::string_view text, size_t maxLength) const;

    // Each returns whether the template is an order for that occasion.
    bool actOnMatch(uint16_t& condition) const;
    bool actOnNoMatch(uint16_t& condition) const;

private:
    bool changeCondition(uint16_t& condition) const;

    std::string_view source_;
};

}  // namespace zyn
