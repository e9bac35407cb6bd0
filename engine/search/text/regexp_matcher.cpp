/*
 * Matches patterns that are stored as a graph of elements, each with a list of successors to try
 * in order. A search looks for a place where the first element of a group fits, then grows a path
 * of steps from there until a successor lies outside the rule. The path is kept afterwards, and
 * captures are read from it, so they hold only until the next search. The index checks have to
 * pass before a matcher is built, because the constructor and the search use the stored offsets
 * unchecked.
 */
#include "search/text/regexp_matcher.h"

#include "search/text/runs.h"
#include "search/text/utf8.h"

namespace zyn {
namespace {

constexpr int32_t kRangeMark = 0;

enum class ElementKind { kLiteral, kSet, kCodePoint, kAnyCodePoint, kTextStart, kTextEnd };

// The flags decide before the operand does. Only without them can the operand be one of the
// reserved values, and any other value is an offset into the code point pool.
ElementKind kindOf(const RegexpRules& rules, size_t element) {
    if (rules.elementFlags[element] & RegexpRules::kLiteral) return ElementKind::kLiteral;
    if (rules.elementFlags[element] & RegexpRules::kSet) return ElementKind::kSet;
    switch (rules.operands[element]) {
        case RegexpRules::kTextStart:
            return ElementKind::kTextStart;
        case RegexpRules::kTextEnd:
            return ElementKind::kTextEnd;
        case RegexpRules::kAnyCodePoint:
            return ElementKind::kAnyCodePoint;
        default:
            return ElementKind::kCodePoint;
    }
}

bool operandFits(const RegexpRules& rules, size_t element) {
    const uint16_t operand = rules.operands[element];
    switch (kindOf(rules, element)) {
        case ElementKind::kLiteral:
            return operand < rules.literalPoolSize;
        case ElementKind::kSet:
            return operand < rules.setCount;
        case ElementKind::kCodePoint:
            return operand < rules.codePointPoolSize;
        default:
            return true;
    }
}

bool isNegated(const RegexpRules& rules, size_t element) { return rules.elementFlags[element] & RegexpRules::kNegate; }

std::string_view literalOf(const RegexpRules& rules, size_t element) {
    return textOf(rules.literalPoolSpan().subspan(rules.operands[element]));
}

// The offset is a copy, so the advance that decoding makes is dropped here.
int32_t pooledCodePoint(const RegexpRules& rules, size_t offset) {
    return utf8DecodeChar({rules.codePointPool, rules.codePointPoolSize}, offset);
}

// The members a, 0, z accept everything from a to z: the mark at index 1 tests the range between
// its neighbours. A 0 in the first or last place has no two neighbours and is compared as an
// ordinary member.
bool setContains(std::span<const int32_t> members, int32_t codePoint) {
    for (size_t i = 0; i < members.size(); ++i) {
        const bool isRange = members[i] == kRangeMark && i > 0 && i + 1 < members.size();
        if (isRange ? members[i - 1] <= codePoint && codePoint <= members[i + 1] : members[i] == codePoint) return true;
    }
    return false;
}

std::optional<size_t> endIf(bool matches, size_t end) { return matches ? std::optional(end) : std::nullopt; }

}  // namespace

bool isWellFormed(const RegexpRules& rules) {
    for (size_t element = 0; element < rules.elementCount; ++element) {
        if (!operandFits(rules, element)) return false;
    }
    // Successors are not checked, since one that is too large simply ends the match. A run may
    // start at the total itself, which makes it empty.
    return runsFit(rules.firstElementSpan(), rules.elementCount) && runsFit(rules.firstGroupSpan(), rules.groupCount) &&
           runsFit(rules.firstSuccessorSpan(), rules.successorCount) &&
           runsFit(rules.firstMemberSpan(), rules.memberCount) &&
           allBelow(rules.templateSpan(), rules.literalPoolSize) &&
           allBelow(rules.groupElementSpan(), rules.elementCount) &&
           allBelow(rules.memberSpan(), rules.codePointPoolSize);
}

// Decoding moves the position only when it succeeds. A two-byte character at 3 gives 5, and an
// undecodable byte at 3 gives 4.
size_t nextCharPosition(std::string_view text, size_t position) {
    return utf8DecodeChar(text, position) == kNoCodePoint ? position + 1 : position;
}

regexpMatcher::regexpMatcher(const RegexpRules& rules) : rules_(rules), codePoints_(rules.elementCount, kNoCodePoint) {
    // One entry is added per stored offset, so the runs in firstMember index the decoded members
    // just as they do the offsets.
    for (const uint16_t offset : rules.memberSpan()) members_.push_back(pooledCodePoint(rules, offset));
    for (size_t element = 0; element < rules.elementCount; ++element) {
        if (kindOf(rules, element) != ElementKind::kCodePoint) continue;
        codePoints_[element] = pooledCodePoint(rules, rules.operands[element]);
    }
}

std::optional<TextRange> regexpMatcher::findMatch(size_t rule, size_t group, std::string_view text, size_t from) {
    const uint16_t first = rules_.groupElements[group];
    const size_t elementEnd = runAt(rules_.firstElementSpan(), rule, rules_.elementCount).end;
    // Cleared once per search and not per starting place. When a path fails, all its entries have
    // become dead ends, and they are dead ends for later starts in the same text too.
    entered_.clear();
    // An empty text has no match, not even for a pattern made of anchors.
    while (from < text.size()) {
        const std::optional<TextRange> taken = findElement(first, text, from);
        if (!taken) break;
        path_.assign(1, {first, 0, *taken});
        if (completePath(elementEnd, text)) return TextRange{taken->begin, path_.back().taken.end};

        // The whole first element is skipped, so the literal "aa" and then b misses "aaab". Rule sets may rely on it.
        from = taken->size() > 0 ? taken->end : nextCharPosition(text, taken->begin);
    }
    return std::nullopt;
}

// Takes the first unbroken run of steps with this number. If the steps carry the numbers 1, 1, 0,
// 1, capture 1 spans the first two and leaves out the last.
TextRange regexpMatcher::capture(uint8_t number) const {
    const auto isCaptured = [&](const Step& step) {
        return rules_.elementFlags[step.element] >> RegexpRules::kCaptureShift == number;
    };
    const auto first = std::ranges::find_if(path_, isCaptured);
    if (first == path_.end()) return {};
    const auto last = std::find_if_not(first, path_.end(), isCaptured) - 1;
    return {first->taken.begin, last->taken.end};
}

// Where the first element of a pattern next matches. In this place an anchor cannot be negated.
std::optional<TextRange> regexpMatcher::findElement(uint16_t element, std::string_view text, size_t from) const {
    switch (kindOf(rules_, element)) {
        case ElementKind::kTextStart:
            return from == 0 ? std::optional(TextRange{0, 0}) : std::nullopt;
        case ElementKind::kTextEnd:
            return TextRange{text.size(), text.size()};
        case ElementKind::kLiteral: {
            const std::string_view literal = literalOf(rules_, element);
            const size_t begin = text.find(literal, from);
            return begin != text.npos ? std::optional(TextRange{begin, begin + literal.size()}) : std::nullopt;
        }
        default:
            // Candidate starts are whole characters apart, so a match does not begin inside a
            // multi-byte sequence.
            for (size_t begin = from; begin < text.size(); begin = nextCharPosition(text, begin)) {
                if (const auto end = regexpMatchElement(element, text, begin)) return TextRange{begin, *end};
            }
            return std::nullopt;
    }
}

// The end of what an element takes at this very position.
std::optional<size_t> regexpMatcher::regexpMatchElement(uint16_t element, std::string_view text,
                                                        size_t position) const {
    switch (kindOf(rules_, element)) {
        case ElementKind::kTextStart:
            // Comparing with the flag by != inverts the test when the flag is set: a negated text
            // start fits everywhere but at 0. An anchor takes nothing, so the end is the position
            // itself.
            return endIf((position == 0) != isNegated(rules_, element), position);
        case ElementKind::kTextEnd:
            return endIf((position == text.size()) != isNegated(rules_, element), position);
        case ElementKind::kLiteral: {
            const std::string_view literal = literalOf(rules_, element);
            return endIf(text.substr(position).starts_with(literal), position + literal.size());
        }
        default: {
            // Decoding moves the position behind the code point, and that is the end returned
            // below. The test for kNoCodePoint comes before the negation, as a negated set would
            // otherwise accept the end of the text.
            const int32_t codePoint = utf8DecodeChar(text, position);
            return endIf(codePoint != kNoCodePoint && accepts(element, codePoint), position);
        }
    }
}

// For the elements that take one code point.
bool regexpMatcher::accepts(uint16_t element, int32_t codePoint) const {
    const ElementKind kind = kindOf(rules_, element);
    if (kind == ElementKind::kAnyCodePoint) return true;
    const bool listed =
        kind == ElementKind::kSet
            ? setContains(runOf(rules_.firstMemberSpan(), rules_.operands[element], std::span(members_)), codePoint)
            : codePoint == codePoints_[element];
    return listed != isNegated(rules_, element);
}

// Extends the path until a successor leads out of the rule, backing up wherever it is stuck.
bool regexpMatcher::completePath(size_t elementEnd, std::string_view text) {
    entered_.insert({path_.back().taken.begin, path_.back().element});
    while (!path_.empty()) {
        Step& step = path_.back();
        const auto successors = runOf(rules_.firstSuccessorSpan(), step.element, rules_.successorSpan());
        if (step.successorsTried == successors.size()) {
            path_.pop_back();
            continue;
        }
        // The try is counted before the path grows, so that backing up to this step goes on with
        // the next successor. The push_back below may move the steps, after which this reference
        // must not be used.
        const uint16_t successor = successors[step.successorsTried++];
        // In a rule with the elements 5 to 8, elementEnd is 9 and a successor of 9 or more
        // completes the match.
        if (successor >= elementEnd) return true;

        const size_t position = step.taken.end;
        const std::optional<size_t> end = regexpMatchElement(successor, text, position);
        if (end && entered_.insert({position, successor}).second) path_.push_back({successor, 0, {position, *end}});
    }
    return false;
}

}  // namespace zyn
