#include "acoustic/detect/speech_detector.h"

#include <gtest/gtest.h>

#include <numeric>

#include "support/signals.h"

namespace zyn::test {
namespace {

using Changes = std::vector<std::pair<int, SdetState>>;  // the frame, and the state it entered

Samples quiet(size_t frames) { return Samples(frames, 10000); }
Samples loud(size_t frames) { return Samples(frames, 16000); }
Samples utterance() { return joined({quiet(100), loud(60), quiet(140)}); }

HeapPtr<SpeechDetector> makeDetector(const SdetSettings& changes = {}) {
    auto detector = sdetCreate(15, kSdetDefaults, 2);
    sdetConfigure(*detector, changes);
    return detector;
}

Changes changesOver(SpeechDetector& detector, const Samples& energies) {
    Changes changes;
    for (int frame = 0; frame < std::ssize(energies); ++frame) {
        const SdetState before = detector.state;
        const SdetState after = sdetProcess(detector, std::span(energies).subspan(frame, 1));
        if (after != before) changes.push_back({frame, after});
    }
    return changes;
}

// Feeds rows that hold their frame's number, and collects the numbers that are handed on.
struct Listener {
    void hear(const Samples& energies, size_t batchSize) {
        for (size_t start = 0; start < energies.size(); start += batchSize) {
            const auto batch = std::span(energies).subspan(start, std::min(batchSize, energies.size() - start));
            FrameBlock frames(batch.size(), 2, 1);  // overlapping, as the filter bank's are
            std::iota(frames.values().begin(), frames.values().end(), heard.size());
            heard.insert(heard.end(), batch.begin(), batch.end());
            SpeechRuns runs;
            sdetProcess(*detector, batch, frames.rows(), runs);
            for (const SpeechRun& run : runs) collect(run);
        }
    }

    void collect(const SpeechRun& run) {
        ASSERT_EQ(run.energies.size(), run.rows.count);
        for (uint32_t i = 0; i < run.rows.count; ++i) {
            handedOn.push_back(run.rows[i][0]);
            if (handedOn.back() == 0) continue;
            EXPECT_EQ(run.rows[i][1], handedOn.back() + 1);
            EXPECT_EQ(run.energies[i], heard.at(handedOn.back()));
        }
    }

