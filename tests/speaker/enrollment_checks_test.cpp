// The checks over caches and alignments made by hand, whose values can be worked out on paper.
#include <gtest/gtest.h>

#include <cmath>

#include "acoustic/frontend/mfcc_stream.h"
#include "recog/decoder/word_graph.h"
#include "runtime/records/speaker.h"
#include "support/enrollment.h"
#include "support/front_ends.h"
#include "support/log_capture.h"

namespace zyn::test {
namespace {

constexpr uint32_t kAll = 0xFFFF;

TEST(AnalyzePronun, CountsPhonesVowelsAndRepeats) {
    struct Counts {
        uint16_t phones, vowels, distinct, runs;
        float ratio;
        bool operator==(const Counts&) const = default;
    };
    const std::pair<const char*, Counts> cases[] = {
        {"", {}},
        {"a U t", {3, 2, 2, 1, 0}},
        {"a U t a U", {5, 4, 2, 2, 0.25f}},  // the repeat is that of the diphthong
        {"  h A,40,200 h A-3 h A  i: ", {7, 4, 2, 3, 0.5f}},
        {"i: t i:", {3, 2, 1, 2, 0}},
        {"b aI", {2, 0, 0, 0, 0}},
        {"b aI b aI", {4, 0, 0, 0, 1}},
        {"o-j ai-1 a-6", {3, 1, 1, 1, 0}},
    };
    for (const auto& [pronunciation, expected] : cases) {
        Counts got = {};
        EXPECT_EQ(analyzePronun(pronunciation, &got.phones, &got.vowels, &got.distinct, &got.runs, &got.ratio), 0);
        EXPECT_EQ(got, expected) << pronunciation;
    }
    EXPECT_EQ(analyzePronun(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST(PhraseQuality, WeighsLengthVarietySyllablesAndDuration) {
    const char* phrase = "m a-1 m a-2 s i";  // 6 phones, 3 syllables, and 2 vowels or 3 with their tones
    EXPECT_FLOAT_EQ(scorePhraseQuality(phrase, 0, nullptr, nullptr, 16000), 0.125f / 2 + 0.375f / 3 + 0.5f / 2);
    EXPECT_FLOAT_EQ(scorePhraseQuality("k a t e m i s o n u b A", 0, nullptr, nullptr, 16000), 1);
    EXPECT_EQ(scorePhraseQuality("", 0, nullptr, nullptr, 16000), 0);

    const TakeList takes({joined({noise(8000, 40), tone(12000, 500, 8000), noise(8000, 40)})});
    EXPECT_NEAR(scorePhraseQuality(phrase, 1, takes.samples(), takes.sampleCounts(), 16000), 0.05 + 0.1 + 0.2 + 0.1,
                0.01);

    enrollCache entries[] = {{.speechStart = 1000, .speechEnd = 9000}, {.speechStart = 0, .speechEnd = 16000}};
    const userCache cache = {.numEntries = 2, .entries = entries};
    EXPECT_FLOAT_EQ(scorePhraseQualityFromCache(phrase, &cache, 16000), 0.05f + 0.2f + 0.2f + 0.1f);
}

wordGraph phonesOf(std::initializer_list<std::tuple<const char*, uint16_t, int32_t>> namesEndsAndScores,
                   uint16_t begin = 0) {
    wordGraph graph;
    for (const auto& [name, end, score] : namesEndsAndScores) {
        graph.segments.push_back({.begin = std::exchange(begin, end), .end = end, .score = score, .name = name});
    }
    return graph;
}

// Three recordings of 50 frames of 15 ms. Frames 20 to 39 have the levels 38 and 42 in turn, and all others 10.
class CacheChecks : public testing::Test {
protected:
    CacheChecks() {
        for (size_t frame = 0; frame < levels.size(); ++frame) {
            levels[frame] = static_cast<int16_t>(280 * (frame < 20 || frame >= 40 ? 10 : 38 + 4 * (frame % 2)));
        }
        for (enrollCache& entry : entries) {
            entry = {.speechStart = 20 * 240, .speechEnd = 40 * 240 + 239, .scoreEnd = 50};
            entry.cleanFeats = {.cacheFrameCount = 50, .cacheLevelCount = 50, .cacheLevels = levels.data()};
        }
        for (recordingCheckValues& slots : values) checkParamsSetNaN(&slots);
    }

    int check(uint32_t checks, const std::vector<const wordGraph*>& alignments = {}, int16_t maskCount = 3) {
        return checkRecordingFromCache(&cache, nullptr, values, checks, frontEnd.get(),
                                       static_cast<int16_t>(alignments.size()), alignments.data(), 1000, 500, &overall,
                                       maskCount, masks.data());
    }

    Owned<MfccConfig> config = makeMfccConfig();
    HeapPtr<MfccState> frontEnd = imfccddInit(config.get());
    std::array<int16_t, 50> levels;
    enrollCache entries[3];
    userCache cache = {.numEntries = 3, .entries = entries};
    recordingCheckValues values[3];
    uint32_t overall = kAll;
    std::vector<uint32_t> masks = {kAll, kAll, kAll};
    const wordGraph word = phonesOf(
        {{".pau", 20, 77}, {"b", 25, 50}, {"aI", 35, 300}, {".pau", 35, 9}, {"t", 40, -50}, {".any", 44, 9}}, 15);
    LogCapture log;
};

TEST_F(CacheChecks, MeasuresLevelsAndSilencesOverTheSpeech) {
    entries[1].speechEnd = 60 * 240;  // beyond the frames
    entries[1].clipMs = 0.3f;
    entries[2].speechStart = entries[2].speechEnd;
    ASSERT_TRUE(check(kAll));
    EXPECT_FLOAT_EQ(values[0].minPeakLevel, 42);
    EXPECT_FLOAT_EQ(values[0].minLevelDeviation, std::sqrt(20 * 4 / 19.0f));
    EXPECT_FLOAT_EQ(values[0].minLeadingSilenceMs, 300);
    EXPECT_FLOAT_EQ(values[0].minTrailingSilenceMs, 150);
    EXPECT_FLOAT_EQ(values[0].minSpeechToBackground, (20 * 40 + 10) / 21.0f - 10);
    EXPECT_TRUE(std::isnan(values[0].minVowelMs));
    EXPECT_EQ(values[1].minTrailingSilenceMs, 0);
    EXPECT_EQ(values[2].minPeakLevel, -10000);
    EXPECT_EQ(values[2].minLevelDeviation, 1);

    EXPECT_EQ(masks[0], ZYN_CHECK_LEVEL_DEVIATION | ZYN_CHECK_TRAILING_SILENCE);
    EXPECT_EQ(masks[1], ZYN_CHECK_TRAILING_SILENCE | ZYN_CHECK_CLIP_DURATION);
    EXPECT_EQ(overall, masks[1] | masks[2]);
}

TEST_F(CacheChecks, ScoresTheWordOfEachAlignment) {
    constexpr float kBonus = -58;  // 500 hundredths of ln 0.00001, rounded down
    const wordGraph bare = phonesOf({{"a", 30, 1000 - 800}, {"m", 32, -160}}, 22);  // the first score has the offset
    ASSERT_TRUE(check(kAll, {&word, &bare, nullptr}));
    EXPECT_FLOAT_EQ(values[0].minAlignmentScore, (10 + 30 - 10) / 3.0f + kBonus);
    EXPECT_FLOAT_EQ(values[1].minAlignmentScore, (-100 - 80) / 2.0f + kBonus);
    EXPECT_EQ(values[2].minAlignmentScore, -1000);
    EXPECT_FLOAT_EQ(values[1].maxScoreSpread, 100);
    EXPECT_EQ(values[0].minVowelMs, 150);  // "aI" begins with a vowel
    EXPECT_EQ(values[0].minLeadingSilenceMs, 300);
    EXPECT_EQ(values[2].minLeadingSilenceMs, 750);

    constexpr uint32_t kByAlignment = ZYN_CHECK_SCORE_SPREAD | ZYN_CHECK_ALIGNMENT_SCORE | ZYN_CHECK_VOWEL_DURATION;
    ASSERT_TRUE(check(kByAlignment, {&word, &bare, nullptr}));
    EXPECT_EQ(masks, (std::vector<uint32_t>{0, ZYN_CHECK_VOWEL_DURATION, kByAlignment}));
    ASSERT_TRUE(check(ZYN_CHECK_SCORE_SPREAD, {&word, &bare, &bare}));
    EXPECT_EQ(masks, (std::vector<uint32_t>{0, ZYN_CHECK_SCORE_SPREAD, 0}));
}

TEST_F(CacheChecks, JudgesRepeatsByTheFirstAlignmentAndSilenceOnlyAlongWithALevel) {
    const wordGraph laughter = phonesOf({{"h", 2, 0}, {"A", 20, 0}, {"h", 22, 0}, {"A", 50, 0}});
    ASSERT_TRUE(check(ZYN_CHECK_VOWEL_REPEATS | ZYN_CHECK_LEADING_SILENCE, {&laughter, &word, &word}));
    EXPECT_EQ(masks, std::vector<uint32_t>(3, ZYN_CHECK_VOWEL_REPEATS));
    EXPECT_TRUE(std::isnan(values[0].minLeadingSilenceMs));
    EXPECT_TRUE(std::isnan(values[0].minVowelMs));
}

TEST_F(CacheChecks, RefusesWhatItCannotCheck) {
    const auto expectRefusal = [&](int result, const char* text) {
        EXPECT_EQ(result, 0) << text;
        EXPECT_TRUE(log.contains(text)) << log.text();
    };
    expectRefusal(check(kAll, {&word}), "got 3 wavs and 1 alignments\n");
    const wordGraph pause = phonesOf({{".pau", 9, 0}});
    expectRefusal(check(kAll, {&word, &pause, &word}),
                  "no word info in model alignment list: 1 >= widx=1,N=1\n0 9 .pau\n");
    entries[2].cleanFeats.cacheLevelCount = 0;
    expectRefusal(check(kAll), "Warning: no frames in waveform 2\n");
    masks = {kAll, kAll};
    overall = kAll;
    expectRefusal(check(ZYN_CHECK_VOWEL_DURATION, {nullptr, nullptr, nullptr}, 2),
                  "3 wavs and only space allocated for 2");
    EXPECT_EQ(masks, std::vector<uint32_t>(2, 0));  // cleared before the run ended
    EXPECT_EQ(overall, 0);
    masks = std::vector<uint32_t>();
    expectRefusal(check(kAll), "Error: numResult = 3, but result array is NULL. Please allocate and pass in.\n");
    frontEnd.reset();
    expectRefusal(check(kAll), "No feature object\n");
}

TEST(ClipCheck, CountsClippedSamplesAndFlatTops) {
    Samples clipped(1600, 0), flat(1600, 0);
    std::fill_n(&clipped[100], 8, INT16_MIN);
    std::fill_n(&clipped[200], 12, 32001);
    std::fill_n(&flat[100], 7, 20000);  // the last four follow three like them
    std::fill_n(&flat[200], 7, 17000);  // too far below the peak
    const TakeList takes({clipped, flat, Samples(1600, 0), {}});
    recordingCheckValues values[4];
    std::vector<uint32_t> masks(4);
    ASSERT_TRUE(checkRecording(nullptr, values, kAll, nullptr, nullptr, 15, 16000, takes.count(), takes.samples(),
                               takes.sampleCounts(), 0, nullptr, 0, 0, nullptr, 4, masks.data()));
    EXPECT_FLOAT_EQ(values[0].maxClipRatio, 20 / 1600.0f);
    EXPECT_FLOAT_EQ(values[1].maxClipMs, 0.25f);
    EXPECT_EQ(masks,
              (std::vector<uint32_t>{ZYN_CHECK_CLIP_RATIO | ZYN_CHECK_CLIP_DURATION, ZYN_CHECK_CLIP_DURATION, 0, 0}));
}

TEST(FrontEndOfTheChecks, IsMadeOnlyWhenACheckNeedsFrames) {
    const TakeList takes({tone(9600, 500, 8000)});
    const Owned<MfccConfig> broken = makeMfccConfig();
    broken->deltaWindow = 0;
    const auto check = [&](uint32_t checks) {
        uint32_t overall = kAll;
        const int result =
            checkRecording(nullptr, nullptr, checks, nullptr, broken.get(), 15, 16000, takes.count(), takes.samples(),
                           takes.sampleCounts(), 0, nullptr, 0, 0, &overall, 0, nullptr);
        return std::pair(result, overall);
    };
    const LogCapture log;
    EXPECT_EQ(check(ZYN_CHECK_CLIP_RATIO | ZYN_CHECK_ALIGNMENT_SCORE), std::pair(1, 0u));
    EXPECT_FALSE(log.contains("imfccddInit")) << log.text();
    EXPECT_EQ(check(ZYN_CHECK_LEADING_SILENCE).first, 0);
    EXPECT_TRUE(log.contains("Error in imfccddInit(")) << log.text();
}

TEST(SilenceCheck, TakesAWaveformWithoutAnAlignedWordAsAllLeadingSilence) {
    const TakeList takes({tone(9600, 500, 8000)});
    const wordGraph* const notFound = nullptr;
    recordingCheckValues values;
    ASSERT_TRUE(checkRecording(nullptr, &values, kAll, nullptr, makeMfccConfig().get(), 15, 16000, takes.count(),
                               takes.samples(), takes.sampleCounts(), 1, &notFound, 0, 0, nullptr, 0, nullptr));
    EXPECT_EQ(values.minLeadingSilenceMs, 600);
    EXPECT_EQ(values.minTrailingSilenceMs, 0);
}

TEST(SnrCheck, AsksFor22DbOfThePhraseAtTheEnd) {
    int16_t begin = 5, end = 45;  // 600 ms
    speakerModList phrase = {.numSegments = 1, .segBegin = &begin, .segEnd = &end};
    const Speaker speaker = {.numModLists = 1, .modList = &phrase};
    const auto passes = [&](const Samples& samples) {
        return checkRecordingSNR(&speaker, samples.data(), static_cast<uint32_t>(samples.size()), 15, 16000);
    };
    // The first block has half a window of samples, which puts the background 3 dB down.
    const Samples quiet = tone(9600, 1000, 100);
    EXPECT_TRUE(passes(joined({quiet, tone(9600, 1000, 1000)})));
    EXPECT_FALSE(passes(joined({quiet, tone(9600, 1000, 800)})));
    EXPECT_FALSE(passes(joined({quiet, tone(9600, 1000, 10000), quiet, quiet})));
    EXPECT_FALSE(passes(tone(479, 1000, 10000)));
    end = 500;
    EXPECT_FALSE(passes(joined({quiet, tone(9600, 1000, 10000)})));
}

}  // namespace
}  // namespace zyn::test
