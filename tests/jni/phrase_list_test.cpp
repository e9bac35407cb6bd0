/*
 * Checks how a list of phrases, with options, substitutions and pronunciations, becomes a grammar
 * and then a search. The tests look at three stages: the grammar text that debug mode writes to
 * the card, the results that the compiled search lists, and what is recognised in spoken audio.
 * They build either directly, where one bad list means failure, or through
 * TQRCreateSearchFromPhraseList, which shortens a failing list until it compiles. Settings on the
 * shared session must be changed before the build that should see them.
 */
#include <random>
#include <set>

#include "jni/rig/session.h"

namespace halvenmoor::test {
namespace {

using Results = std::set<std::string>;

class PhraseList : public SessionTest {
protected:
    // As debug mode writes it out.
    std::string grammarOf(const NullableTexts& phrases, const NullableTexts& substitutions = {}) {
        // The file's presence turns debug mode on, so it must exist before the build.
        createOnCard("ZYN.srch");
        EXPECT_TRUE(build(phrases, substitutions));
        return zyn::test::readTextFile(onCard("ZYN.gram"));
    }

    Results resultsOf(const SearchPtr& search) {
        char** phrases = nullptr;
        int count = 0;
        // A missing search and a failed listing both give an empty set. The set also drops order
        // and duplicates, so tests compare only which results exist.
        if (!search || !zynSearchPhrases(session_->engine.get(), search.get(), &phrases, &count)) return {};
        const Results results(phrases, phrases + count);
        zynFree(phrases);
        return results;
    }