    HeapPtr<SpeechDetector> detector = makeDetector();
    Samples heard;
    Samples handedOn;
};

Samples frameRange(int first, int end) {
    Samples numbers(end - first);
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

TEST(SpeechDetector, WalksThroughItsStates) {
    const struct {
        SdetSettings settings;
        Samples energies;
        Changes expected;
    } cases[] = {
        {{}, utterance(), {{101, SDET_ONSET}, {114, SDET_SPEECH}, {186, SDET_TRAILING}, {236, SDET_END}}},
        {{}, joined({quiet(340), loud(60)}), {{333, SDET_NO_SPEECH}}},
        {{.maxSpeechMs = 600}, utterance(), {{101, SDET_ONSET}, {114, SDET_SPEECH}, {140, SDET_MAX_SPEECH}}},
        {{.onsetMs = 3000}, joined({quiet(100), loud(60)}), {{101, SDET_ONSET}}},
        {{.minSpeechMs = 1500},
         utterance(),
         {{101, SDET_ONSET}, {114, SDET_SPEECH}, {186, SDET_TRAILING}, {236, SDET_SILENCE}}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(changesOver(*makeDetector(test.settings), test.energies), test.expected) << &test - cases;
    }
}

std::vector<SdetState> statesOver(SpeechDetector& detector, const Samples& energies) {
    std::vector<SdetState> states;
    for (const auto& [frame, state] : changesOver(detector, energies)) states.push_back(state);
    return states;
}

TEST(SpeechDetector, IgnoresAClickAndBridgesAPause) {
    const Samples energies = joined({quiet(100), loud(2), quiet(50), loud(60), quiet(45), loud(60)});
    EXPECT_EQ(statesOver(*makeDetector(), energies),
              (std::vector{SDET_ONSET, SDET_SILENCE, SDET_ONSET, SDET_SPEECH, SDET_TRAILING, SDET_SPEECH}));
}

TEST(SpeechDetector, CanCompareByRatio) {
    const auto detector = makeDetector({.startThreshold = 1.7});
    detector->differenceMode = false;
    EXPECT_EQ(statesOver(*detector, utterance()), std::vector<SdetState>());
    sdetReset(*detector, false, false);
    sdetConfigure(*detector, {.startThreshold = 1.2, .endThreshold = 1.1});
    EXPECT_EQ(statesOver(*detector, utterance()), (std::vector{SDET_ONSET, SDET_SPEECH, SDET_TRAILING, SDET_END}));
}

TEST(SpeechDetector, LevelsFollowTheirWindows) {
    const struct {
        SdetSettings settings;
        int16_t energy;
        int fast;
        int background;
    } cases[] = {
        {{}, 21000, 1000, 104},                                                // a 21st and a 201st
        {{}, -5499, -261, -26},                                                // truncated towards zero
        {{.fastWindowMs = 180, .backgroundWindowMs = 435}, 25600, 2000, 800},  // 20/256 and 1/32, not 1/13 and 1/30
    };
    for (const auto& [settings, energy, fast, background] : cases) {
        const auto detector = makeDetector(settings);
        sdetProcess(*detector, joined({Samples(10), {energy}}));
        EXPECT_EQ(sdetGetParam(*detector, SdetParam::kFastLevel), fast);
        EXPECT_EQ(sdetGetParam(*detector, SdetParam::kBackgroundLevel), background);
    }
}

TEST(SpeechDetector, PresetLevelsHoldDuringTheDelay) {
    const auto detector = makeDetector();
    EXPECT_TRUE(sdetSetParam(*detector, SdetParam::kFastLevel, 10000));
    EXPECT_TRUE(sdetSetParam(*detector, SdetParam::kBackgroundLevel, 10000));
    EXPECT_FALSE(sdetSetParam(*detector, SdetParam::kBackgroundLevel, 65536));
    EXPECT_TRUE(sdetSetParam(*detector, SdetParam::kDelayMs, 155));
    EXPECT_EQ(sdetGetParam(*detector, SdetParam::kDelayMs), 150);
    EXPECT_EQ(changesOver(*detector, loud(20)), (Changes{{10, SDET_ONSET}}));  // the second frame that counts
}

TEST(SpeechDetector, AResetCanKeepTheLevelsAndTheCounter) {
    const auto after = [](bool keepCounter, bool keepLevels) {
        auto detector = makeDetector();
        sdetProcess(*detector, quiet(400));
        sdetReset(*detector, keepCounter, keepLevels);
        return detector;
    };
    EXPECT_EQ(sdetProcess(*after(false, true), loud(30)), SDET_SPEECH);
    EXPECT_EQ(sdetProcess(*after(false, false), loud(30)), SDET_SILENCE);

    const auto counting = after(true, true);
    EXPECT_EQ(changesOver(*counting, quiet(400)), (Changes{{333, SDET_NO_SPEECH}}));
    EXPECT_EQ(counting->frameIndex, 800u);
}

TEST(SpeechDetector, HandsOnFromTheLookBackToTheEndInAnyBatches) {
    for (const size_t batchSize : {1, 2, 7, 13, 47, 50, 60, 68, 101, 114, 236, 300}) {
        Listener listener;
        listener.hear(utterance(), batchSize);
        EXPECT_EQ(listener.handedOn, frameRange(68, 236)) << "in batches of " << batchSize;
    }
    Listener early;
    early.hear(joined({quiet(25), loud(40)}), 4);
    EXPECT_EQ(early.handedOn, frameRange(0, 65));
}

TEST(SpeechDetector, TheLookBackSurvivesAReadingOfTheSettings) {
    Listener listener;
    listener.hear(joined({quiet(100), loud(5)}), 5);
    sdetConfigure(*listener.detector, {.endSilenceMs = 900});
    listener.hear(loud(15), 5);
    EXPECT_EQ(listener.handedOn, frameRange(68, 120));
}

TEST(SpeechDetector, ARingThatShrinksDuringTheOnsetHandsOnNoMoreThanItHolds) {
    Listener listener;
    listener.hear(joined({quiet(100), loud(12)}), 4);
    sdetConfigure(*listener.detector, {.lookBackMs = 30, .onsetMs = 0});
    listener.hear(loud(2), 2);
    EXPECT_EQ(listener.handedOn, (Samples{0, 0, 0, 112, 113}));
}

TEST(SpeechDetector, ThePresetRestoresAllButTheLongestSpeech) {
    Listener listener;
    SpeechDetector& detector = *listener.detector;
    sdetConfigure(detector, {.lookBackMs = 0, .maxSpeechMs = 9000, .onsetMs = 15, .startThreshold = 3});
    detector.differenceMode = false;
    EXPECT_FALSE(sdetSetParam(detector, SdetParam::kMode, 3));
    EXPECT_EQ(detector.lookBack, 0);

    EXPECT_TRUE(sdetSetParam(detector, SdetParam::kMode, 2));
    listener.hear(utterance(), 3);
    EXPECT_EQ(listener.handedOn, frameRange(68, 236));
    const SdetSettings settings = sdetConfigure(detector, {.startThreshold = -1, .endThreshold = -2.5});
    EXPECT_EQ(settings.maxSpeechMs, 9000);
    EXPECT_EQ(settings.lookBackMs, 495);
    EXPECT_FLOAT_EQ(settings.startThreshold, 0.4);
    EXPECT_FLOAT_EQ(settings.endThreshold, 0.2);
}

TEST(SpeechDetector, RefusesSettingsThatMakeNoSense) {
    void (*const faults[])(SdetSettings&) = {
        [](SdetSettings& s) { s.maxSpeechMs = 199; },   [](SdetSettings& s) { s.startThreshold = -0.1; },
        [](SdetSettings& s) { s.endThreshold = -2.1; }, [](SdetSettings& s) { s.fastWindowMs = 0; },
        [](SdetSettings& s) { s.fastWindowMs = 3000; },
    };
    for (const auto& fault : faults) {
        SdetSettings settings = kSdetDefaults;
        fault(settings);
        EXPECT_FALSE(sdetCreate(15, settings, 39)) << &fault - faults;
    }
    EXPECT_FALSE(sdetCreate(0, kSdetDefaults, 39));
    EXPECT_FALSE(sdetCreate(66, kSdetDefaults, 39));
}

}  // namespace
}  // namespace zyn::test
