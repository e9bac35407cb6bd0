/*
 * Works out a mode for each phonological rule and binds the rules' symbols to the phones of a
 * Names table. Instances are made by newInstance, which checks the rule tables once so that later
 * code can index them directly; then sets, mode words, overrides and merges change the modes,
 * which lie in a vector parallel to the rules. attachNames comes last, because it resolves just
 * the symbols of rules active at that moment, and applyPhonRules refuses an instance whose phLut
 * is empty. The instance points to the rules and names, which must outlive it.
 */
#include "search/phonology/rule_instance.h"

#include "acoustic/names/names.h"

namespace zyn {
namespace {

constexpr uint32_t kModesPerByte = 4;
constexpr uint32_t kBitsPerMode = 2;
constexpr uint16_t kMaxPatternLength = 500;  // matching recurses once per position

template <class Range, class Predicate>
bool allOf(const Range& range, Predicate predicate) {
    return std::all_of(range.begin(), range.end(), predicate);
}

// Whether every index and offset points into its array.
bool isSound(const PhonRules& rules) {
    const auto isText = [&](uint32_t offset) { return offset < rules.poolSpan().size(); };
    const auto isElement = [&](uint16_t element) { return element < rules.elementSpan().size(); };
    const auto isSymbol = [&](uint16_t symbol) {
        return (symbol & kBackReference) || symbol < rules.symbolNameSpan().size();
    };
    const auto isSoundRule = [&](const PhonRule& rule) {
        const bool usesMatrix = !(rule.modeWord & (PhonRule::kFixed | PhonRule::kSelfModed));
        return isText(rule.nameOffset) && rule.patternLength <= kMaxPatternLength &&
               (!usesMatrix || rule.group() < rules.groupCount) && allOf(rule.patternSpan(), isElement) &&
               allOf(rule.replacementSpan(), isSymbol);
    };
    // Set 0 must exist because newInstance selects it. The matrix holds four modes a byte, so 3
    // sets of 5 groups, 15 entries, need at least 4 bytes.
    return !rules.setNameSpan().empty() && rules.defaultSetCount <= rules.setCount &&
           uint32_t{rules.setCount} * rules.groupCount <= kModesPerByte * rules.modeMatrixSpan().size() &&
           allOf(rules.setNameSpan(), isText) && allOf(rules.symbolNameSpan(), isText) &&
           allOf(rules.ruleSpan(), isSoundRule) && allOf(rules.elementSpan(), [&](const PhonElement& element) {
               return allOf(element.symbolSpan(), isSymbol);
           });
}

std::optional<uint32_t> findSet(const PhonRules& rules, std::string_view name) {
    for (uint32_t set = 0; set < rules.setNameSpan().size(); ++set) {
        if (rules.textAt(rules.setNames[set]) == name) return set;
    }
    return std::nullopt;
}

uint8_t matrixMode(const PhonRules& rules, uint32_t set, uint32_t group) {
    // With 5 groups, group 3 of set 2 is entry 13: byte 3, shifted right by 2 bits.
    const uint32_t entry = group + set * rules.groupCount;
    return rules.modeMatrix[entry / kModesPerByte] >> kBitsPerMode * (entry % kModesPerByte) & PhonRule::kOwnModeMask;
}

uint8_t baseMode(const PhonRules& rules, const PhonRule& rule, uint32_t set) {
    const bool hasOwnMode = rule.modeWord & (PhonRule::kFixed | PhonRule::kSelfModed);
    return hasOwnMode ? rule.modeWord & PhonRule::kOwnModeMask : matrixMode(rules, set, rule.group());
}

void selectSet(phonRulesInstance& instance, uint32_t set) {
    instance.modes.clear();
    for (const PhonRule& rule : instance.rules->ruleSpan()) {
        instance.modes.push_back(baseMode(*instance.rules, rule, set));
    }
}

// Asks for a mode for the rules that `concerns` picks. A self-moded rule can only be switched on or off.
template <class Predicate>
void requestMode(phonRulesInstance& instance, RuleMode mode, Predicate concerns) {
    for (size_t index = 0; index < instance.modes.size(); ++index) {
        const PhonRule& rule = instance.rules->rules[index];
        if ((rule.modeWord & PhonRule::kFixed) || !concerns(rule)) continue;
        // A self-moded rule whose own mode is optional stays optional when asked to rewrite, but
        // does become ignored on request.
        const bool keepsOwnMode = mode != kRuleIgnored && (rule.modeWord & PhonRule::kSelfModed);
        instance.modes[index] = keepsOwnMode ? rule.modeWord & PhonRule::kOwnModeMask : mode;
    }
}

// A name changes every rule that bears it, fixed ones excepted, and a name that no rule has is
// passed over without an error.
void overrideModes(phonRulesInstance& instance, RuleMode mode, std::span<const std::string_view> ruleNames) {
    requestMode(instance, mode, [&](const PhonRule& rule) {
        return std::find(ruleNames.begin(), ruleNames.end(), instance.rules->textAt(rule.nameOffset)) !=
               ruleNames.end();
    });
}

// Later requests win, so a rule named in both rewrite and ignore ends up ignored unless it is
// fixed.
void applyOverrides(phonRulesInstance& instance, const RuleOverrides& overrides) {
    overrideModes(instance, kRuleRewrites, overrides.rewrite);
    overrideModes(instance, kRuleOptional, overrides.optional);
    overrideModes(instance, kRuleIgnored, overrides.ignore);
}

// A set's name takes precedence over a mode word.
bool select(phonRulesInstance& instance, std::string_view selection, errorStatus& status) {
    constexpr std::pair<std::string_view, RuleMode> kModeWords[] = {
        {"rewrite", kRuleRewrites}, {"optional", kRuleOptional}, {"ignored", kRuleIgnored}};

    if (const std::optional<uint32_t> set = findSet(*instance.rules, selection)) {
        selectSet(instance, *set);
        return true;
    }
    for (const auto& [word, mode] : kModeWords) {
        if (word != selection) continue;
        requestMode(instance, mode, [](const PhonRule&) { return true; });
        return true;
    }
    return statusSetText(status, kStatusUnknownRuleSet, selection);
}

// Where the instance and the set agree on a group, its rules keep their mode; where they differ,
// the rules become optional. If a group rewrites now and the set ignores it, the group's mode
// turns optional, the set's mode differs from that, and so its rules turn optional too.
void mergeSet(phonRulesInstance& instance, uint32_t set) {
    const PhonRules& rules = *instance.rules;
    // Has room for any group number that a mode word can hold, since isSound does not limit the
    // group of a fixed or self-moded rule to groupCount.
    HeapVector<uint8_t> groupModes((UINT16_MAX >> PhonRule::kGroupShift) + 1);
    for (size_t index = 0; index < instance.modes.size(); ++index) {
        const PhonRule& rule = rules.rules[index];
        // The instance knows modes by rule only, so a group's mode is read back from its rules,
        // the last one deciding. This has to be finished before the last loop overwrites them.
        if (!(rule.modeWord & PhonRule::kSelfModed)) groupModes[rule.group()] = instance.modes[index];
    }
    for (uint32_t group = 0; group < std::min<size_t>(rules.groupCount, groupModes.size()); ++group) {
        if (groupModes[group] != matrixMode(rules, set, group)) groupModes[group] = kRuleOptional;
    }
    for (size_t index = 0; index < instance.modes.size(); ++index) {
        const PhonRule& rule = rules.rules[index];
        const uint8_t mode = baseMode(rules, rule, set);
        const uint8_t groupMode = groupModes[rule.group()];
        if (rule.modeWord & PhonRule::kSelfModed) {
            // A self-moded rule takes its own mode if the group's mode has the rewrite bit, and is
            // ignored otherwise.
            instance.modes[index] = groupMode & kRuleRewrites ? mode : uint8_t{kRuleIgnored};
        } else {
            instance.modes[index] = mode == groupMode ? mode : uint8_t{kRuleOptional};
        }
    }
}

// Into an instance that has set 0.
void mergeDefaultSets(phonRulesInstance& instance) {
    // With three default sets this merges sets 1 and 2; with none or one, set 0 stands as it is.
    for (uint32_t set = 1; set < instance.rules->defaultSetCount; ++set) mergeSet(instance, set);
}

// An instance with the modes of set 0.
HeapPtr<phonRulesInstance> newInstance(const PhonRules* rules, errorStatus& status) {
    statusClear(status);
    // Null rules give no instance but leave the status clear, so callers must test the pointer as
    // well.
    if (!rules) return nullptr;
    if (!isSound(*rules)) {
        statusSetText(status, kStatusBadParameter, "Damaged phonological rules");
        return nullptr;
    }
    auto instance = makeHeap<phonRulesInstance>();
    instance->rules = rules;
    selectSet(*instance, 0);
    return instance;
}

// Symbols of ignored rules are left out, so a rule that is switched off cannot make attachNames
// fail over a phone that the names lack.
HeapVector<bool> symbolsInUse(const phonRulesInstance& instance) {
    const PhonRules& rules = *instance.rules;
    HeapVector<bool> used(rules.symbolNameSpan().size());
    const auto markUsed = [&](std::span<const uint16_t> symbols) {
        for (const uint16_t symbol : symbols) {
            if (!(symbol & kBackReference)) used[symbol] = true;
        }
    };
    for (size_t index = 0; index < instance.modes.size(); ++index) {
        if (instance.modes[index] == kRuleIgnored) continue;
        for (const uint16_t element : rules.rules[index].patternSpan()) markUsed(rules.elements[element].symbolSpan());
        markUsed(rules.rules[index].replacementSpan());
    }
    return used;
}

}  // namespace

HeapPtr<phonRulesInstance> phonRulesCreateInstance(const PhonRules* rules, RuleSelection selection,
                                                   const RuleOverrides& overrides, errorStatus& status) {
    HeapPtr<phonRulesInstance> instance = newInstance(rules, status);
    if (!instance || (selection && !select(*instance, *selection, status))) return nullptr;
    applyOverrides(*instance, overrides);
    if (!selection) mergeDefaultSets(*instance);
    return instance;
}

HeapPtr<phonRulesInstance> phonRulesCreateForDialect(const PhonRules* rules, uint32_t dialect, errorStatus& status) {
    HeapPtr<phonRulesInstance> instance = newInstance(rules, status);
    if (!instance) return nullptr;
    // Must be tested before selectSet, which could otherwise read past the mode matrix.
    if (dialect >= rules->setCount) {
        statusSet(&status, kStatusUnknownRuleSet, "%u", dialect);
        return nullptr;
    }
    selectSet(*instance, dialect);
    return instance;
}

HeapPtr<phonRulesInstance> phonRulesCreateBound(const PhonRules* rules, const Names* names,
                                                const RuleOverrides& overrides, errorStatus& status) {
    HeapPtr<phonRulesInstance> instance = phonRulesCreateInstance(rules, std::nullopt, overrides, status);
    // With null rules the status is still clear here, and attachNames then reports the absent
    // instance. When a phone name is not found, the instance is returned all the same, unbound and
    // with the status set.
    if (!status.failed()) attachNames(instance.get(), names, status);
    return instance;
}

void phonRulesMergeSet(phonRulesInstance& instance, std::string_view setName, errorStatus& status) {
    statusClear(status);
    if (const std::optional<uint32_t> set = findSet(*instance.rules, setName)) return mergeSet(instance, *set);
    statusSetText(status, kStatusUnknownRuleSet, setName);
}

void phonRulesSetModes(phonRulesInstance& instance, RuleSelection selection, const RuleOverrides& overrides,
                       errorStatus& status) {
    statusClear(status);
    if (selection == "best") {
        selectSet(instance, 0);
        mergeDefaultSets(instance);
    } else if (!selection || select(instance, *selection, status)) {
        applyOverrides(instance, overrides);
    }
}

void phonRulesApplySettings(phonRulesInstance* instance, const phonologyList& settings, errorStatus& status) {
    statusClear(status);
    if (!instance) return;
    // Settings take effect in list order, so a later one for the same rule overrides an earlier
    // one.
    for (const PhonologySetting& setting : settings) {
        const std::string_view ruleName = setting.ruleName;
        overrideModes(*instance, setting.mode, {&ruleName, 1});
    }
}

void attachNames(phonRulesInstance* instance, const Names* names, errorStatus& status) {
    statusClear(status);
    if (!instance) {
        statusSetText(status, kStatusBadParameter);
        return;
    }
    // Unbinds first, so that after a failure or with null names the instance has no table from an
    // earlier binding.
    instance->names = nullptr;
    instance->phLut.clear();
    if (!names) return;

    const HeapVector<bool> used = symbolsInUse(*instance);
    // Filled apart from the instance and moved in only when every used symbol is resolved. A rule
    // activated later may still have kUnusedSymbol here, so the names must then be attached again.
    HeapVector<uint32_t> phones(used.size(), kUnusedSymbol);
    for (size_t symbol = 0; symbol < used.size(); ++symbol) {
        if (!used[symbol]) continue;
        const std::string_view name = instance->rules->textAt(instance->rules->symbolNames[symbol]);
        if (name == "#") {
            phones[symbol] = kBoundaryPhone;
        } else if (const std::optional<uint16_t> phone = findPhone(*names, name)) {
            phones[symbol] = *phone;
        } else {
            statusSetText(status, kStatusUndefinedToken, name);
            return;
        }
    }
    instance->names = names;
    instance->phLut = std::move(phones);
}

}  // namespace zyn
