// Phrase spotting on speech. The synthesiser says when each phone began and ended.
#include <gtest/gtest.h>

#include "demo/models/phone_set.h"
#include "support/english.h"

namespace zyn::test {
namespace {

const std::vector<std::string> kPhrases = {"turn on the radio", "turn off the heater", "find my glasses"};

constexpr int kToleranceMs = 60;  // four frames

// By default a phrase is reported once its score allows, with its last phones squeezed in. Waiting finds the true end.
void waitForTheBestEnd(EnglishRecognizer& english) {
    // The setting goes to the search that is attached at the moment, so this has to be called
    // after attach(), and again whenever another search is attached.
    english.checked(zynPhrasespotConfigSet(english.session(), english.recog(), english.search(), PS_DELAY, 300));
}

// Spot times count from the start of the audio, phone times from the start of the take. For a take
// that begins at 3000 ms with speech 200 ms into it, a spot at 3210 ms becomes 210 and is 10 ms
// off.
void expectSpotOf(const Spot& spot, const std::string& phrase, const Speech& take, int takeStartMs = 0) {
    EXPECT_EQ(spot.phrase, phrase);
    EXPECT_NEAR(spot.startMs - takeStartMs, take.startMs(), kToleranceMs) << spot;
    // Anywhere in the last phone, which may fade into the noise long before the synthesiser has done with it.
    EXPECT_GT(spot.endMs - takeStartMs, take.phones.back().startMs) << spot;
    EXPECT_LT(spot.endMs - takeStartMs, take.endMs() + kToleranceMs) << spot;
}

// Every test of this suite runs once for each voice, and the voice's name becomes part of the
// test's name.
class SpottingVoice : public testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(, SpottingVoice, testing::ValuesIn(kVoices), [](const auto& voice) { return voice.param; });

TEST_P(SpottingVoice, HearsEachCommandWhereItWasSaidAndNothingElse) {
    const Talker talker = {.voice = GetParam(), .rate = 0.9};
    const Speech first = synthesise(kPhrases[1], talker), last = synthesise(kPhrases[2], talker);
    const Speech chatter = synthesise("we never heard from them again", talker);
    const Samples audio = joined({first.samples, chatter.samples, last.samples});
    // The last take starts where the rest of the audio ends. With 80000 samples in all and 32000
    // in the last take, that is sample 48000, or 3000 ms at 16000 samples a second.
    const auto lastStartMs = static_cast<int>(1000 * (audio.size() - last.samples.size()) / kSamplesPerSecond);

    EnglishRecognizer english;
    english.attach(english.spotterFor(kPhrases));
    waitForTheBestEnd(english);
    // One recognizer hears the same audio twice, so this also shows that the first pass leaves
    // nothing behind that upsets the second.
    for (const uint16_t mode : {RECOG_PIPE_DECODE, RECOG_PIPE_SDET_DECODE}) {
        SCOPED_TRACE(mode);
        const std::vector<Spot> spots = english.listen(audio, mode);
        // The first phrase of the list is not spoken, and neither it nor the chatter may add a
        // third spot. The check is fatal because the lines below index both spots.
        ASSERT_EQ(spots.size(), 2u) << testing::PrintToString(spots);
        expectSpotOf(spots[0], kPhrases[1], first);
        expectSpotOf(spots[1], kPhrases[2], last, lastStartMs);
    }
}

// Synthetic speech, and a recording padded by an editor, pause in exact zeros: the front end's running mean then
// falls far below that of any quiet room, and the speech after it stands out further than any that has a noise floor.
TEST_P(SpottingVoice, HearsCommandsBetweenDigitalSilencesAsBetweenNoise) {
    const Talker talker = {.voice = GetParam()};
    EnglishRecognizer english;
    english.attach(english.spotterFor(kPhrases));
    for (const double noiseSigma : {0.0, 40.0}) {
        // With a sigma of 0 the pauses are exact zeros. Between two phrases the quiet after one
        // and the quiet before the next add up to 3000 ms.
        const Room room = {.noiseSigma = noiseSigma, .quietBeforeMs = 1500, .quietAfterMs = 1500};
        Samples audio;
        for (const std::string& phrase : kPhrases) audio = joined({audio, synthesise(phrase, talker, room).samples});
        for (const uint16_t mode : {RECOG_PIPE_DECODE, RECOG_PIPE_SDET_DECODE}) {
            SCOPED_TRACE(testing::Message() << "noise " << noiseSigma << ", mode " << mode);
            std::vector<std::string> heard;
            for (const Spot& spot : english.listen(audio, mode)) heard.push_back(spot.phrase);
            // Comparing whole lists catches a missed phrase, a repeated one and a wrong order
            // alike.
            EXPECT_EQ(heard, kPhrases);
        }
    }
}

TEST(Spotting, AlignsWordsAndPhonesInTheMiddleOfASentence) {
    const Speech speech = synthesise("please find my glasses now", {.voice = "rms"});
    const std::span<const demo::SpokenPhone> said = std::span(speech.phones).subspan(4, 12);  // without "p l iy z"
    // Indexes into `said`: "find" has the four phones 0 to 3, "my" has 4 and 5, and "glasses" has
    // the remaining six, 6 to 11.
    const std::pair<const char*, size_t> wordsAndFirstPhones[] = {{"find", 0}, {"my", 4}, {"glasses", 6}};

    EnglishRecognizer english;
    // The two phrases share their first two words, so the last word has to decide between them.
    const char* phrases[] = {"find my glasses", "find my keys"};
    english.attach(english.owned(zynPhrasespotCreateFromList(english.session(), english.recog(), english.pronuns(),
                                                             phrases, 2, nullptr, nullptr, 0, 0)),
                   3);
    waitForTheBestEnd(english);
    const std::vector<Hypothesis> heard = english.recognise(speech.samples);
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(heard[0].text, "find my glasses");

    auto word = heard[0].words.begin();
    for (const auto& [name, firstPhone] : wordsAndFirstPhones) {
        EXPECT_EQ(word->name, name);
        // The iterator moves on once the start has been read, so the check of the name has to come
        // first.
        EXPECT_NEAR(word++->startMs, said[firstPhone].startMs, kToleranceMs) << name;
    }
    ASSERT_EQ(heard[0].phones.size(), said.size());
    for (size_t i = 0; i < said.size(); ++i) {
        // The synthesiser's phones go by ARPAbet names. The lookup turns them into the names that
        // the recognizer reports.
        EXPECT_EQ(heard[0].phones[i].name, demo::findArpabet(said[i].arpabet)->name);
        EXPECT_NEAR(heard[0].phones[i].startMs, said[i].startMs, kToleranceMs) << said[i].arpabet;
    }
}

TEST(Spotting, HearsAcrossLevelsAndNoise) {
    EnglishRecognizer english;
    english.attach(english.spotterFor(kPhrases));
    waitForTheBestEnd(english);
    // The phrase is spoken once and then recorded in each room, so the takes differ in level,
    // noise and quiet but not in the speech itself.
    const Speech speech = speak(kPhrases[0], Talker{"awb"});
    for (const Room& room : {Room{.speechRms = 700, .noiseSigma = 30}, Room{.speechRms = 7000}, Room{.noiseSigma = 250},
                             Room{.noiseSigma = 400, .rumble = 0.9}, Room{.quietBeforeMs = 6000}}) {
        SCOPED_TRACE(testing::Message() << room.speechRms << " over " << room.noiseSigma);
        const Speech take = recordIn(room, speech);
        const std::vector<Spot> spots = english.listen(take.samples);
        ASSERT_EQ(spots.size(), 1u);
        expectSpotOf(spots[0], kPhrases[0], take);
    }
}

TEST(Spotting, TheLengthOfTheBuffersChangesNothing) {
    EnglishRecognizer english;
    english.attach(english.spotterFor(kPhrases));
    const Samples audio = synthesise(kPhrases[0], {"rms"}).samples;
    const std::vector<Spot> spots = english.listen(audio, RECOG_PIPE_DECODE);
    ASSERT_EQ(spots.size(), 1u);
    for (const uint16_t mode : {RECOG_PIPE_DECODE, RECOG_PIPE_SDET_DECODE}) {
        // A frame has 240 samples. 37 makes a frame span several buffers, 240 fits it exactly, and
        // 32768 puts over two seconds into one buffer. Both modes are held to the spots of the
        // first, so they must also agree with each other.
        for (const size_t length : {37, 240, 32768}) EXPECT_EQ(english.listen(audio, mode, length), spots) << length;
    }
}

TEST(Spotting, ParamAIsAThresholdOnTheScore) {
    EnglishRecognizer english;
    const Samples audio = synthesise(kPhrases[2], {"rms"}).samples;
    // Each call attaches a new search with its own paramA, so the wait for the end has to be set
    // again.
    const auto spotsWith = [&](int paramA) {
        english.attach(english.spotterFor(kPhrases, {.paramA = paramA}));
        waitForTheBestEnd(english);
        return english.listen(audio);
    };
    // paramA shifts the score one for one, and a spot needs a score above zero. If -500 gives a
    // score of 320, then -819 gives 1, and -820 would give 0 and reports nothing.
    const auto score = static_cast<int>(spotsWith(-500).at(0).score);
    EXPECT_EQ(spotsWith(-500 - score + 1).at(0).score, 1);
    EXPECT_TRUE(spotsWith(-500 - score).empty());
}

TEST(Spotting, ASavedSearchHearsTheSameInAnotherRecognizer) {
    const TempFolder folder;
    const std::string path = folder.file("commands.search");
    EnglishRecognizer builder, loader;
    builder.attach(builder.spotterFor(kPhrases));
    ASSERT_TRUE(zynSearchSaveToFile(builder.session(), builder.search(), path.c_str()));
    // The loader has a session and a recognizer of its own, so the file has to carry all that the
    // search needs from its builder.
    loader.attach(loader.owned(zynSearchCreateFromFile(loader.session(), loader.recog(), path.c_str(), 1)));

    const Samples audio = joined({synthesise(kPhrases[0]).samples, synthesise(kPhrases[1], {"awb"}).samples});
    const std::vector<Spot> spots = builder.listen(audio);
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(loader.listen(audio), spots);
}

}  // namespace
}  // namespace zyn::test
