// Finds the paths of a phone graph that one rule's pattern matches.
#pragma once

#include <bitset>
#include <optional>

#include "search/phonology/phone_editor.h"
#include "search/phonology/rule_instance.h"

namespace zyn {

class RuleMatcher {
public:
    RuleMatcher(PhoneEditor& editor, const phonRulesInstance& instance, size_t ruleIndex, uint16_t modelIndex);

    // Rewrites the first match that begins at this node, or at kGraphStart, and that has not been dealt with yet.
    // Nothing matches once the editor's allowance is exceeded.
    bool applyPhonRuleAt(NodeIndex position);

private:
    bool extendMatch(NodeIndex position);
    bool matchesElement(NodeIndex position) const;
    bool nextElementNames(uint32_t phone) const;
    bool matchOnward(NodeIndex position);
    bool completeMatch();
    uint32_t markOfMatch() const;

    uint32_t phoneAt(NodeIndex position) const;
    std::optional<uint32_t> phoneOf(uint16_t symbol) const;
    std::pair<size_t, size_t> changedRegion() const;
    std::optional<NodeFields> newNodeFor(uint16_t symbol) const;

    PhoneEditor& editor_;
    const phonRulesInstance& instance_;
    const PhonRule& rule_;
    bool isOptional_;
    uint16_t modelIndex_;
    HeapVector<NodeIndex> matchBuffer_;  // the positions matched so far; kGraphStart for either boundary
    // A rewrite's lists, kept for their room from one to the next.
    HeapVector<NodeFields> chainBuffer_;
    HeapVector<NodeAttributes> wordValues_;

    // Every node of the graph is tried as the start of a match, so the phones that the first element names are kept
    // as bits, which cost less to read than the symbols to compare; nothing where one of them lies beyond the bits.
    // They live in the matcher: a block of the heap for each rule, taken while the graph grows, was seen to leave the
    // heap in pieces and to raise its peak by as much as a large graph's array of nodes.
    static constexpr uint32_t kPhonesAsBits = 256;
    std::optional<std::bitset<kPhonesAsBits>> firstPhones_;
    bool firstNamesBoundary_ = false;
};

}  // namespace zyn
