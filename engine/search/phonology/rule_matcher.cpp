#include "search/phonology/rule_matcher.h"

#include "search/phones/phone_node.h"
#include "search/phonology/replacement.h"

namespace zyn {
namespace {

constexpr uint8_t kOptionalModeBit = 0x2;
constexpr uint32_t kSignatureMultiplier = 179;
constexpr uint32_t kMarkCount = 31;
constexpr uint64_t kRewriteBytes = 2 * kNodeBytes;  // for the time that it takes, on top of what it adds

size_t referencedPosition(uint16_t symbol) { return symbol & (kBackReference - 1); }

}  // namespace

RuleMatcher::RuleMatcher(PhoneEditor& editor, const phonRulesInstance& instance, size_t ruleIndex, uint16_t modelIndex)
    : editor_(editor),
      instance_(instance),
      rule_(instance.rules->rules[ruleIndex]),
      isOptional_(instance.modes[ruleIndex] & kOptionalModeBit),
      modelIndex_(modelIndex) {
    if (rule_.patternSpan().empty()) return;
    std::bitset<kPhonesAsBits> phones;
    // A reference in the first element refers to nothing matched yet, so it matches nothing.
    for (const uint16_t symbol : instance.rules->elements[rule_.pattern[0]].symbolSpan()) {
        if (symbol & kBackReference) continue;
        const uint32_t phone = instance.phLut[symbol];
        if (phone == kBoundaryPhone) {
            firstNamesBoundary_ = true;
        } else if (phone < kPhonesAsBits) {
            phones.set(phone);
        } else {
            return;
        }
    }
    firstPhones_ = phones;
}

bool RuleMatcher::applyPhonRuleAt(NodeIndex position) {
    if (!isNode(position)) position = kGraphStart;
    editor_.allowance().spend(1);
    if (editor_.allowance().isExceeded() || rule_.patternSpan().empty()) return false;
    return matchesElement(position) && !arcListContains(matchBuffer_, position) && extendMatch(position);
}

// Kept apart from the tests above, which nearly every position fails, so that they need little setting up.
bool RuleMatcher::extendMatch(NodeIndex position) {
    matchBuffer_.push_back(position);
    const bool rewrote = matchBuffer_.size() == rule_.patternLength ? completeMatch() : matchOnward(position);
    matchBuffer_.pop_back();
    return rewrote;
}

// Beyond either boundary a match goes on at the start of any phrase. A rewrite ends these loops before they go on
// through a changed list.
bool RuleMatcher::matchOnward(NodeIndex position) {
    if (isNode(position)) {
        for (const NodeIndex successor : editor_[position].successors) {
            if (applyPhonRuleAt(successor)) return true;
        }
        return false;
    }
    for (const NodeIndex entry : editor_.possibleEntries()) {
        if (editor_[entry].isEntry() && applyPhonRuleAt(entry)) return true;
    }
    return false;
}

uint32_t RuleMatcher::phoneAt(NodeIndex position) const {
    return isNode(position) ? editor_[position].label : kBoundaryPhone;
}

// Nothing for a reference to a position that is not matched yet.
std::optional<uint32_t> RuleMatcher::phoneOf(uint16_t symbol) const {
    if (!(symbol & kBackReference)) return instance_.phLut[symbol];
    if (referencedPosition(symbol) >= matchBuffer_.size()) return std::nullopt;
    return phoneAt(matchBuffer_[referencedPosition(symbol)]);
}

bool RuleMatcher::matchesElement(NodeIndex position) const {
    if (isNode(position) && !editor_[position].isPhone()) return false;
    const bool isForeign = isNode(position) && editor_[position].modelIndex != modelIndex_;
    const uint32_t found = isForeign ? kBoundaryPhone : phoneAt(position);
    if (matchBuffer_.empty() && firstPhones_) {
        return found == kBoundaryPhone ? firstNamesBoundary_ : found < kPhonesAsBits && firstPhones_->test(found);
    }
    return nextElementNames(found);
}

// Kept apart from the bits above, so that the test of a match's first node, which nearly always fails, sets up no
// search through the symbols.
bool RuleMatcher::nextElementNames(uint32_t phone) const {
    const auto symbols = instance_.rules->elements[rule_.pattern[matchBuffer_.size()]].symbolSpan();
    return std::any_of(symbols.begin(), symbols.end(), [&](uint16_t symbol) { return phoneOf(symbol) == phone; });
}

// One bit for the matched sequence of phones. Marks keep a rule from matching the same path again.
uint32_t RuleMatcher::markOfMatch() const {
    uint32_t signature = 1;
    for (const NodeIndex position : matchBuffer_) signature = signature * kSignatureMultiplier + phoneAt(position);
    return 1u << signature % kMarkCount;
}

// The match without the positions at either end that the replacement repeats.
std::pair<size_t, size_t> RuleMatcher::changedRegion() const {
    const std::span<const uint16_t> symbols = rule_.replacementSpan();
    const auto repeats = [&](size_t symbol, size_t position) {
        return phoneOf(symbols[symbol]) == phoneAt(matchBuffer_[position]);
    };
    size_t start = 0;
    size_t end = matchBuffer_.size();
    size_t symbolEnd = symbols.size();
    while (start < std::min(end, symbolEnd) && repeats(start, start)) ++start;
    while (start < std::min(end, symbolEnd) && repeats(symbolEnd - 1, end - 1)) --end, --symbolEnd;
    return {start, end};
}

// Nothing for a boundary, which cannot be put in.
std::optional<NodeFields> RuleMatcher::newNodeFor(uint16_t symbol) const {
    const uint32_t phone = phoneOf(symbol).value_or(kBoundaryPhone);
    if (phone == kBoundaryPhone) return std::nullopt;

    NodeFields fields = phoneNodeFields(*instance_.names, phone, modelIndex_);
    if (symbol & kBackReference) {
        const Node& matched = editor_[matchBuffer_[referencedPosition(symbol)]];
        fields.minDuration = matched.minDuration;
        fields.maxDuration = matched.maxDuration;
    }
    return fields;
}

bool RuleMatcher::completeMatch() {
    Rewrite rewrite{.path = matchBuffer_, .mark = markOfMatch(), .isOptional = isOptional_};
    bool isNew = false;
    for (const NodeIndex position : matchBuffer_) {
        if (!isNode(position)) continue;
        isNew |= !(editor_[position].scratch & rewrite.mark);
        editor_[position].scratch |= rewrite.mark;
    }
    if (!isNew) return false;

    editor_.allowance().spend(kRewriteBytes);
    const auto [start, end] = changedRegion();
    rewrite.regionStart = start;
    rewrite.regionEnd = end;
    for (size_t i = start; i < end; ++i) {
        if (isNode(matchBuffer_[i])) rewrite.mark |= editor_[matchBuffer_[i]].scratch;
    }
    const std::span<const uint16_t> symbols = rule_.replacementSpan();
    chainBuffer_.clear();
    for (size_t i = start; i < symbols.size() - (matchBuffer_.size() - end); ++i) {
        const std::optional<NodeFields> node = newNodeFor(symbols[i]);
        if (!node) return false;
        chainBuffer_.push_back(*node);
    }
    rewrite.chain = chainBuffer_;
    const bool changesNothing = start == end && rewrite.chain.empty();
    return !changesNothing && applyRewrite(editor_, rewrite, wordValues_);
}

}  // namespace zyn
