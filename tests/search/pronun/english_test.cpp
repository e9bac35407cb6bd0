// The demo's English model, as the build made it.
#include "demo/models/english.h"

#include <gtest/gtest.h>

#include "search/pronun/pronuns.h"
#include "support/pronun_models.h"
#include "support/session.h"

namespace zyn {
namespace {

class EnglishModel : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the model
    // without checking it.
    void SetUp() override { ASSERT_TRUE(pronuns_) << session_.lastError(); }

    // The session is declared first because loading the model needs it, and it is therefore
    // destroyed last.
    const test::Session session_;
    const test::PronunsPtr pronuns_{zynPronunCreateFromFile(session_, test::englishPronunPath(), 0)};
};

TEST_F(EnglishModel, EveryWordComesBackWithItsVariantsInOrder) {
    const demo::WordList words = demo::readEnglishDictionary(test::englishDictionaryPath());
    // Without this floor, a dictionary that was read as empty would let the loop below pass
    // without checking a word.
    EXPECT_GT(words.size(), 100000u);
    for (const auto& [word, pronunciations] : words) {
        const auto found = pronuns_->langs[0].pronouncer->pronounceWord(word, {});
        // The sizes must match before the loop indexes both lists.
        ASSERT_EQ(found.size(), pronunciations.size()) << word;
        for (size_t i = 0; i < found.size(); ++i) {
            ASSERT_EQ(std::string_view(found[i]), ". " + pronunciations[i] + " .") << word;
        }
    }
}

TEST_F(EnglishModel, SpeaksKnownAndUnknownWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"Turn on the TV!", ". t 3r n . . A n . (. D & . | . D i: .) . t i: v i: ."},
        {"close AWOL", "(. k l oU z . | . k l oU s .) . ei w > l ."},
        {"I don't", ". aI . . d oU n t ."},
        {"knoxish phrate queetion", ". n A k s I S . . f r ei t . . k w i: S & n ."},
    };
    // Where a word has several pronunciations the result holds them all in parentheses, parted by
    // a bar, as for "the" and "close"; "TV" and its exclamation mark show that case and
    // punctuation add no phones.
    for (const auto& [text, expected] : cases) {
        EXPECT_STREQ(zynPronunCompute(session_, pronuns_.get(), text, 3, nullptr, nullptr), expected);
    }
}

}  // namespace
}  // namespace zyn
