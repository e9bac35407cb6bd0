// Searches that do not spot, on either decoder.
#include <gtest/gtest.h>

#include "recog/decoder/fast_search.h"
#include "recog/decoder/nbest_search.h"
#include "support/decoding.h"
#include "support/log_capture.h"
#include "support/names.h"
#include "support/search_sketch.h"

namespace zyn {
namespace {

using test::describe;
using test::segmentScores;
using Scores = std::vector<int32_t>;

enum class Kind { kFast, kNbest };

class DecoderResults : public testing::TestWithParam<Kind> {
protected:
    // "one" and then "two" or "too", each a phone of one state.
    DecoderResults() {
        sketch_.states = {{.slot = 1, .next = {1, 2}, .word = "one", .phone = "a", .isEntry = true},
                          {.slot = 4, .word = "two", .phone = "e", .isExit = true},
                          {.slot = 7, .word = "too", .phone = "i", .isExit = true}};
    }

    void create(bool alternate = false) {
        search_ = sketch_.build();
        const Names* const list[] = {names_.get()};
        const uint16_t levels = kLevelPhones | kLevelStates;
        if (GetParam() == Kind::kFast) {
            decoder_ = initFastSearch(*search_, list,
                                      {.shortPenalty = 0.001f, .levelFlags = levels, .alternateFrames = alternate});
        } else {
            decoder_ = createNbestState(
                *search_, list,
                {.shortPenalty = 0.001f, .longPenalty = 0.05f, .levelFlags = levels, .skipOddFrames = alternate});
        }
    }

    // In the decoder's units the slot scores `score` and the garbage model -20.
    void hear(uint16_t slot, int frames, int16_t score = -10) {
        for (int frame = 0; frame < frames; ++frame) {
            std::fill(decoder_->scoreVector().begin(), decoder_->scoreVector().end(), -3200);
            decoder_->scoreVector()[slot] = static_cast<int16_t>(score * 32);
            decoder_->setFillerScores(-20 * 32, 0, 0);
            decoder_->advance();
        }
    }

    Hypothesis best(GarbageMode mode = GarbageMode::kNone) { return decoder_->result(1, mode).value(); }

