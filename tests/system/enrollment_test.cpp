// A trigger of the user's own, from the recordings to the spot.
#include "support/enrollment.h"

#include <gtest/gtest.h>

namespace zyn::test {
namespace {

using Phrases = std::vector<std::string>;

constexpr const char* kPhrase = "wake up little robot";
constexpr const char* kVoice = "awb";

class Enrollment : public testing::Test {
protected:
    static Samples said(const char* text, double rate, int32_t seed) {
        return synthesise(text, {.voice = kVoice, .rate = rate}, {.noiseSigma = 60, .seed = seed, .quietAfterMs = 400})
            .samples;
    }

    EnglishRecognizer english;
    // Rates 0.9 to 1.1 with seeds 1 to 3. The tests speak the phrase with other rates and seeds,
    // so they never replay an enrolled take.
    const TakeList takes{{said(kPhrase, 0.9, 1), said(kPhrase, 1, 2), said(kPhrase, 1.1, 3)}};
    // The right one stands in the middle, so a choice that falls to the first or the last fails.
    // Built with `english`, which must therefore be declared earlier.
    const Phrases candidates = {plainPronunciationOf(english, "take a little rabbit"),
                                plainPronunciationOf(english, kPhrase),
                                plainPronunciationOf(english, "good morning sunshine")};
};

TEST_F(Enrollment, ChoosesThePronunciationAndThenSpotsFreshTakesAndNothingElse) {
    const EnrolledTrigger trigger(english, takes, candidates);
    EXPECT_EQ(trigger.pronunciation, ".pau,15,90 " + candidates[1] + " .pau,15,90");
    EXPECT_EQ(trigger.failedChecks, 0u);

    // One rate lies below those enrolled and one above.
    EXPECT_EQ(trigger.phrasesIn(joined({said(kPhrase, 0.85, 4), said(kPhrase, 1.15, 5)})), Phrases(2, "trigger"));
    // The first two share `wake up` and `little` with the phrase: a part of it must not be enough.
    for (const char* other : {"wake up it is late", "the little boat is in the harbour", "we never heard from them"}) {
        EXPECT_EQ(trigger.phrasesIn(said(other, 1, 6)), Phrases()) << other;
    }
}

TEST_F(Enrollment, JoinsATriggerWithAnAdaptedNetToTheCommands) {
    // Attached before the trigger is made, so that the commands are there to join.
    english.attach(english.spotterFor({"turn on the radio", "find my glasses"}));
    const EnrolledTrigger trigger(english, takes, candidates, true);
    // A command is reported as its words joined by underscores, the trigger by its fixed name.
    EXPECT_EQ(trigger.phrasesIn(joined({said(kPhrase, 0.95, 4), said("find my glasses", 1, 5)})),
              (Phrases{"trigger", "find_my_glasses"}));
}

TEST(ForcedAlignment, FindsTheOnsetWhereTheSynthesiserPutIt) {
    constexpr int kToleranceMs = 80;
    EnglishRecognizer english;
    const recogRom& model = *zynRecogGetModel(english.session(), english.recog());
    const float frameMs = imfccddFramePeriodMs(model.mfcc);
    searchfC16* search = nullptr;
    searchfV6* decoder = nullptr;
    // Ends the test on failure, as the loop needs the decoder. The loop itself uses EXPECT, so one
    // voice that fails still lets the others run and the search be freed.
    ASSERT_TRUE(createForceSearch("w", plainPronunciationOf(english, kPhrase).c_str(), frameMs, model.shortpen,
                                  model.longpen, model.names, 500, 0, &search, &decoder, 0));
    for (const char* voice : kVoices) {
        const Speech speech = synthesise(kPhrase, {.voice = voice});
        uint32_t startMs = 0;
        EXPECT_EQ(getFeatsFromWaveform(model.mfcc, nullptr, model.twoLayerNet, decoder, ZYN_ALIGN_SPOTTING,
                                       speech.samples.data(), static_cast<uint32_t>(speech.samples.size()), nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, &startMs),
                  ZYN_ALIGN_DONE);
        EXPECT_NEAR(startMs, speech.startMs(), kToleranceMs) << voice;
    }
    destroySearchState(decoder);
    destroySearch(search);
}

TEST(RecordingChecks, EachWayOfSpoilingARecordingSetsItsBit) {
    EnglishRecognizer english;
    const recogRom& model = *zynRecogGetModel(english.session(), english.recog());
    const Speech speech = demo::speak(kPhrase, {.voice = kVoice});
    const Speech clean = recordIn({}, speech);
    // Cuts at whole milliseconds: at 16000 samples a second, 250.7 ms would give 250 * 16 = 4000.
    // The time must lie within the clean recording.
    const auto at = [&](double ms) {
        return clean.samples.begin() + static_cast<int>(ms) * (kSamplesPerSecond / 1000);
    };
    // The first row is the clean control. Each of the others spoils the take in one way and names
    // the bits that this must set; the two cuts leave 90 ms before or after the speech.
    const std::pair<Samples, uint32_t> cases[] = {
        {clean.samples, 0},
        {recordIn({.speechRms = 16000}, speech).samples, ZYN_CHECK_CLIP_RATIO | ZYN_CHECK_CLIP_DURATION},
        {recordIn({.speechRms = 2, .noiseSigma = 0.5}, speech).samples, ZYN_CHECK_PEAK_LEVEL},
        {{at(clean.startMs() - 90), clean.samples.end()}, ZYN_CHECK_LEADING_SILENCE},
        {{clean.samples.begin(), at(clean.endMs() + 90)}, ZYN_CHECK_TRAILING_SILENCE},
        {recordIn({.noiseSigma = 1500}, speech).samples, ZYN_CHECK_SPEECH_TO_BACKGROUND},
        {synthesise("she sees his sixth fish", {.voice = kVoice}).samples, ZYN_CHECK_ALIGNMENT_SCORE},
    };
    std::vector<Samples> recordings;
    for (const auto& spoiled : cases) recordings.push_back(spoiled.first);
    const TakeList takes(recordings);

    const std::string pronunciation = plainPronunciationOf(english, kPhrase);
    const char* candidate = pronunciation.c_str();
    uint32_t masks[std::size(cases)];
    // No speaker is given, as only the checks matter here, and a single candidate leaves nothing
    // to choose. masks[i] belongs to the recording of cases[i].
    char* chosen = Speaker_selectBestPronAndStore(
        nullptr, 0, 0, 0, takes.count(), takes.samples(), takes.sampleCounts(), nullptr, nullptr, 1, &candidate,
        model.mfcc, model.names, model.twoLayerNet, model.shortpen, model.longpen, 500, 0, 0, 1, ZYN_CLEAN_KEEP_EDGES,
        0, 0, 0, nullptr, nullptr, 0, nullptr, masks);
    ASSERT_TRUE(chosen);
    zynFree(chosen);
    EXPECT_EQ(masks[0], 0u);
    // Spoiling may trip further checks, so extra bits pass, but each expected bit must be there: a
    // mask of 5 satisfies 4, a mask of 1 does not.
    for (size_t i = 1; i < std::size(cases); ++i) EXPECT_EQ(masks[i] & cases[i].second, cases[i].second) << i;
}

}  // namespace
}  // namespace zyn::test
