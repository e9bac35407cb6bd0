/*
 * Runs the audio tools on tones, noise and patched samples whose right answers follow from how
 * they were put together. The quality check is tried on single faults placed by index, the two
 * speech finders on bursts at known positions, and the noise tail against the first value of its
 * own random generator. Most inputs come from joined() and patched(), and waveOf() wraps them for
 * the tools that take a Wave. Positions are in samples at 16 to the millisecond, so the expected
 * numbers can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/base/random.h"
#include "support/log_capture.h"
#include "support/recognizers.h"
#include "support/session.h"
#include "tools/analysis/audio_quality.h"
#include "tools/analysis/endpoints.h"
#include "tools/analysis/noise_tail.h"
#include "tools/analysis/speech_segment.h"
#include "zyn/audio.h"

namespace zyn::test {
namespace {

constexpr int kRate = kSamplesPerSecond;
constexpr int kFrame = 160;  // 10 ms
constexpr int kBlock = 240;  // 15 ms

struct Patch {
    int position;
    int16_t value;
    int length = 1;
};

// Works on a copy, so the caller's samples stay as they were. Patches are written in order, a
// later one over an earlier one, and each must lie within the samples, since fill_n checks no
// bounds.
Samples patched(Samples samples, const std::vector<Patch>& patches) {
    for (const Patch& patch : patches) std::fill_n(samples.begin() + patch.position, patch.length, patch.value);
    return samples;
}

// The rate is the first of the two parameters. It can be set to 0 to try a tool on a wave with no
// usable rate.
Owned<Wave> waveOf(const Samples& samples, float rate = kRate) {
    auto wave = makeRecord<Wave>();
    assignArray(wave->samples, wave->sampleCount, samples);
    assignArray(wave->parameters, wave->parameterCount, std::array{rate, 0.0f});
    return wave;
}

TEST(AudioQuality, CountsClippingSaturationAndFlatRuns) {
    // The tone lasts ten frames of 160 samples. A sample clips beyond 32000, not at it. In "three
    // frames" the samples 0 and 159 share frame 0, 160 is in frame 1 and 999 in frame 6: four
    // clipped samples, three faulty frames. A plateau near the positive peak counts its samples
    // after the third, so six give 3 and four give 1. Eighteen equal samples make a flat run, but
    // not one that lasts to the end. Three faulty frames are still acceptable, four are not.
    const struct {
        const char* name;
        std::vector<Patch> patches;
        int frames, clipped, saturated, flatRuns;
        bool acceptable;
    } cases[] = {
        {"at the level", {{5, 32000}, {9, -32000}}, 0, 0, 0, 0, true},
        {"three frames", {{0, 32001}, {kFrame - 1, -32001}, {kFrame, -32768}, {999, 32767}}, 3, 4, 0, 0, true},
        {"four frames", {{0, 32001}, {200, 32001}, {400, 32001}, {600, 32001}}, 4, 4, 0, 0, false},
        {"plateau", {{5, 30000}, {200, 29000, 6}}, 1, 0, 3, 0, true},
        {"plateau well below the peak", {{5, -30000}, {200, 26000, 6}}, 0, 0, 0, 0, true},
        {"negative plateau", {{200, -29000, 6}}, 0, 0, 0, 0, true},
        {"both in one frame", {{5, 32100}, {20, 31000, 4}}, 2, 1, 1, 0, true},
        {"17 equal samples", {{300, 777, 17}}, 0, 0, 0, 0, true},
        {"18 equal samples", {{300, 777, 18}}, 0, 0, 0, 1, false},
        {"flat to the end", {{1500, 777, 100}}, 0, 0, 0, 0, true},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.name);
        const auto report = audioQualityCheck(patched(tone(1600, 2100, 3000), expected.patches), 10, kRate);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->faultyFrames, expected.frames);
        // Sixteen samples make a millisecond, so four clipped samples are 0.25 ms.
        EXPECT_FLOAT_EQ(report->clippedMs, expected.clipped / 16.0f);
        EXPECT_FLOAT_EQ(report->saturatedFraction, expected.saturated / 1600.0f);
        EXPECT_EQ(report->flatRuns, expected.flatRuns);
        EXPECT_EQ(report->acceptable(), expected.acceptable);
    }
}

TEST(AudioQuality, HasNoReportWithoutSamplesOrFrames) {
    EXPECT_FALSE(audioQualityCheck({}, 10, kRate));
    // Ten milliseconds at 99 samples a second is 0.99 of a sample, so a frame would hold no whole
    // sample.
    EXPECT_FALSE(audioQualityCheck(Samples(5), 10, 99));
    EXPECT_FALSE(audioQualityCheck(Samples(5), -10, kRate));
}

TEST(AudioQuality, ThePublicCheckCountsInTheRecognisersFrames) {
    const Session session;
    const auto recog = makeRecognizer(session);
    // The recognizer's frames have 240 samples, so the fixed clips fall in frames 0, 1 and 2. A
    // last clip at 719 is still in frame 2, which makes three faulty frames; at 720 it opens a
    // fourth and the check fails. Frames of 160 samples would count four for 719 already.
    const auto check = [&](const zynRecog* checker, int lastClip, uint32_t count = 1600) {
        const Samples samples =
            patched(tone(1600, 2100, 3000), {{0, 32001}, {240, 32001}, {480, 32001}, {lastClip, 32001}});
        return zynCheckAudioQuality(nullptr, checker, samples.data(), count, kRate);
    };
    EXPECT_TRUE(check(recog.get(), 719));
    EXPECT_FALSE(check(recog.get(), 720));
    EXPECT_FALSE(check(recog.get(), 719, 0));
    EXPECT_FALSE(check(nullptr, 719));
}

TEST(AudioQuality, LogsOnlyWhenAsked) {
    // Samples 330 and 331 clip in frame 2, which covers 320 to 479, and two samples are 0.125 ms.
    // The four equal samples from 500 lie in frame 3 and count as one saturated sample, 0.0625 ms.
    const Samples samples = patched(tone(1600, 2100, 3000), {{330, 32100, 2}, {500, 31000, 4}});
    const LogCapture log;
    audioQualityCheck(samples, 10, kRate);
    EXPECT_EQ(log.text(), "");
    audioQualityCheck(samples, 10, kRate, {.verbose = true});
    for (const char* line : {"\tclipping at frame 2 = 20.00 msec\n", "\tsaturation at frame 3 = 30.00 msec\n",
                             "CLIPPING: msec = 0.125000, percent = 0.001250, frames = 2\n",
                             "SATURATION: count = 1/1600, msec = 0.062500", "CLIP+SAT:   total frames = 2\n"}) {
        EXPECT_TRUE(log.contains(line)) << line;
    }
}

TEST(Endpoints, SkipClicksBridgeShortPausesAndStopAtALongOne) {
    const auto quiet = [](size_t count) { return noise(count, 5); };
    const Samples click = tone(40, 1000, 8000), word = tone(2000, 1000, 8000);
    // The click is at 1000, the words at 3000 to 5000, 6000 to 8000 and 10500 to 12500. The pause
    // of 1000 samples is bridged, while the one of 2500 ends the speech, so the range is about
    // 3000 to 8000.
    const Samples samples = joined({quiet(1000), click, quiet(1960), word, quiet(1000), word, quiet(2500), word});
    for (const EndpointMode mode : {EndpointMode::kFixed, EndpointMode::kAdaptive}) {
        const Endpoints found = findEndpoints(samples, endpointDefaults(), mode);
        EXPECT_NEAR(found.speech.start, 3008, 8);  // the envelope needs some samples to rise
        EXPECT_NEAR(found.speech.end, 8050, 50);
        EXPECT_NEAR(found.mean, 0, 5);
        // 8000 / sqrt(2) during 6040 of 12500 samples, or else the upper limit.
        EXPECT_NEAR(found.deviation, mode == EndpointMode::kFixed ? 3932 : 300, 5);

        // With just over a second of quiet in front, the word is no longer looked for and the end
        // stays 0.
        EXPECT_EQ(findEndpoints(joined({quiet(16100), word}), endpointDefaults(), mode).speech.end, 0);
        EXPECT_EQ(findEndpoints({}, endpointDefaults(), mode).speech, SampleRange());
    }
}

TEST(Endpoints, TrimZeros) {
    // Both ends are inclusive and point at the first and last samples that are not zero. The zero
    // between them stays inside.
    EXPECT_EQ(trimZeroSamples(Samples{0, 0, 5, 0, 7, 0}), (SampleRange{2, 4}));
    // With nothing but zeros the start runs to the count and the end to -1, so an empty range has
    // its end before its start.
    EXPECT_EQ(trimZeroSamples(Samples(3)), (SampleRange{3, -1}));
    EXPECT_EQ(trimZeroSamples({}), (SampleRange{0, -1}));
}

SampleRange speechIn(const Samples& samples, float spikeDb = 10) {
    return findSpeechSegment(*waveOf(samples), 500, 18, spikeDb);
}

TEST(SpeechSegment, FindsABurstInNoiseEvenBehindAStuckStart) {
    for (const int stuck : {0, 3000, 9000}) {
        // Neither lead is a multiple of 240, so the burst begins inside a block, and the result
        // may be off by up to one block.
        for (const int lead : {4000, 7130}) {
            const SampleRange found =
                speechIn(joined({Samples(stuck, -700), noise(lead, 100), noise(kRate, 3162, 2), noise(9000, 100, 3)}));
            EXPECT_NEAR(found.start, stuck + lead, kBlock) << stuck;
            EXPECT_NEAR(found.end, stuck + lead + kRate, kBlock) << stuck;
        }
    }
}

TEST(SpeechSegment, IgnoresAClickOnlyWhenAskedTo) {
    const Samples samples =
        patched(joined({noise(20000, 30), noise(10000, 1000, 2), noise(9000, 30)}), {{10 * kBlock, 30000, 100}});
    // The click sits at sample 2400, far ahead of the burst at 20000. With a spike limit of 0 it
    // is taken for the start of speech.
    EXPECT_NEAR(speechIn(samples).start, 20000, kBlock);
    EXPECT_LE(speechIn(samples, 0).start, 10 * kBlock);
}

TEST(SpeechSegment, IsLongerThanTheMinimum) {
    const SampleRange found = speechIn(joined({noise(20000, 30), noise(2000, 3000, 2), noise(20000, 30)}));
    // The burst lasts 125 ms, less than the minimum of 500. 33 blocks would make 495 ms, so the
    // range grows to 34, or 510 ms.
    EXPECT_EQ(found.end - found.start, 34 * kBlock);
}

TEST(SpeechSegment, FallsBackOnTheWholeRecording) {
    // The sizes run from an empty recording, whose range is 0 to -1, past one sample short of two
    // blocks and exactly two blocks, to a long one of even noise with no burst in it.
    for (const int count : {0, 1, 2 * kBlock - 1, 2 * kBlock, 30000}) {
        EXPECT_EQ(speechIn(noise(count, 100)), (SampleRange{0, count - 1}));
    }
    EXPECT_EQ(speechIn(Samples(5000)), (SampleRange{0, 4999}));
    // The stuck start is left out except for its last sample, 2999.
    EXPECT_EQ(speechIn(joined({Samples(3000, 9000), noise(20000, 100)})), (SampleRange{2999, 22999}));
    EXPECT_EQ(findSpeechSegment(*waveOf(noise(900, 100), 0), 500, 18, 10), (SampleRange{0, 899}));
}

TEST(NoiseTail, HasTheLengthAskedFor) {
    const auto wave = waveOf({1, 2, 3});
    // 100 ms are 1600 samples, and 320 more come on top. A request of 65534 adds 4800 samples, and
    // a request of 0 adds none.
    EXPECT_EQ(appendNoise(*wave, 100, 5, kRate)->sampleCount, 3 + 1600 + 320);
    EXPECT_EQ(appendNoise(*wave, 65534, 0, kRate)->sampleCount, 3 + 4800);
    EXPECT_EQ(appendNoise(*wave, 0, 5, kRate)->sampleCount, 3);
    // The result keeps the wave's own rate, not the 8000 passed in.
    EXPECT_EQ(appendNoise(*wave, 1, 0, 8000)->sampleRate(), kRate);
}

TEST(NoiseTail, WalksOnFromTheLastSampleWithoutWrapping) {
    // A remainder of 0 to 30 less 15 gives a step between -15 and 15. Drawing it here from the
    // same seed predicts the first sample that appendNoise() adds.
    const int firstStep = static_cast<int>(ran_arr_next(*ran_start(2)) % 31) - 15;
    EXPECT_EQ(appendNoise(*waveOf({}), 1, 0, kRate)->samples[0], firstStep);
    for (const int16_t last : {INT16_MIN, 500, INT16_MAX}) {
        const auto wave = appendNoise(*waveOf({last}), 1000, 0, kRate);
        const auto samples = wave->sampleSpan();
        EXPECT_EQ(samples[0], last);
        EXPECT_EQ(samples[1], std::clamp(last + firstStep, INT16_MIN, INT16_MAX));
        // From either extreme the walk returns to the range of 32000 in one larger step, from
        // sample 1 to sample 2. The limit of 15 a step is therefore checked from sample 3 on.
        for (size_t i = 3; i < samples.size(); ++i) {
            ASSERT_LE(std::abs(samples[i] - samples[i - 1]), 15);
            ASSERT_LE(std::abs(samples[i]), 32000);
        }
    }
}

}  // namespace
}  // namespace zyn::test
