/*
 * Checks how a lexicon respells text letter by letter, trying its tables in order and comparing
 * the whole result.
 */
#include "search/pronun/ortnorm.h"

#include <gtest/gtest.h>

#include "search/text/utf8.h"
#include "support/text_tables.h"

namespace zyn {
namespace {

TEST(Ortnorm, TheFirstTableThatKnowsALetterRespellsIt) {
    // A table's two numbers count the letters of context before and after the respelled one, and a
    // blank stands beyond each end of the text. In the case that gives aze, the question mark and
    // the bad byte drop out first, so ß is seen between a and e and becomes z.
    const auto lexicon = test::lexiconOf({
        {2, 0, {{U"aaa", U""}}},
        {1, 1, {{U" ß ", U"eszett"}, {U"aße", U"z"}}},
        {0, 2, {{U"ea ", U"E"}}},
        {0, 0, {{U"a", U"a"}, {U"e", U"e"}, {U"ß", U"ss"}, {U" ", U" "}}},
    });
    ASSERT_TRUE(isWellFormed(*lexicon));
    const std::pair<const char*, const char*> cases[] = {
        {"ß", "eszett"},
        {"aße ßa", "aze ssa"},
        {"aaaa", "aa"},
        {"eaea", "eaEa"},
        {"a?ß\xFF"
         "e",
         "aze"},
        {"zea", "Ea"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ortnormApply(*lexicon, text), expected) << text;
}

TEST(Ortnorm, AFullTableYieldsAllItsKeysAndNoOthers) {
    test::Respellings shifted{0, 0};
    HeapString text, expected;
    for (char32_t letter = 0x4E00; letter < 0x4F80; ++letter) {
        shifted.entries[{letter}] = {letter + 1};
        appendUtf8(text, letter);
        appendUtf8(expected, letter + 1);
    }
    const auto lexicon = test::lexiconOf({{1, 1, {}}, shifted}, 0);
    ASSERT_TRUE(isWellFormed(*lexicon));
    // The added blank is no key, so it must yield nothing.
    EXPECT_EQ(ortnormApply(*lexicon, text + " "), expected);

    lexicon->tables[1].slotCount = 0;
    EXPECT_EQ(ortnormApply(*lexicon, text), "");
}

}  // namespace
}  // namespace zyn
