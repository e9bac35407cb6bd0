#include <gtest/gtest.h>

#include <cmath>

#include "recog/decoder/confidence.h"
#include "recog/decoder/decoder.h"
#include "recog/decoder/duration_score.h"
#include "recog/decoder/fixed_log.h"
#include "recog/decoder/path_lengths.h"
#include "support/names.h"
#include "support/nets.h"
#include "support/search_sketch.h"

namespace zyn {
namespace {

TEST(FixedLog, FollowsTheRealFunctions) {
    for (int x = INT16_MIN; x <= INT16_MAX; ++x) {
        ASSERT_NEAR(fixedExp(static_cast<int16_t>(x)), 4096 * std::exp(std::min(x, 0) / 1024.0), 1) << x;
    }
    for (uint32_t x = 1; x <= 524160; ++x) ASSERT_NEAR(fixedLn(x), 256 * std::log(x), 14) << x;
    EXPECT_EQ(fixedExp(-1024), 1507);
    EXPECT_EQ(fixedLn(1), 0);
    EXPECT_EQ(fixedLn(128), 1241);
}

TEST(Beam, NarrowsAsTheActiveStatesExceedTheTarget) {
    const Tuning tuning{.pruningTarget = kPruningScale / 16, .maxBeam = 16000};  // 16 of 256 states
    const struct {
        int16_t beam;
        uint32_t active;
        int16_t adapted;
    } cases[] = {{1000, 2, 2000},   {1000, 3, 1250},   {1000, 7, 1250}, {1000, 8, 1100}, {1000, 12, 1100},
                 {1000, 13, 1115},  {1000, 16, 1000},  {1000, 17, 969}, {1000, 20, 888}, {1000, 21, 899},
                 {1000, 32, 899},   {1000, 33, 800},   {1000, 80, 800}, {1000, 81, 500}, {120, 100, 80},
                 {16000, 0, 16000}, {32000, 17, 16000}};
    for (const auto& row : cases) EXPECT_EQ(adaptBeam(row.beam, tuning, row.active, 256), row.adapted) << row.active;
    EXPECT_EQ(adaptBeam(10, {.pruningTarget = 0, .maxBeam = 10}, 1, 256), 80);
}

TEST(PathLengths, FollowTheBranchesOfASearch) {
    // Two words in a row, of which the second may be skipped.
    test::SearchSketch sketch{.spotting = true};
    sketch.states = {{.next = {1}, .phone = "a", .isEntry = true},
                     {.next = {2}, .word = "one", .phone = "e", .isExit = true},
                     {.next = {3}},
                     {.word = "two", .phone = "i", .isExit = true}};
    const auto search = sketch.build();
    EXPECT_EQ(maxPathWords(*search, Level::kWord), 3u);
    EXPECT_EQ(maxPathWords(*search, Level::kPhone), 3u);
    EXPECT_EQ(maxPathWords(*search, Level::kState), 4u);

    // In graph order 0, 1, 2 and 3 states lie behind, and on average 2, 1, 1 and 0 ahead.
    const int16_t startScore[] = {-600};
    EXPECT_EQ(lengthBiasOf(*search, startScore), (HeapVector<int16_t>{-90, -100 + 200, -110 + 300, -120 + 600}));

    sketch.states[3].next = {2};
    EXPECT_EQ(maxPathWords(*sketch.build(), Level::kWord), 0u);
}

wordGraph phonesOf(std::initializer_list<std::pair<uint16_t, uint16_t>> idsAndFrames) {
    wordGraph graph;
    uint16_t frame = 0;
    for (const auto& [id, frames] : idsAndFrames) {
        graph.segments.push_back({.begin = frame, .end = static_cast<uint16_t>(frame + frames), .labelId = id});
        frame += frames;
    }
    return graph;
}

TEST(DurationScore, RatesTheRhythmAndNotTheTempo) {
    const auto names = test::makeNames();
    const uint16_t silence = names->silenceCategory;
    const uint16_t untimedMap = names->phoneCount;
    const auto score = [&](const wordGraph& phones) { return durationScore(phones, names.get(), 10); };

    EXPECT_EQ(score(phonesOf({{0, 8}, {1, 8}})), 0);
    EXPECT_EQ(score(phonesOf({{0, 900}, {1, 900}})), 0);
    EXPECT_EQ(score(phonesOf({{silence, 90}, {0, 8}, {untimedMap, 1}, {1, 8}, {999, 50}})), 0);

    const auto squaredError = [](double ratio) { return std::pow(256 * std::log(ratio), 2) / 16; };
    EXPECT_NEAR(score(phonesOf({{0, 10}, {1, 30}})), -(squaredError(0.5) + squaredError(1.5)) / 4, 30);
    EXPECT_EQ(score(phonesOf({{0, 1}, {1, 900}})), kWorstDurationScore);

    EXPECT_EQ(score(phonesOf({})), kWorstDurationScore);
    EXPECT_EQ(score(phonesOf({{silence, 8}})), kWorstDurationScore);
    EXPECT_EQ(durationScore(phonesOf({{0, 8}}), nullptr, 10), kWorstDurationScore);
    EXPECT_EQ(durationScore(phonesOf({{0, 8}}), names.get(), 33), kWorstDurationScore);
}

TEST(Confidence, FromTheStatisticsOfTheSearch) {
    const struct {
        int16_t scale, mean, deviation, score;
        int confidence;
    } cases[] = {{1000, 0, 10, 0, 31217}, {100, 50, 20, 50, 21314}, {100, 50, 20, -200, 0},
                 {0, 0, 0, 50, 0},        {1, 50, 1, 32000, 0},     {1, 50, 1, -32000, 0}};
    for (const auto& row : cases) {
        searchfC16 search{};
        search.confStat0 = row.scale;
        search.confStat1 = row.mean;
        search.confStat2 = row.deviation;
        search.prior = 0.5f;
        EXPECT_EQ(confScore(&search, row.score), row.confidence) << row.score;
    }
}

TEST(Confidence, FromANet) {
    const auto search = test::spotterSketch({{"go", {0, 1}}}).build();
    wordGraph words;
    words.segments = {
        {.end = 10, .score = -500 + 380}, {.begin = 10, .end = 10}, {.begin = 10, .end = 30, .score = 60}};
    EXPECT_EQ(confidenceFeatures(*search, words), ((38 - 58) + (3 - 58)) / 3.0f);

    const auto record = test::randomTwoLayerNet(4, 5, 2);
    const auto net = dnnCreateFromCnn(*record);
    const auto logs = test::ReferenceNet(viewOf(*record)).outputs({-4096, 4096, 16384});
    EXPECT_NEAR(*modelConfidence(*search, words, 0.25f, 77, *net), (1 + std::exp(logs[1]) - std::exp(logs[0])) / 2,
                0.02);

    const auto wider = test::randomTwoLayerNet(9, 5, 2);
    EXPECT_FALSE(modelConfidence(*search, words, 0.25f, 77, *dnnCreateFromCnn(*wider)));
}

}  // namespace
}  // namespace zyn