    // Without defaults the grammar has no parameter lines, and its text shows the words alone.
    void useNoDefaults() { session_->phraseDefaults = {kUnset, kUnset, kUnset, kUnset}; }
};

TEST_F(PhraseList, OptionsAddToTheRunningDefaults) {
    // Values add to the defaults of -500 and 500: a:5 gives -495 and b:-100 gives 400. The
    // *default entry changes the base for later phrases, so "suit" gets -499 and 7, and "bean"
    // gets 7 - 9 = -2. Malformed and oversized values are ignored, and a null phrase takes no rule
    // number.
    EXPECT_EQ(grammarOf({"a:5;b:-100;cat dome", nullptr, " C: 7; a:+1; *default", "x:1;a5;b:9999999999;d:40; suit",
                         "c:-9;c:none;bean"}),
              "g0 = cat_dome;\ng1 = suit;\ng2 = bean;\ngrammar = $g0 | $g1 | $g2;\n"
              "paramA: $g0 -495;\nparamB: $g0 400;\n"
              "paramA: $g1 -499;\nparamB: $g1 500;\nparamC: $g1 7;\n"
              "paramA: $g2 -499;\nparamB: $g2 500;\nparamC: $g2 -2;\n");
    // The *default entry holds for its own list only and leaves the session alone.
    EXPECT_EQ(session_->phraseDefaults.paramA, -500);
}

TEST_F(PhraseList, EachPhraseBecomesOneWordWithItsResult) {
    useNoDefaults();
    const struct {
        const char* phrase;
        const char* substitution;
        const char* definition;
    } kCases[] = {
        {"Cat, dome!", nullptr, "cat_dome%Cat__dome!"},
        {"Cat", "pet", "cat%pet"},
        {"Cat", "", "cat%Cat"},
        {"s: a pet;Cat", "pet", "cat%a_pet"},
        {"cat", "x;g1 = y|z\\", "cat%x_g1_=_y_z_"},
        {"cat", "%pet", "cat%%%pet"},
        {"cat{}", nullptr, "cat"},
        {"lion{k a t} ignored", nullptr, "lion"},
        {"*nota", "&b1", "*nota%&b1"},
        {"*Cat %|{a}", nullptr, "*Cat___{a}"},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(grammarOf({test.phrase}, {test.substitution}),
                  "g0 = " + std::string(test.definition) + ";\ngrammar = $g0;\n");
    }
}

TEST_F(PhraseList, ALongListIsBrokenIntoLines) {
    useNoDefaults();
    EXPECT_TRUE(grammarOf(NullableTexts(17, "cat")).ends_with("$g14 | $g15 | $g16\n;\n"));
    EXPECT_FALSE(log_.contains("grammar_offset"));
    // The result alone outgrows the 8192 bytes of the grammar buffer, and the build must still
    // succeed.
    EXPECT_TRUE(build({"cat"}, {std::string(9000, 'x').c_str()}));
    EXPECT_TRUE(log_.contains("grammar_offset=0 grammar_size=8192 i=9035 (1)"));
    // Many phrases with long negative values put the most text into each piece. Whether this list
    // compiles does not matter here, only that no piece overruns its room.
    build(NullableTexts(3000, "a:-15000;b:-2000000000;c:-2000000000;cat"));
    EXPECT_FALSE(log_.contains("Buffer Overrun")) << "some piece needs more room than it is given";
}

TEST_F(PhraseList, TheFirstPronunciationOfAWordIsTheOneThatIsHeard) {
    session_->explicitPronunciation = false;
    // The brace is never closed, yet its pronunciation counts. As it comes first, the plain "cat"
    // after it adds none, and the word is heard only when "dome" is spoken.
    start({"cat{d o m", "cat", "suit"});
    EXPECT_TRUE(session_->explicitPronunciation);
    EXPECT_EQ(hear(said("cat")), Texts{});
    EXPECT_EQ(hear(said("dome")), Texts{"cat"});
}

TEST_F(PhraseList, NoPhraseSpoilsTheOthers) {
    const Texts kGood = {"cat", "dome", "suit", "bean", "cat dome"};
    const Texts kHopeless = {"",       "?!",      "lion",    "*",      "*$g0",           "cat{z}",
                             "cat{ }", "cat{(k}", "cat{k|}", "cat{.}", "cat{k) x | (a}", "{k a t}"};
    const std::string kPunctuation = " \t\n,|\\%$()[]<>}=:/#\"&";
    // A fixed seed, so that a failing round can be repeated.
    std::minstd_rand random(7);
    const auto noise = [&](const std::string& characters) {
        std::string text;
        for (size_t left = random() % 4; left > 0; --left) text += characters[random() % characters.size()];
        return text;
    };
    // The result expected for a text: separators become underscores and everything else stays.
    const auto asResult = [](std::string text) {
        for (char& character : text) character = std::strchr(" \t\n,;|\\", character) ? '_' : character;
        return text;
    };

    for (int round = 0; round < 150; ++round) {
        Texts phrases, substitutions;
        Results expected;
        for (size_t left = 1 + random() % 6; left > 0; --left) {
            // Hopeless phrases get a substitution too, which keeps both lists aligned by index.
            substitutions.push_back(noise(kPunctuation + ";{x"));
            if (random() % 3 == 0) {
                phrases.push_back(kHopeless[random() % kHopeless.size()]);
                continue;
            }
            // The noise in front leaves out the three whitespace characters. Neither side has a
            // semicolon or an opening brace, which would turn part of the phrase into options or a
            // pronunciation.
            phrases.push_back(noise(kPunctuation.substr(3)) + kGood[random() % kGood.size()] + noise(kPunctuation));
            expected.insert(asResult(substitutions.back().empty() ? phrases.back() : substitutions.back()));
        }
        // Pointers are taken only once both lists are complete, because a growing vector moves its
        // strings and would leave earlier pointers dangling.
        NullableTexts phrasePointers, substitutionPointers;
        for (const std::string& phrase : phrases) phrasePointers.push_back(phrase.c_str());
        for (const std::string& substitution : substitutions) substitutionPointers.push_back(substitution.c_str());

        session_->explicitPronunciation = round % 2 == 0;
        ASSERT_EQ(resultsOf(build(phrasePointers, substitutionPointers)), expected)
            << testing::PrintToString(phrases) << testing::PrintToString(substitutions);
    }
}

TEST_F(PhraseList, AnExtremeStartScoreCostsOnlyItsPhrase) {
    useNoDefaults();
    // 32767 is the last value that is kept at the upper end: at 32768 "dome" drops out while its
    // neighbours stay.
    EXPECT_EQ(resultsOf(build({"a:-15999;suit", "a:32767;bean", "a:32768;dome"})), (Results{"suit", "bean"}));
    start({"a:-15999;suit", "a:-16000;dome", "a:-40000;bean", "a:-500;b:500;cat"});
    EXPECT_EQ(hear(said("cat")), Texts{"cat"});
}

TEST_F(PhraseList, AFailingListIsShortenedUntilItCompiles) {
    const NullableTexts phrases = {"cat", nullptr, "zoo %s", "dome"};
    EXPECT_FALSE(build(phrases));
    // "zoo" cannot be compiled, so the longest list that works is the first two entries, of which
    // one is null. The %s in the phrase must reach the log unchanged.
    EXPECT_EQ(resultsOf(SearchPtr(TQRCreateSearchFromPhraseList(session_.get(), phrases.data(), 4))), Results{"cat"});
    EXPECT_TRUE(
        log_.text().ends_with("ERROR: Vocabulary truncated! Problem at length 3.  String: \"zoo %s\""
                              "\tEntry 0 \"cat\"\tEntry 1 \"\"\tEntry 2 \"zoo %s\""));
    EXPECT_EQ(TQRCreateSearchFromPhraseList(session_.get(), phrases.data() + 1, 3), nullptr);
    EXPECT_TRUE(log_.text().ends_with("Problem at length 1.  String: \"\"\tEntry 0 \"\""));
    EXPECT_EQ(TQRCreateSearchFromPhraseList(session_.get(), nullptr, 0), nullptr);

    // The lists of length 1 and 2 hold nothing sayable and fail as well, though length 3 compiles.
    // A failure at a short length therefore does not prove that every longer list fails.
    const NullableTexts unsayableFirst = {"?!", "", "dome", "zoo"};
    EXPECT_EQ(resultsOf(SearchPtr(TQRCreateSearchFromPhraseList(session_.get(), unsayableFirst.data(), 4))),
              Results{"dome"});
}

TEST_F(PhraseList, ALongListIsShortenedInAFewBuilds) {
    constexpr size_t kLength = 1024;
    constexpr size_t kUnsayable = 700;
    const char* const kWords[] = {"cat", "dome", "suit", "bean"};
    std::vector<std::string> texts(kLength);
    Results expected;
    for (size_t index = 0; index < kLength; ++index) {
        std::string result;
        // Adding 1024, which is 4 to the 5th, gives every index exactly five base-4 digits after a
        // leading 1. Each digit picks a word, lowest first, so all 1024 phrases differ: index 1 is
        // "dome cat cat cat cat".
        for (size_t digits = index + kLength; digits > 1; digits /= std::size(kWords)) {
            texts[index] += (result.empty() ? "" : " ") + std::string(kWords[digits % std::size(kWords)]);
            result += (result.empty() ? "" : "_") + std::string(kWords[digits % std::size(kWords)]);
        }
        if (index < kUnsayable) expected.insert(result);
    }
    // The first 700 phrases compile and the 701st does not, so the expected results stop just
    // before it.
    texts[kUnsayable] = "zoo";
    NullableTexts phrases;
    for (const std::string& text : texts) phrases.push_back(text.c_str());

    EXPECT_EQ(resultsOf(SearchPtr(TQRCreateSearchFromPhraseList(session_.get(), phrases.data(), kLength))), expected);
    EXPECT_TRUE(log_.contains("Problem at length 701.  String: \"zoo\""));
    EXPECT_LE(linesWith("vocab list len"), 12u) << "one build of the whole list, ten of a bisection, and one more";
}

TEST_F(PhraseList, NeedsAPronunciationModel) {
    session_->pronunPath = "missing";
    EXPECT_FALSE(build({"cat"}));
    EXPECT_TRUE(log_.contains("zynTextNormalize failed: pronuns_t handle is NULLNormalization failed for \"cat\""));
}

TEST_F(PhraseList, TheSearchGetsTheSessionsSettingsExceptPruning) {
    // Read before the session's pruning changes, as the later search must still have this value.
    const float builtPruning = searchValue(build({"cat"}).get(), SCH_PRUNING);
    session_->pruning = 0.125f;
    session_->beam = 120;
    session_->garbage = 0.6f;
    session_->any = 0.7f;
    session_->nota = 0.8f;
    const SearchPtr search = build({"cat"});
    for (const auto& [key, value] : {std::pair{SCH_PRUNING, builtPruning},
                                     {SCH_BEAM, 120.0f},
                                     {SCH_GARBAGE, 0.6f},
                                     {SCH_ANY, 0.7f},
                                     {SCH_NOTA, 0.8f}}) {
        EXPECT_NEAR(searchValue(search.get(), key), value, 0.01) << key;
    }
}

TEST_F(PhraseList, DebugModeLastsAsLongAsTheSearchFile) {
    grammarOf({"cat"});
    EXPECT_TRUE(session_->debug);
    // The file began as a single placeholder byte. That it now loads and hears "cat" shows that
    // the debug build saved its search there.
    ASSERT_TRUE(TQRLoadSearchFromFile(session_.get(), onCard("ZYN.srch").c_str()));
    EXPECT_EQ(hear(said("cat")), Texts{"cat"});

    EXPECT_FALSE(build({"zoo"}));
    EXPECT_TRUE(log_.contains("Grammar Dump 001:\tg0 = zoo;\nGrammar Dump 002:\tgrammar = $g0;\n"));
    EXPECT_EQ(zyn::test::readTextFile(onCard("ZYN.gram")), "g0 = zoo;");

    // Each build looks for the file again, so removing it ends debug mode at the next one.
    std::remove(onCard("ZYN.srch").c_str());
    EXPECT_TRUE(build({"cat"}));
    EXPECT_FALSE(session_->debug);
}

}  // namespace
}  // namespace halvenmoor::test
