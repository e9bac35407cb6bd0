// Finds the paths of a phone graph that one rule's pattern matches.
#pragma once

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
    // The phones that an element of the pattern names outright, as a table: matching reads it for every node of the
    // graph, where comparing symbols one by one would cost more.
    struct NamedPhones {
        HeapVector<uint8_t> byPhone;
        bool namesBoundary = false;
        bool hasReferences = false;  // which are still compared one by one
    };

    static NamedPhones namedPhonesOf(const phonRulesInstance& instance, const PhonElement& element);

    bool matchesElement(NodeIndex position) const;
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
    HeapVector<NamedPhones> namedPhones_;  // by position in the pattern
    HeapVector<NodeIndex> matchBuffer_;    // the positions matched so far; kGraphStart for either boundary
};

}  // namespace zyn