    const Owned<Names> names_ = test::makeNames();
    test::SearchSketch sketch_{.names = names_.get()};
    Owned<searchfC16> search_;
    HeapPtr<Decoder> decoder_;
};

INSTANTIATE_TEST_SUITE_P(, DecoderResults, testing::Values(Kind::kFast, Kind::kNbest),
                         [](const auto& kind) { return kind.param == Kind::kFast ? "Fast" : "Nbest"; });

TEST_P(DecoderResults, GiveAllLevelsAndThenTheRunnersUp) {
    create();
    hear(1, 15);
    EXPECT_FALSE(decoder_->finalActive());
    hear(4, 25, -30);
    EXPECT_TRUE(decoder_->finalActive());

    const Hypothesis first = decoder_->result(0, GarbageMode::kNone).value();
    EXPECT_EQ(describe(first.words), "one 0-15 two 15-40");
    EXPECT_EQ(describe(first.phones), "a 0-15 e 15-40");
    EXPECT_EQ(describe(first.states), "a 0-15 e 15-40");
    EXPECT_EQ(segmentScores(first.words), (Scores{-150, -750}));
    EXPECT_EQ(first.score, -900);
    EXPECT_EQ(first.garbageRatio, 800 * 4096 / 900);

    const Hypothesis second = decoder_->result(first.score, GarbageMode::kNone).value();
    EXPECT_EQ(second.words.segments.back().name, "too");
    EXPECT_EQ(second.score, -150 - 2500);
    EXPECT_FALSE(decoder_->result(second.score, GarbageMode::kNone));
}

TEST_P(DecoderResults, AreRatedAgainstTheGarbageModel) {
    create();
    hear(1, 15);
    hear(4, 10, -30);

    const Hypothesis replaced = best(GarbageMode::kReplace);
    EXPECT_EQ(describe(replaced.words), "one 0-15 *garbage 15-25");
    EXPECT_EQ(describe(replaced.phones), "a 0-15 .garbage 15-25");
    EXPECT_EQ(segmentScores(replaced.words), (Scores{-150, -200}));
    EXPECT_EQ(segmentScores(best(GarbageMode::kRatio).phones), (Scores{2 * 4096, 2 * 4096 / 3}));
    if (GetParam() == Kind::kFast) {
        EXPECT_FLOAT_EQ(static_cast<FastSearch&>(*decoder_).bestPathGarbageRatio(), 500.0f / 450);
    }
}

TEST_P(DecoderResults, PayForStatesThatAreTooShortOrTooLong) {
    sketch_.states[1] = {.slot = 4, .minFrames = 5, .next = {2}};
    sketch_.states[2].maxFrames = 4;
    sketch_.states[0].next = {1};
    create();
    hear(1, 10, 0);
    hear(4, 3, 1000);
    hear(7, 7, 1000);
    // The frames are too good to give away. The overstay counts from the frame after the last allowed one.
    EXPECT_EQ(best().score, 10 * 1000 - 2 * 221 - 2 * 96);
}

TEST_P(DecoderResults, NameFillerSlotsPastTheTiedStates) {
    names_->realCount -= 2;
    names_->tiedCount = 2;
    allocateArrays(*names_);
    sketch_.outputs -= 2;
    sketch_.states[1].slot = sketch_.outputs - 2;
    create();
    hear(1, 5, 10);
    hear(2, 5);
    EXPECT_EQ(describe(best().states), "a 0-5 .any 5-10");
}

TEST_P(DecoderResults, KeepTheirScoresWhenOnlyEveryOtherFrameTakesTransitions) {
    create(true);
    const int change = GetParam() == Kind::kFast ? 16 : 15;  // in a frame that takes none
    hear(1, change);
    hear(4, 40 - change);
    EXPECT_EQ(std::abs(best().words.segments.front().end - change), 1);
    EXPECT_EQ(best().score, 39 * -10 - 100);
}

TEST_P(DecoderResults, SurviveAnUtteranceThatFillsTheFrameCounter) {
    // Two states that alternate, so that no token grows old, and then the exit.
    sketch_.states = {{.slot = 1, .next = {1}, .isEntry = true},
                      {.slot = 4, .next = {0, 2}},
                      {.slot = 7, .word = "end", .isExit = true}};
    create();
    for (int round = 0; round < 164; ++round) {
        hear(1, 200);
        hear(4, 199);
    }
    hear(7, 200);
    // The N-best decoder stops counting; the fast one moves its clock back.
    const int frames = GetParam() == Kind::kFast ? 164 * 399 + 200 : 65535;
    EXPECT_EQ(best().score, -10 * frames);
    EXPECT_EQ(best().states.segments.size(), 2u * 164 + 1);
}

TEST_P(DecoderResults, NeedTheNamesThatTheSearchWasCompiledFor) {
    const auto other = test::makeNames({.threeStates = false});
    sketch_.names = other.get();
    const test::LogCapture log;
    create();
    EXPECT_FALSE(decoder_);
    const std::string checksums = std::to_string(namesCrc(*other)) + " != " + std::to_string(namesCrc(*names_));
    EXPECT_EQ(log.contains(checksums) && log.contains("CRC mismatch!"), GetParam() == Kind::kFast);

    const Names* const list[] = {names_.get()};
    EXPECT_FALSE(initFastSearch(*search_, {}, {}));
    EXPECT_TRUE(log.contains("but names = NULL"));
    EXPECT_FALSE(refreshNamesCrcs(*search_, {}));
    EXPECT_TRUE(refreshNamesCrcs(*search_, list));
    EXPECT_TRUE(initFastSearch(*search_, list, {}));

    sketch_.names = nullptr;
    create();
    ASSERT_EQ(decoder_ != nullptr, GetParam() == Kind::kFast);
    if (!decoder_) return;
    hear(1, 1);
    hear(4, 1);
    EXPECT_EQ(describe(best().states), "nope! 0-1 nope! 1-2");
}

TEST_P(DecoderResults, DropPathsOutsideTheBeamAndStopAskingForTheirScores) {
    sketch_.states.clear();
    sketch_.addPhrase("near", {1, 2});
    sketch_.addPhrase("far", {4, 5});
    create();
    decoder_->tuning().maxBeam = 200;
    decoder_->restart();
    hear(1, 5);
    EXPECT_TRUE(decoder_->modelNeeded()[1] && decoder_->modelNeeded()[2]);
    EXPECT_FALSE(decoder_->modelNeeded()[4] || decoder_->modelNeeded()[5]);
}

}  // namespace
}  // namespace zyn
