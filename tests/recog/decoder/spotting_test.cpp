// The fast decoder as a phrase spotter. A state gains 58 in a frame of its own slot and loses 311 in any other, so a
// phrase of four states that is said at 10 frames each scores -500 + 40 * 58 = 1820.
#include <gtest/gtest.h>

#include "recog/decoder/confidence.h"
#include "recog/decoder/duration_score.h"
#include "recog/decoder/fast_search.h"
#include "support/allocation_meter.h"
#include "support/decoding.h"
#include "support/names.h"
#include "support/search_sketch.h"

namespace zyn {
namespace {

using test::kNoSlot;
using test::spotterSketch;
using Slots = std::vector<uint16_t>;
using Reports = std::vector<std::string>;

const Slots kFirst = {0, 1, 2, 3};
const Slots kSecond = {4, 5, 6, 7};
const Slots kBoth = {0, 1, 2, 3, 4, 5, 6, 7};

class Spotter {
public:
    // `decoder` is declared ahead of `search_` and so set up before it, which is why it is filled
    // in the body, once the search has arrived. The name list has one entry, null when a test
    // needs no names.
    explicit Spotter(Owned<searchfC16> search, FastSearchSettings settings = {}, const Names* names = nullptr)
        : search_(std::move(search)) {
        settings.shortPenalty = 0.001f;
        decoder = initFastSearch(*search_, std::span(&names, 1), settings);
    }

    Spotter& say(const Slots& slots, int framesEach = 10) {
        // Asks for a spot after every frame, so a report carries the first frame at which the
        // decoder gave it. Returns the spotter for chaining; a chain on a temporary must be used
        // or copied within the same expression.
        for (const uint16_t slot : slots) {
            for (int frame = 0; frame < framesEach; ++frame) {
                test::advanceOn(*decoder, slot);
                check({.anyScore = anyScore});
            }
        }
        return *this;
    }

    Spotter& pause(int frames) { return say({kNoSlot}, frames); }
    Spotter& finish() { return check({.isFinal = true, .anyScore = anyScore}); }

    HeapPtr<FastSearch> decoder;
    bool anyScore = false;
    Reports reports;  // "word begin-end = score @ frame"
    Alignment last;

private:
    // A null answer means no spot in this frame and leaves `last` as it was. The spot is copied,
    // so `last` does not depend on what the decoder does next.
    Spotter& check(SpotCall call) {
        if (const Alignment* spot = decoder->checkSpotResult(call)) {
            reports.push_back(test::describe(spot->words, decoder->frameBase()) + " = " +
                              std::to_string(spot->words.spotScore) + " @ " + std::to_string(decoder->absoluteFrame()));
            last = *spot;
        }
        return *this;
    }

