// Phonological rules made ready for use: a mode for every rule, and the rules' symbols as phones of one model.
//
// Every call that takes a status clears it first.
#pragma once

#include <optional>

#include "runtime/records/names.h"
#include "runtime/records/phon_rules.h"
#include "search/grammar/grammar.h"

namespace zyn {

// What the symbol "#" stands for: either end of the graph, or a phone of another model.
inline constexpr uint32_t kBoundaryPhone = 0xFFFFFFFF;
inline constexpr uint32_t kUnusedSymbol = 0xFFFF;

// Borrows the rules and the names, which must outlive their use.
struct phonRulesInstance {
    const PhonRules* rules = nullptr;
    const Names* names = nullptr;
    HeapVector<uint8_t> modes;   // a RuleMode per rule
    HeapVector<uint32_t> phLut;  // a phone index per symbol, for the rules that were active at attachNames
};

// Names of rules whose modes are to be set. A later list wins.
struct RuleOverrides {
    std::span<const std::string_view> rewrite;
    std::span<const std::string_view> optional;
    std::span<const std::string_view> ignore;
};

// The name of a rule set, one of the mode words "rewrite", "optional" and "ignored", or nothing.
using RuleSelection = std::optional<std::string_view>;

// Without a selection, the default sets merged. Null with the status set for an unknown selection or for rules whose
// indices are out of range; null without a status when there are no rules.
HeapPtr<phonRulesInstance> phonRulesCreateInstance(const PhonRules* rules, RuleSelection selection,
                                                   const RuleOverrides& overrides, errorStatus& status);

// The same for the rule set with this index.
HeapPtr<phonRulesInstance> phonRulesCreateForDialect(const PhonRules* rules, uint32_t dialect, errorStatus& status);

// The default selection, bound to the model. The instance is returned even when binding fails.
HeapPtr<phonRulesInstance> phonRulesCreateBound(const PhonRules* rules, const Names* model,
                                                const RuleOverrides& overrides, errorStatus& status);

// Keeps the modes on which the instance and the set agree, and makes the disputed groups optional.
void phonRulesMergeSet(phonRulesInstance& instance, std::string_view setName, errorStatus& status);

// Without a selection only the overrides apply. "best" merges the default sets and ignores the overrides.
void phonRulesSetModes(phonRulesInstance& instance, RuleSelection selection, const RuleOverrides& overrides,
                       errorStatus& status);

// Applies a grammar's phonology statements, which stay in force for later searches. Accepts a null instance.
void phonRulesApplySettings(phonRulesInstance* instance, const phonologyList& settings, errorStatus& status);

// Binds the instance to a model, or with null unbinds it. Call it after any change of modes.
void attachNames(phonRulesInstance* instance, const Names* model, errorStatus& status);

}  // namespace zyn
