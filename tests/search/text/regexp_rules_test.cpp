#include "search/text/regexp_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "demo/models/rule_compiler.h"
#include "search/text/text_limit.h"

namespace zyn {
namespace {

using Rules = std::vector<demo::TextRule>;

constexpr uint16_t kRescan = RegexpRules::kRescan;
constexpr const char* kTooLong = "(too long)";

std::string rewritten(const Rules& rules, std::string_view text, uint16_t condition = 0) {
    const Owned<RegexpRules> record = demo::compileTextRules(rules);
    EXPECT_TRUE(isWellFormed(*record));
    regexpMatcher matcher(*record);
    const std::optional<HeapString> result = applyRegexpRules(text, matcher, condition);
    return result ? std::string(*result) : kTooLong;
}

struct Case {
    Rules rules;
    std::string text;
    std::string expected;
    uint16_t condition = 0;
};

void expectAll(const std::vector<Case>& cases) {
    for (const auto& [rules, text, expected, condition] : cases) {
        EXPECT_EQ(rewritten(rules, text, condition), expected)
            << rules[0].pattern << " -> " << rules[0].replacement << " on " << text.substr(0, 40);
    }
}

// Patterns that mean the same to std::regex once their quotes are made brackets. None can match the empty text.
class RandomPatterns {
public:
    std::string sequence(int depth) {
        std::string pattern = atom(depth) + pick({"", "", "+"});
        for (int more = random_() % 3; more > 0; --more) pattern += atom(depth) + pick({"", "", "?", "*", "+"});
        return pattern;
    }

    std::string oneCodePoint() { return pick({"a", "b", "c", ".", "[ab]", "[^a]", "[b-c]"}); }

    std::string text() {
        std::string text;
        while (text.size() < 14) text += pick({"a", "a", "b", "b", "c"});
        return text;
    }

private:
    std::string atom(int depth) {
        if (depth == 0 || random_() % 3 > 0)
            return random_() % 3 ? oneCodePoint() : pick({"\"ab\"", "\"ba\"", "\"aab\""});
        const std::string first = sequence(depth - 1);
        return "(" + first + "|" + sequence(depth - 1) + ")";
    }

    std::string pick(std::initializer_list<const char*> choices) { return choices.begin()[random_() % choices.size()]; }