    Owned<searchfC16> search_;
};

Owned<searchfC16> onePhrase() { return spotterSketch({{"go", kFirst}}).build(); }

TEST(Spotting, HearsThePhraseAndNothingLikeIt) {
    EXPECT_EQ(Spotter(onePhrase()).pause(80).say(kFirst).pause(50).reports, Reports{"go 80-120 = 1820 @ 121"});
    // One wrong slot, one missing and the reverse order. Without slot 2 its state must still take
    // a frame of another slot, five short of its minimum of six: -500 + 29 * 58 - 311 - 5 * 221 =
    // -234, which is below 0 and so no spot, even at the end of the input.
    for (const Slots& other : {Slots{0, 9, 2, 3}, Slots{0, 1, 3}, Slots{3, 2, 1, 0}}) {
        EXPECT_EQ(Spotter(onePhrase()).pause(80).say(other).pause(50).finish().reports, Reports{});
    }
}

TEST(Spotting, WaitsForTheEndDelayUnlessTheInputEnds) {
    // Frames are 10 ms, so 205 ms are 20 whole frames and the first spot comes at 120 + 20 = 140.
    // The second would be due at 210, but the input stops at 193 and finish() releases it at once.
    // The second finish() must not report it again.
    Spotter spotter(onePhrase(), {.endDelayMs = 205});
    spotter.pause(80).say(kFirst).pause(30).say(kFirst).pause(3).finish().finish();
    EXPECT_EQ(spotter.reports, (Reports{"go 80-120 = 1820 @ 140", "go 150-190 = 1820 @ 193"}));
}

TEST(Spotting, AsSoonAsPossibleWaitsWhileALongerPhraseMayWin) {
    const auto sketch = spotterSketch({{"go", kFirst}, {"go on", kBoth}});
    EXPECT_EQ(Spotter(sketch.build()).pause(80).say(kFirst).pause(50).reports, Reports{"go 80-120 = 1820 @ 122"});

    Spotter spotter(sketch.build());
    // "go" ends inside this speech too, at 120, but is held back because the longer path keeps
    // gaining: -500 + 80 * 58 = 4140.
    spotter.decoder->setLevelFlags(0);
    EXPECT_EQ(spotter.pause(80).say(kBoth).pause(50).reports, Reports{"go on 80-160 = 4140 @ 161"});
}

// The last state is 5 frames short when the phrase first rises above 0.
TEST(Spotting, WithoutDelayHoldsAWordOffAndLetsItsNotaWordSilenceIt) {
    // Says `before`, leaves a gap and then says "go", all without a delay. One frame in the last
    // state is enough to rise above 0: -500 + 31 * 58 - 5 * 221 = 193.
    const auto listen = [](const Slots& before, int gap) {
        auto search = spotterSketch({{"go", kFirst}, {"nota#go", kSecond}}).build();
        assignArray(search->notaMap, search->numNotaMap, Slots{0, 0});
        return Spotter(std::move(search), {.endDelayMs = kDelayNone}).say(before).pause(gap).say(kFirst).reports;
    };
    // Said again at once, "go" would be back above 0 at frame 71, 40 frames after the first
    // report, and is held off. With a gap of 20 it comes at 91, 60 frames after, and counts.
    EXPECT_EQ(listen(kFirst, 0), Reports{"go 0-31 = 193 @ 31"});
    EXPECT_EQ(listen(kFirst, 20), (Reports{"go 0-31 = 193 @ 31", "go 60-91 = 193 @ 91"}));
    // "nota#go" is not reported itself, yet it holds off the "go" right behind it just as an
    // earlier "go" does.
    EXPECT_EQ(listen(kSecond, 0), Reports{});
    EXPECT_EQ(listen(kSecond, 20), Reports{"go 60-91 = 193 @ 91"});
}

TEST(Spotting, ACandidateThatOverlapsTheLastSpotLeavesThePendingOneAlone) {
    for (const uint16_t mode : {uint16_t{0}, kSearchHasSubsetMarks}) {
        auto sketch = spotterSketch({{"one", kFirst}, {"two", kSecond}, {"all", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}});
        sketch.flags |= mode;
        Spotter spotter(sketch.build(), {.endDelayMs = 200});
        // "one" ends at 40 and is out at 60; "two" runs from 42 to 82 and waits until 102.
        // Meanwhile "all" ends at 94 with -500 + 92 * 58 - 2 * 311 = 4214, far above the 1820 of
        // "two". It overlaps "one", so it must be dropped without replacing the pending "two".
        spotter.say(kFirst).pause(2).say(kSecond).say({8, 9}, 6).pause(40);
        EXPECT_EQ(spotter.reports, (Reports{"one 0-40 = 1820 @ 60", "two 42-82 = 1820 @ 102"}));
    }
}

// A word without a text is no speech: "two" starts where its own word does, after the last spot has ended.
TEST(Spotting, AWordWithoutTextIsNoPartOfThePhrasesSpan) {
    for (const uint16_t mode : {uint16_t{0}, kSearchHasSubsetMarks}) {
        auto sketch = spotterSketch({{"one", kFirst}, {"two", {8, 4, 5, 6, 7}}});
        sketch.flags |= mode;
        // Place 4 is the first state of "two", the one in slot 8. Its six frames form a segment of
        // their own, 40-46, but still count in the score: -500 + 46 * 58 = 2168.
        sketch.states[4].word = "";
        Spotter spotter(sketch.build(), {.endDelayMs = 200});
        spotter.say(kFirst).say({8}, 6).say(kSecond).pause(40);
        EXPECT_EQ(spotter.reports, (Reports{"one 0-40 = 1820 @ 60", " 40-46 two 46-86 = 2168 @ 106"}));
    }
}

TEST(Spotting, WithAnyScoreGivesTheBestOfAPoorUtterance) {
    // The delay of 6552 frames is longer than the whole input of 80, so nothing can come out
    // before finish().
    Spotter spotter(spotterSketch({{"one", kFirst}, {"two", kSecond}}).build(), {.endDelayMs = 65520});
    spotter.anyScore = true;
    spotter.pause(20).say({4, 5, 6}).pause(30);
    EXPECT_EQ(spotter.reports, Reports{});
    ASSERT_EQ(spotter.finish().reports.size(), 1u);
    // The missing state gets one frame, which is five too few.
    EXPECT_EQ(spotter.reports[0], "two 20-51 = " + std::to_string(-500 + 30 * 58 - 311 - 5 * 221) + " @ 80");
}

TEST(Spotting, IgnoresScoresFromTheThresholdUp) {
    Spotter spotter(onePhrase());
    spotter.say(kFirst);
    // The threshold is an upper bound that is itself excluded: 1820 passes under 1821 but not
    // under 1820. The argument comes back as the score found, or as 0.
    for (const auto& [threshold, found] : {std::pair{1821, 1820}, {1820, 0}}) {
        int32_t inOut = threshold;
        spotter.decoder->checkSpotResult({}, inOut);
        EXPECT_EQ(inOut, found);
    }
}

TEST(Spotting, AnExitWithoutAWordIsNoPhrase) {
    auto sketch = spotterSketch({{"mute", kFirst}, {"go", kFirst}});
    // "mute" starts at 0 instead of -500 and would end 500 above "go", at 2320. It loses because
    // its last state has no word.
    sketch.states[0].startScore = 0;
    sketch.states[3].word.reset();
    EXPECT_EQ(Spotter(sketch.build(), {.endDelayMs = 10}).say(kFirst).pause(1).reports, Reports{"go 0-40 = 1820 @ 41"});
}

// Tailoring writes a speaker's durations into a search that may already be decoded.
TEST(Spotting, DurationsWrittenIntoTheSearchCountFromTheNextUtterance) {
    Owned<searchfC16> search = onePhrase();
    searchfC16& tailored = *search;
    Spotter spotter(std::move(search));
    spotter.pause(80).say(kFirst).pause(50);

    // The minimum rises from 6 to 15 frames. After the restart, 10 frames each leave four states 5
    // short, a penalty of 4420 against 1820, and the phrase is not heard. At 16 frames each it is:
    // -500 + 64 * 58 = 3212.
    for (amodel2& record : tailored.stateRecordSpan()) record.minFrames = 15;
    spotter.decoder->restart();
    spotter.pause(80).say(kFirst).pause(50).say(kFirst, 16).pause(50);
    EXPECT_EQ(spotter.reports, (Reports{"go 80-120 = 1820 @ 121", "go 170-234 = 3212 @ 235"}));
}

TEST(Spotting, AStateFloorCutsOffAPathThatStumbles) {
    const auto listen = [](int16_t floor) {
        auto search = onePhrase();
        assignArray(search->stateValues, search->stateValueCount, std::vector<int16_t>(4, floor));
        return Spotter(std::move(search)).say({0, 1}).pause(4).say({2, 3}).pause(5).reports.size();
    };
    // The low point after the pause: -500 + 1160 - 1244 = -584. A floor of exactly that lets the
    // path through, and the last two states lift it to 576; a floor one higher ends it.
    const int16_t lowest = -500 + 20 * 58 - 4 * 311;
    EXPECT_EQ(listen(lowest), 1u);
    EXPECT_EQ(listen(lowest + 1), 0u);
}

TEST(Spotting, DropsAPathThatIsStuckInOneState) {
    auto sketch = spotterSketch({{"hum", {0, 1}}});
    sketch.states[1].penalty = -96;  // makes up for the overstay
    Spotter spotter(sketch.build());
    spotter.say({0}).say({1}, 2002);
    EXPECT_GT(spotter.decoder->token(0).score, 0);
    // The 2003rd frame of slot 1 breaks the path off: the score falls below 0 although the frame
    // itself gains 58.
    EXPECT_LT(spotter.say({1}, 1).decoder->token(0).score, 0);
}

TEST(Spotting, AlignsPhonesAndStatesAndWeighsTheirDurations) {
    const auto names = test::makeNames();
    const auto listen = [&](int16_t exitValue) {
        auto sketch = spotterSketch({{"ae", {36, 1, 4}}});
        sketch.names = names.get();
        sketch.states[0].phone = ".pau";
        sketch.states[1].phone = "a";
        sketch.states[2].phone = "e";
        sketch.states[2].exitValue = exitValue;
        Spotter spotter(sketch.build(), {}, names.get());
        return spotter.pause(5).say({36, 1}, 7).say({4}, 20).pause(5).last;
    };
    const Alignment spot = listen(2048);
    EXPECT_EQ(test::describe(spot.phones), ".pau 5-12 a 12-19 e 19-39");
    EXPECT_EQ(test::describe(spot.states), ".pau 5-12 a 12-19 e 19-39");
    EXPECT_EQ(spot.phones.segments[2].labelId, 1);
    EXPECT_EQ(spot.states.segments[2].labelId, 4);
    EXPECT_EQ(spot.words.totalScore, -500 + 34 * 58);

    const int32_t rhythm = durationScore(spot.phones, names.get(), 10);
    EXPECT_LT(rhythm, -300);
    EXPECT_EQ(spot.words.spotScore, spot.words.totalScore + rhythm);
    // An exitValue of 2048 adds the rhythm once, as the line above shows. Five times as much takes
    // more than 5 * 300 = 1500 off the 1472 that the frames give, so the phrase falls below 0. The
    // bound of -300 above is there to ensure this.
    EXPECT_TRUE(listen(5 * 2048).words.empty());
}

TEST(Spotting, ReportsAConfidenceOnlyWithWholeStatistics) {
    for (const int16_t deviation : {0, 400}) {
        auto search = onePhrase();
        search->flags |= kSearchHasConfidence;
        search->prior = 0.5f;
        search->confStat0 = search->confStat2 = deviation;
        search->confStat1 = 1500;
        // Worked out before the search is moved into the spotter.
        const int expected = deviation ? confScore(search.get(), 1820) : 1820;
        EXPECT_EQ(Spotter(std::move(search)).say(kFirst).pause(1).last.words.spotScore, expected);
    }
}

TEST(Spotting, PerPhraseTheSpeakerDecidesBetweenUsersAndTheScoreWithinOne) {
    // Names are "user/phrase". The last svScore depends on integer division: 1507 / 16 = 94, times
    // 32 = 3008.
    const struct {
        const char* rival;
        int16_t svMode, ownScore, rivalScore;
        const char* winner;
        int32_t svScore;
    } cases[] = {
        {"bob/open", 0, 512, -512, "ann/open", 8192 * 3 / 4},
        {"ann/close", 0, 512, -512, "ann/close", 8192 / 4},
        {"bob/open", 600, 512, -512, "bob/open", 8192},  // no frame is clear enough to count
        {"bob/open", kNoSpeakerMode, -1024, -3000, "ann/open", 1507 / 16 * 32},
    };
    for (const auto& row : cases) {
        auto sketch = spotterSketch({{"ann/open", kFirst}, {row.rival, kFirst}});
        sketch.flags |= kSearchHasSubsetMarks;
        for (size_t place = 0; place < 8; ++place) sketch.states[place].speakerSlot = 40 + place / 4;
        // Puts the rival 100 ahead, 1920 against 1820, so a win of "ann/open" shows that the
        // speaker scores decided.
        sketch.states[4].startScore = -400;
        auto search = sketch.build();
        search->svMode = row.svMode;

        Spotter spotter(std::move(search), {.endDelayMs = 100});
        spotter.decoder->scoreVector()[40] = row.ownScore;
        spotter.decoder->scoreVector()[41] = row.rivalScore;
        ASSERT_EQ(spotter.say(kFirst).pause(40).reports.size(), 1u);
        EXPECT_EQ(spotter.last.words.segments[0].name, row.winner);
        EXPECT_EQ(spotter.last.words.svScore, row.svScore);
    }
    EXPECT_FALSE(Spotter(onePhrase()).decoder->setSearchMode(ResultMode::kPerPhrase));
}

TEST(Spotting, ListensForEverWithAbsoluteTimesAndWithoutAllocating) {
    Spotter spotter(onePhrase(), {.endDelayMs = 200});
    Reports expected;
    // Before the first rebase, across it, pending through the second, and after that.
    for (const int start : {80, 65510, 131020, 131200}) {
        spotter.pause(start - static_cast<int>(spotter.decoder->absoluteFrame())).say(kFirst).pause(20);
        expected.push_back("go " + std::to_string(start) + "-" + std::to_string(start + 40) + " = 1820 @ " +
                           std::to_string(start + 60));
    }
    EXPECT_EQ(spotter.reports, expected);

    // Starts once the utterances above have let the decoder grow. The 70000 frames take in another
    // rebase, and the slots run from 0 to 5 in turn, so the phrase is said again and again. The
    // decoder is asked directly because the reports of Spotter would allocate.
    const test::AllocationMeter meter;
    for (int frame = 0; frame < 70000; ++frame) {
        test::advanceOn(*spotter.decoder, frame / 10 % 6);
        spotter.decoder->checkSpotResult({});
    }
    EXPECT_EQ(meter.allocations(), 0);
}

TEST(Spotting, APathThatCirclesForEverKeepsABoundedHistory) {
    auto sketch = spotterSketch({{"go", {0, 1, 2}}});
    // The arc back lets one path change state every 20 frames without end. That makes 15000
    // entries in 300000 frames, while the bound below is 10030, so old history has to be let go.
    sketch.states[1].next.push_back(0);
    Spotter spotter(sketch.build());
    for (int frame = 0; frame < 300000; ++frame) test::advanceOn(*spotter.decoder, frame / 20 % 2);
    // An entry for every 20 frames that the counter can hold, and the store's headroom.
    EXPECT_LE(spotter.decoder->backTable().capacity(), 3u * 65534 / 20 + 200);

    spotter.decoder->resetSearchState(/*release=*/true);
    EXPECT_EQ(spotter.decoder->backTable().capacity(), BackTable::kGrowth);
}

TEST(Spotting, AFixedStoreGivesUpPoorPathsAndKeepsItsSize) {
    auto search = spotterSketch({{"one", kFirst}, {"two", kSecond}, {"back", {7, 6, 5, 4, 3, 2}}}).build();
    // Too few entries for the paths of three phrases, so the decoder must prune; the count of
    // passes below proves that it did.
    search->backTableSize = 14;
    Spotter spotter(std::move(search));
    EXPECT_EQ(spotter.pause(80).say(kSecond).pause(5).reports, Reports{"two 80-120 = 1820 @ 121"});
    EXPECT_GT(spotter.decoder->statistics().prunePasses, 0u);
    EXPECT_EQ(spotter.decoder->backTable().capacity(), 14u);
}

TEST(Spotting, ADoubledScoreVectorAsksForBothHalves) {
    auto search = onePhrase();
    search->flags |= kSearchDecoderFlag;
    Spotter spotter(std::move(search));
    // The doubled vector has 77 slots, 40 and another 37. Slot 0 has its twin at 37, and both must
    // be asked for.
    const auto needed = spotter.pause(1).decoder->modelNeeded();
    ASSERT_EQ(needed.size(), 2u * 40 - 3);
    EXPECT_TRUE(needed[0] && needed[37]);
}

TEST(Spotting, AsSoonAsPossibleNeedsStateNumbersOfSixteenBits) {
    const auto search = spotterSketch({{"long", Slots(65536)}}).build();
    EXPECT_FALSE(initFastSearch(*search, {}, {.endDelayMs = kDelayAsap}));
    const auto decoder = initFastSearch(*search, {}, {.endDelayMs = 250});
    // A refused change returns false and keeps the old delay of 250 ms, or 25 frames.
    EXPECT_FALSE(decoder->setEndDelay(kDelayAsap));
    EXPECT_EQ(decoder->endDelay(), 25);
}

}  // namespace
}  // namespace zyn
