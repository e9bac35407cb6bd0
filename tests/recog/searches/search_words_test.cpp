// Questions about a search's words, and moving its states to other names.
#include <gtest/gtest.h>

#include "recog/recognizer/recognizer.h"
#include "recog/searches/reindex.h"
#include "recog/searches/word_markup.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/names.h"
#include "support/search_sketch.h"
#include "support/session.h"
#include "zyn/memory.h"
#include "zyn/search.h"

namespace zyn {
namespace {

// The sketch must carry its words and speaker slots before it is built, and fastState is made from
// the built search, so the constructor's order matters.
class SearchWords : public testing::Test {
protected:
    // "please" lies inside a phrase. Of the three words that end one, the last two have speaker nets.
    SearchWords() {
        // The two outputs of "go" take states 0 and 1, which leaves state 2 to "ann" and state 3
        // to "bob". So "please", put on state 0, comes first in the word list without ending a
        // phrase.
        auto sketch = test::spotterSketch({{"go", {0, 1}}, {"ann", {2}}, {"bob", {3}}});
        sketch.states[0].word = "please";
        sketch.states[2].speakerSlot = 40;
        sketch.states[3].speakerSlot = 41;
        search_.ownedSearch = sketch.build();
        search_.fastState = initFastSearch(*search_.ownedSearch, {}, {});
    }

    test::Session session_;
    zynSearch search_;
};

TEST_F(SearchWords, AreListedInOneBlock) {
    char** phrases = nullptr;
    int count = 0;
    ASSERT_TRUE(zynSearchPhrases(session_, &search_, &phrases, &count));
    EXPECT_EQ(std::vector<std::string>(phrases, phrases + count),
              (std::vector<std::string>{"please", "go", "ann", "bob"}));
    EXPECT_EQ(phrases[count], nullptr);
    // One call releases the array and its strings together.
    zynFree(phrases);
    EXPECT_TRUE(zynSearchPhrases(session_, &search_, nullptr, nullptr));

    const zynSearch empty;
    EXPECT_FALSE(zynSearchPhrases(session_, &empty, &phrases, &count));
    EXPECT_EQ(session_.lastError(), "zynSearchPhrases failed: search not a grammar or spotting variety");
}

TEST_F(SearchWords, ThatEndAPhraseAreNumberedForSpeakerVerification) {
    const zynRecog recog;
    // The row number is the user number. Users count only the words that end a phrase, so user 0
    // is word 1, and the row of "please", number 3, lies past the last user.
    const struct {
        const char* text;
        int word;
        int16_t net;
    } users[] = {{"go", 1, -1}, {"ann", 2, 0}, {"bob", 3, 1}, {"please", kNoSuchWord, kNoSuchWord}};
    for (int user = 0; user < std::ssize(users); ++user) {
        EXPECT_EQ(zynNnsvIdxToWordID(session_, &search_, &recog, user), users[user].word);
        int16_t net = 99;
        EXPECT_EQ(mapWordToNnsvIdx(search_.compiledSearch(), user, net), 0);
        EXPECT_EQ(net, users[user].net);
        int found = 99;
        EXPECT_EQ(mapWordStrToWordIDuser(search_.compiledSearch(), users[user].text, found), 0);
        // An unknown word still returns 0 and leaves the output untouched, so the return value
        // alone does not tell whether the word was found.
        EXPECT_EQ(found, users[user].word == kNoSuchWord ? 99 : user);
    }

    EXPECT_EQ(zynNnsvIdxToWordID(session_, &search_, nullptr, 0), -1);
    EXPECT_EQ(session_.lastError(), "zynNnsvIdxToWordID failed: recognizer object not found");
    const test::LogCapture log;
    int found = 0;
    EXPECT_EQ(mapWordStrToWordIDuser(nullptr, "go", found), -1);
    EXPECT_TRUE(log.contains("Error in mapWordStrToWordIDuser : search is NULL"));
}

TEST(SearchReindexing, FollowsTheStatesByName) {
    const auto oldNames = test::makeNames({.phones = {"a", "e", "i", "o"}, .threeStates = false});
    const auto newNames = test::makeNames({.phones = {"o", "a"}, .threeStates = false});
    test::SearchSketch sketch{.outputs = 8, .names = oldNames.get()};
    sketch.addPhrase("word", {0, 3, 6});  // "a", "o" and ".any"
    sketch.states[1].speakerSlot = 9;
    const auto search = sketch.build();

    reindexSearchNames(*search, *oldNames, *newNames);
    sketch = {.outputs = 6, .names = newNames.get()};
    // Phone "a" moves from 0 to 1 and "o" from 3 to 0, while ".any", two past the phones in both
    // sets, moves from 6 to 4.
    sketch.addPhrase("word", {1, 0, 4});
    // The old slot 9 was the 8 outputs plus 1; the new one is 6 plus 1, so the distance past the
    // outputs is kept.
    sketch.states[1].speakerSlot = 7;
    EXPECT_EQ(test::storedBytes(*search), test::storedBytes(*sketch.build()));
}

}  // namespace
}  // namespace zyn
