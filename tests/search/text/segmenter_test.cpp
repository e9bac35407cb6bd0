#include "search/text/segmenter.h"

#include <gtest/gtest.h>

#include <random>

#include "search/text/text_limit.h"
#include "search/text/utf8.h"
#include "support/log_capture.h"
#include "support/text_tables.h"

namespace zyn {
namespace {

HeapString segmented(HeapString text, const BigramTable& table) {
    segmentTextByBigrams(text, table);
    return text;
}

TEST(Segmenter, AgreesWithAMapOfCosts) {
    constexpr std::u32string_view kLetters = U" abé中文😀";
    constexpr uint16_t kDefaultCost = 20000;
    std::mt19937 random(3);
    const auto anyLetter = [&] { return kLetters[random() % kLetters.size()]; };
    int blanks = 0;
    for (int round = 0; round < 200; ++round) {
        test::PairCosts costs;
        for (int pairs = random() % 40; pairs > 0; --pairs) costs[{anyLetter(), anyLetter()}] = random() % 7 * 10000;
        const auto costOf = [&](char32_t first, char32_t second) {
            return costs.contains({first, second}) ? costs[{first, second}] : kDefaultCost;
        };

        HeapString text, expected;
        for (char32_t previous = ' '; text.size() < 60;) {
            const char32_t letter = anyLetter();
            if (previous != ' ' && costOf(previous, letter) > costOf(previous, ' ') + costOf(' ', letter)) {
                expected += ' ';
                ++blanks;
            }
            appendUtf8(text, letter);
            appendUtf8(expected, letter);
            previous = letter;
        }
        ASSERT_EQ(segmented(text, *test::bigramTableOf(costs, kDefaultCost)), expected);
    }
    EXPECT_GT(blanks, 100);
}

TEST(Segmenter, TouchesOnlyATextThatGainsBlanksAndStillFits) {
    const auto table = test::bigramTableOf({{{'a', 'b'}, 900}}, 100);
    const test::LogCapture log;
    EXPECT_EQ(segmented("a\xFF"
                        "b\xC0\x80"
                        "c",
                        *table),
              "a bc");
    EXPECT_TRUE(log.contains("UTF-8 Foo\n"));
    EXPECT_EQ(segmented("b\xFF"
                        "a",
                        *table),
              "b\xFF"
              "a");

    const HeapString filler(kMaxTextLength - 3, 'c');
    EXPECT_TRUE(segmented(filler + "ab", *table) == filler + "a b");
    EXPECT_TRUE(segmented(filler + "abc", *table) == filler + "abc");
}

}  // namespace
}  // namespace zyn
