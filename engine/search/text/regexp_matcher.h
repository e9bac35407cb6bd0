// Finds the matches of a rule's pattern in a text, by a depth-first search that prefers earlier successors.
// A matcher borrows its rule set, and remembers the last match for the sake of its captures.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/base/heap_map.h"
#include "runtime/records/textnorm.h"

namespace zyn {

// Whether every offset and index stays within the rule set's arrays. The matcher and the rules rely on it.
bool isWellFormed(const RegexpRules& rules);

// Byte positions.
struct TextRange {
    size_t begin;
    size_t end;

    size_t size() const { return end - begin; }
};

// One code point further, or one byte where there is none.
size_t nextCharPosition(std::string_view text, size_t position);

class regexpMatcher {
public:
    explicit regexpMatcher(const RegexpRules& rules);

    const RegexpRules& rules() const { return rules_; }

    // The first match of one of a rule's groups that is found by searching from `from` on.
    std::optional<TextRange> findMatch(size_t rule, size_t group, std::string_view text, size_t from);

    // What the elements with this capture number took in the last match; empty if none of them took part.
    TextRange capture(uint8_t number) const;

private:
    struct Step {
        uint16_t element;
        uint16_t successorsTried;
        TextRange taken;
    };

    std::optional<TextRange> findElement(uint16_t element, std::string_view text, size_t from) const;
    std::optional<size_t> regexpMatchElement(uint16_t element, std::string_view text, size_t position) const;
    bool accepts(uint16_t element, int32_t codePoint) const;
    bool completePath(size_t elementEnd, std::string_view text);

    const RegexpRules& rules_;
    HeapVector<int32_t> members_;     // of all sets, decoded
    HeapVector<int32_t> codePoints_;  // per element that stands for a single one

    HeapVector<Step> path_;
    // An element that has been entered at a position is either on the path or a dead end. Never entering it there again
    // stops empty loops and keeps a search from taking exponential time.
    HeapSet<std::pair<size_t, uint16_t>> entered_;
};

}  // namespace zyn