    std::mt19937 random_{7};
};

TEST(RegexpRules, RandomPatternsRewriteAsTheStandardLibraryDoes) {
    RandomPatterns random;
    const std::regex literal("\"([abc]+)\"");
    int rewrites = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string head = random.oneCodePoint(), rest = random.sequence(1);
        const std::regex reference("(" + head + ")(" + std::regex_replace(rest, literal, "($1)") + ")");
        for (int take = 0; take < 4; ++take) {
            const std::string text = random.text();
            const std::string expected = std::regex_replace(text, reference, "{$2,$1}");
            ASSERT_EQ(rewritten({{"<" + head + "><" + rest + ">", "{\\2,\\1}"}}, text), expected) << head << rest;
            rewrites += expected != text;
        }
    }
    EXPECT_GT(rewrites, 600);
}

TEST(RegexpRules, Patterns) {
    expectAll({
        {{{"\"ab\"(xy|xz)", "-"}}, "abxz", "-"},
        {{{"^(xy|xz)", "-"}}, "xzxz", "-xz"},
        {{{"\"aa\"b", "-"}}, "aaab aab", "aaab -"},  // the scan skips the whole of a first element that led nowhere
        {{{"a$", "-"}}, "aaa", "aa-"},
        {{{"a!$", "-"}}, "aaa", "--a"},
        {{{"\"\"!^b", "-"}}, "bab", "ba-"},
        {{{"!a", "-"}}, "aé€a", "a--a"},
        {{{"[α-γx]", "-"}}, "ΰαβγδx", "ΰ---δ-"},
        {{{"(a|b)<.>", "\\1"}}, "bac", "c"},  // each group has a pass of its own over the text
        {{{"^", "<"}, {"$", ">"}}, "ab", "<ab>"},
        {{{".+", ""}, {"$", "x"}}, "ab", ""},
        {{{"a ", "-"}},
         "a\xFF"
         "b\xE2\x82",
         "-b  "},
    });
}

TEST(RegexpRules, Templates) {
    expectAll({
        {{{"<[A-Z]+>", "\\1+32"}}, "ABC d", "abc d"},
        {{{"<.>", "\\1-32"}}, "é", "É"},
        {{{"<a>", "\\1\\.5|\\1+x|\\257|\\7|\\n\\"}}, "a", "a5|ax|a||\\n\\"},
        {{{"<a>b<c>?", "\\2\\0\\1"}}, "abc ab", "cba ba"},
        {{{"x(<a>b)+", "\\1"}}, "xabab", "a"},
        {{{"<a>", "[\\1-97\\1-99999999999]"}}, "a", "[  ]"},
        {{{"<a>", "[\\1+2097152\\1+99999999999]"}}, "a", "[]"},
    });
}

TEST(RegexpRules, Conditions) {
    const demo::TextRule ifBit2 = {"b", "B", 0x0004};
    expectAll({
        {{{"b", "B", 0x0005}}, "b", "b", 0x0004},
        {{{"b", "B", 0x0005}}, "b", "B", 0x0007},
        {{{"a", "COND|0004"}, ifBit2}, "ab", "aB"},
        {{{"x", "COND|0004"}, ifBit2}, "ab", "ab"},
        {{{"x", "COND|0004!"}, ifBit2}, "ab", "aB"},
        {{{"a", "COND|0004!"}, ifBit2}, "ab", "ab"},
        {{{"a", "COND&7FFB"}, ifBit2}, "ab", "ab", 0x0004},
        {{{"a", "COND&000C"}, ifBit2}, "ab", "aB", 0x0004},
        {{{"a", "COND|0004x"}, {"a", "COND|000c"}, {"a", "COND"}, ifBit2}, "ab", "ab"},
        // Bit 15 switches off conditional rules that rescan. A caller cannot set it, and no rule can clear it.
        {{{"b", "B", kRescan | 4}}, "b", "B", 0x8004},
        {{{"a", "COND|8000"}, {"a", "COND&0004"}, {"b", "B", kRescan | 4}, {"a", "A", kRescan}}, "ab", "Ab", 0x0004},
    });
}

TEST(RegexpRules, EveryScanEnds) {
    expectAll({
        {{{"\"aa\"", "a"}}, "aaaa", "aa"},
        {{{"\"aa\"", "a", kRescan}}, "aaaa", "a"},
        {{{"^", "COND|0004"}, {"b", "B", 4}}, "ab", "aB"},
        {{{"\"\"", ""}, {"<$>", "\\1"}}, "aé", "aé"},
        {{{"a", "COND|0004", kRescan}}, "aa", "aa"},
        {{{"<a>", "\\1", kRescan}}, "aa", "aa"},
        {{{"<.><.>", "\\2\\1", kRescan}}, "abcd", "abdc"},  // swapped 65535 times and once more, then the scan goes on
        {{{"a", "aa", kRescan}}, std::string(kMaxTextLength - 100, 'a'), kTooLong},
        {{{"a(\"\")*b", "-"}}, "ac ab", "ac -"},
        {{{"a(a|a)*b", "-"}}, std::string(3000, 'a'), std::string(3000, 'a')},
    });
}

TEST(RegexpRules, TextsUpToTheLimitPass) {
    const std::string longest(kMaxTextLength, 'a');
    expectAll({
        {{{"<a+>", "\\1-32"}}, longest, std::string(kMaxTextLength, 'A')},
        {{{"$", "a"}}, longest.substr(1), longest},
        {{{"$", "a"}}, longest, kTooLong},
        {{{"a+", ""}}, longest + "a", kTooLong},
    });
}

TEST(RegexpRules, TraceListsTheRulesThatTookEffect) {
    const auto rules = demo::compileTextRules({{"a", "b"}, {"x", "y"}, {"x", "COND|0001!"}, {"b", "c"}, {"c", "d", 2}});
    regexpMatcher matcher(*rules);
    HeapVector<uint16_t> trace;
    EXPECT_EQ(applyRegexpRules("ab", matcher, 0, kAllRules, &trace), "cc");
    EXPECT_EQ(trace, (HeapVector<uint16_t>{0, 2, 3}));
    EXPECT_EQ(applyRegexpRules("ab", matcher, 0, 3), "ac");
}

}  // namespace
}  // namespace zyn
