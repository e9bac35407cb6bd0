// Whole utterances of speech against grammars and word lists, through the N-best decoder.
#include <gtest/gtest.h>

#include "support/english.h"

namespace zyn::test {
namespace {

constexpr const char* kWords[] = {"*sil", "call", "text", "peter", "susan", "robert", "maria"};
constexpr uint16_t kWordCount = std::size(kWords);

// For "peter | susan" this gives "g = *sil%% (call | text) (peter | susan) *sil%%;". An empty list
// would leave empty brackets, so edited() passes a count of zero when there is nothing to remove.
std::string grammarFor(const std::string& people) { return "g = *sil%% (call | text) (" + people + ") *sil%%;"; }

class NBest : public testing::Test {
protected:
    // The old search is used up.
    SearchPtr edited(SearchPtr old, const std::string& removed, const std::string& added) {
        // The two strings need names of their own: the C pointers taken from them must stay valid
        // until the call below returns.
        const std::string toRemove = grammarFor(removed), toAdd = grammarFor(added);
        const char *removals = toRemove.c_str(), *additions = toAdd.c_str();
        // The bool !removed.empty() serves as the number of removal grammars, 0 or 1, while there
        // is one addition in each call.
        return english_.owned(zynSearchCreateIncremental(english_.session(), english_.recog(), old.release(),
                                                         english_.pronuns(), &removals, !removed.empty(), &additions, 1,
                                                         kWords, nullptr, kWordCount, 3));
    }

    // Builds the whole grammar in one go, which gives the edited searches something to be measured
    // against.
    SearchPtr compiled(const std::string& people) {
        return english_.owned(zynSearchCreateFromGrammar(english_.session(), english_.recog(), english_.pronuns(),
                                                         grammarFor(people).c_str(), kWords, nullptr, kWordCount, 3,
                                                         0));
    }

    // Keeps the order of the hypotheses, so index 0 is the best one and the ranks of two searches
    // can be compared.
    std::vector<std::string> textsFor(const Speech& speech, uint16_t mode = RECOG_PIPE_DECODE) {
        std::vector<std::string> texts;
        for (const Hypothesis& heard : english_.recognise(speech.samples, mode)) texts.push_back(heard.text);
        return texts;
    }

    EnglishRecognizer english_;
};

TEST_F(NBest, PutsWhatWasSaidFirstAndItsNeighboursBehind) {
    english_.attach(compiled("peter | susan | robert"), 2);
    const Speech speech = synthesise("text susan");
    const std::vector<Hypothesis> heard = english_.recognise(speech.samples);
    // Two verbs and three names allow six sentences, of which three come back.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].text, "text susan");
    EXPECT_EQ(heard[1].text, "call susan");

    const auto susan = std::ranges::find(heard[0].words, "susan", &Stretch::name);
    ASSERT_NE(susan, heard[0].words.end());
    EXPECT_NEAR(susan->endMs, speech.endMs(), 60);
    // The word before "susan" is "text", the first one spoken, so its start is compared with the
    // start of the speech.
    EXPECT_NEAR((susan - 1)->startMs, speech.startMs(), 60);
    EXPECT_EQ(textsFor(speech, RECOG_PIPE_SDET_DECODE).at(0), "text susan");
}

TEST_F(NBest, ScoresSpeechOutsideTheGrammarLower) {
    english_.attach(compiled("peter | susan | robert"));
    // Both texts are spoken by the same voice, which leaves the words as the difference. Speech
    // outside the grammar must still yield a hypothesis, or at(0) throws.
    const auto scoreOf = [&](const char* text) {
        return english_.recognise(synthesise(text, {"awb"}).samples).at(0).score;
    };
    EXPECT_GT(scoreOf("call robert"), scoreOf("seventy nine"));
}

TEST_F(NBest, AnEditForgetsOneNameAndLearnsAnother) {
    const Speech peter = synthesise("call peter", {"awb"}), susan = synthesise("text susan", {"kal16"}),
                 maria = synthesise("call maria", {"rms"});
    // A lambda, because an edit consumes the search it starts from: the one attached first cannot
    // be edited again, so a second is made. A null old search with nothing to remove builds the
    // grammar from nothing.
    const auto original = [&] { return edited({nullptr, zynSearchDestroy}, "", "peter | susan"); };
    english_.attach(original());
    EXPECT_EQ(textsFor(peter).at(0), "call peter");

    english_.attach(edited(original(), "peter", "maria"));
    EXPECT_EQ(textsFor(maria).at(0), "call maria");
    EXPECT_EQ(textsFor(susan).at(0), "text susan");
    const std::vector<std::string> takenForPeter = textsFor(peter);
    // The word "peter" is still in kWords, so it is the edit of the grammar that has to keep it
    // out of the results.
    for (const std::string& text : takenForPeter) EXPECT_FALSE(text.ends_with("peter"));

    english_.attach(compiled("susan | maria"));
    // Each final state keeps three hypotheses, so what follows the third depends on the shape of the graph.
    const std::vector<std::string> fromScratch = textsFor(peter);
    for (size_t rank = 0; rank < 3; ++rank) EXPECT_EQ(takenForPeter.at(rank), fromScratch.at(rank));
}

TEST_F(NBest, ASavedWordListTellsTheDigitsApart) {
    const char* digits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    // This list is saved but not attached. What recognises the digits below is the search read
    // back from the file.
    const SearchPtr list = english_.owned(zynSearchCreateFromList(
        english_.session(), english_.recog(), english_.pronuns(), digits, nullptr, std::size(digits), 1));
    const TempFolder folder;
    const std::string path = folder.file("digits.search");
    ASSERT_TRUE(zynSearchSaveToFile(english_.session(), list.get(), path.c_str()));
    english_.attach(english_.owned(zynSearchCreateFromFile(english_.session(), english_.recog(), path.c_str(), 2)));

    for (size_t digit = 0; digit < std::size(digits); ++digit) {
        // The voices take turns: digit 0 gets the first voice, and after the last voice the round
        // begins again.
        const Speech speech = synthesise(digits[digit], {kVoices[digit % std::size(kVoices)]}, {.quietAfterMs = 200});
        EXPECT_EQ(textsFor(speech).at(0), digits[digit]);
    }
}

}  // namespace
}  // namespace zyn::test
