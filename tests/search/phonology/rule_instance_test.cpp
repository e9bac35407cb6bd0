/*
 * Checks how a rule's mode follows from the chosen set, the rule's own flags and the overrides,
 * how modes change on an existing instance, and how symbols are bound to phones. The tests share
 * one record of five rules and mostly compare modes as digit strings. Binding follows the choice
 * of modes, since it looks up only the symbols that active rules use. Creation must also refuse
 * records with a single inconsistent field.
 */
#include "search/phonology/rule_instance.h"

#include <gtest/gtest.h>

#include "support/names.h"
#include "support/phon_rules.h"

namespace zyn::test {
namespace {

// One digit per rule, r0 first: 0 is ignored, 1 rewrites and 3 is optional, so "10013" has r1 and
// r2 off and r4 optional. The instance must not be null.
std::string modesOf(const HeapPtr<phonRulesInstance>& instance) {
    std::string digits;
    for (const uint8_t mode : instance->modes) digits += static_cast<char>('0' + mode);
    return digits;
}

class RuleInstance : public testing::Test {
protected:
    // The sets agree on r0 and r1 and dispute r2; r3 is fixed at rewriting and r4 self-moded as optional.
    Owned<PhonRules> rules = makePhonRules({{"a # -> e \\1", {1, 1}},
                                            {"x -> a", {0, 0}},
                                            {". -> \\0", {0, 1}},
                                            {"a -> e", {1, 0}, PhonRule::kFixed | kRuleRewrites},
                                            {"a -> e", {0, 0}, PhonRule::kSelfModed | kRuleOptional}});
    Owned<Names> names = makeNames();
    errorStatus status;
};

TEST_F(RuleInstance, SelectionsAndOverridesSetTheModes) {
    const std::string_view all[] = {"r0", "r1", "r2", "r3", "r4"};
    // Under set0 the flags outweigh the pairs: r4 is listed as 0 but comes out as 3. With no
    // selection the pairs alone decide and a dispute gives 3, so r3 becomes optional and r4 is 0.
    // Among overrides, ignore beats optional and optional beats rewrite: r1 is in all three lists
    // and ends at 0, r0 is in two and ends at 3.
    const struct {
        RuleSelection selection;
        RuleOverrides overrides;
        const char* modes;
    } cases[] = {
        {"set0", {}, "10013"},
        {"set1", {}, "10113"},
        {std::nullopt, {}, "10330"},
        {"rewrite", {}, "11113"},
        {"optional", {}, "33313"},
        {"ignored", {}, "00010"},
        {"ignored", {.rewrite = all}, "11113"},
        {"set0",
         {.rewrite = all, .optional = std::span(all).first(2), .ignore = std::span(all).subspan(1, 1)},
         "30113"},
        {"set0", {.optional = all, .ignore = all}, "00010"},
    };
    for (const auto& [selection, overrides, modes] : cases) {
        EXPECT_EQ(modesOf(phonRulesCreateInstance(rules.get(), selection, overrides, status)), modes)
            << selection.value_or("the default");
    }
}

TEST_F(RuleInstance, ModesCanBeChangedLater) {
    const auto instance = phonRulesCreateForDialect(rules.get(), 1, status);
    phonRulesApplySettings(instance.get(), {{"r0", kRuleIgnored}, {"r1", kRuleOptional}, {"r9", kRuleRewrites}},
                           status);
    EXPECT_EQ(modesOf(instance), "03113");
    // Modes that differ merge to optional: r0 goes from 0 to 3 against the 1 of set0, and r2 from
    // 1 to 3 against its 0.
    phonRulesMergeSet(*instance, "set0", status);
    EXPECT_EQ(modesOf(instance), "33310");
    phonRulesSetModes(*instance, "best", {}, status);
    EXPECT_EQ(modesOf(instance), "10330");
    phonRulesSetModes(*instance, "set0", {}, status);
    EXPECT_EQ(modesOf(instance), "10013");

    phonRulesMergeSet(*instance, "rewrite", status);
    EXPECT_EQ(status.code, kStatusUnknownRuleSet);
    EXPECT_FALSE(phonRulesCreateInstance(rules.get(), "best", {}, status));
    EXPECT_STREQ(status.message, "best");
    EXPECT_FALSE(phonRulesCreateForDialect(rules.get(), 2, status));
    // Null rules give a null instance without an error. The left side of || runs first, so the
    // status is read after the call, which must have cleared the earlier failure.
    EXPECT_FALSE(phonRulesCreateForDialect(nullptr, 0, status) || status.failed());
}

TEST_F(RuleInstance, BindsOnlyTheSymbolsOfActiveRules) {
    const auto instance = phonRulesCreateBound(rules.get(), names.get(), {}, status);
    ASSERT_FALSE(status.failed());
    const std::vector<uint32_t> leading(instance->phLut.begin(), instance->phLut.begin() + 6);
    EXPECT_EQ(leading, (std::vector<uint32_t>{0, kBoundaryPhone, 1, kUnusedSymbol, kUnusedSymbol, names->phoneCount}));

    // Only r1 uses x, which the names lack. Both sets ignore r1, so the first binding succeeded;
    // once r1 rewrites, x must be found, and the failure leaves the instance unbound.
    phonRulesSetModes(*instance, "rewrite", {}, status);
    attachNames(instance.get(), names.get(), status);
    EXPECT_EQ(status.code, kStatusUndefinedToken);
    EXPECT_STREQ(status.message, "x");
    EXPECT_TRUE(!instance->names && instance->phLut.empty());
}

TEST_F(RuleInstance, RefusesDamagedRules) {
    // Several entries set an index equal to the count it must stay below, which is the smallest
    // value out of range.
    void (*const damages[])(PhonRules&) = {
        [](PhonRules& r) { r.rules[0].pattern[1] = r.elementCount; },
        [](PhonRules& r) { r.rules[1].replacement[0] = r.symbolCount; },
        [](PhonRules& r) { r.rules[2].nameOffset = r.poolSize; },
        [](PhonRules& r) { r.rules[2].modeWord = r.groupCount << PhonRule::kGroupShift; },
        [](PhonRules& r) { r.elements[3].symbols[0] = r.symbolCount; },
        [](PhonRules& r) { r.symbolNames[0] = UINT32_MAX; },
        [](PhonRules& r) { r.setNames[1] = r.poolSize; },
        [](PhonRules& r) { --r.matrixSize; },
        [](PhonRules& r) { ++r.defaultSetCount; },
        [](PhonRules& r) { r.setCount = r.defaultSetCount = 0; },
    };
    for (const auto& damage : damages) {
        const Owned<PhonRules> damaged = cloneRecord(*rules);
        damage(*damaged);
        EXPECT_FALSE(phonRulesCreateInstance(damaged.get(), std::nullopt, {}, status)) << &damage - damages;
        EXPECT_EQ(status.code, kStatusBadParameter);
    }
}

}  // namespace
}  // namespace zyn::test
