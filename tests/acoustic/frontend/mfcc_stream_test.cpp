/*
 * Holds the rows that imfccddGetFeats and imfccddPush give to values worked out afresh from the
 * cepstra of single frames. plainCepstra supplies these, Cepstra keeps them by frame number, and
 * the tests apply the running mean and the delta and acceleration filters in plain arithmetic. A
 * row holds the levels less their mean, then the deltas, then the accelerations, each part
 * kCepstra wide. Some tests set the frame counter or the mean length by hand to reach the wrap and
 * very large weights; the last reuses one state to compare runs with and without priming.
 */
#include "acoustic/frontend/mfcc_stream.h"

#include <gtest/gtest.h>

#include "plain_analysis.h"
#include "support/front_ends.h"
#include "support/log_capture.h"
#include "support/signals.h"

namespace zyn::test {
namespace {

// More frames than kMeanLength, so that one run covers both the growing weight of the old mean and
// the fixed one.
constexpr int kFrames = 50;
constexpr int kCepstra = kMfccParams.cepstrumCount;
constexpr int kMeanLength = 32;

// Two different tones with 1000 zero samples between them, over noise. The cepstra have to move
// from frame to frame, or a wrong delta filter could pass unnoticed.
Samples changingAudio() {
    const size_t length = samplesForFrames(kFrames);
    return mixed(noise(length, 200), joined({tone(length / 3, 500, 6000), Samples(1000), tone(length / 3, 2500, 900)}));
}

// The cepstra of every frame; beyond either end, those of the outermost.
class Cepstra {
public:
    Cepstra(const MfccConfig& config, const Samples& audio) {
        // The leading zero stands for the sample before the audio, which plainCepstra wants in
        // front of each window. It moves the samples up by one, so offset frame * kFrameShift is
        // the sample just before that frame's window.
        const Samples padded = joined({{0}, audio});
        for (int frame = 0; frame < kFrames; ++frame) {
            frames_.push_back(plainCepstra(config, std::span(padded).subspan(frame * kFrameShift, 1 + kWindowLength)));
        }
    }
    int operator()(int frame, int k) const { return frames_[std::clamp(frame, 0, kFrames - 1)][k]; }

private:
    std::vector<Samples> frames_;
};

TEST(MfccStream, RowsAreFiltersOverTheFramesAround) {
    const struct {
        uint32_t window;
        uint16_t flags;
        int staticGain;
        std::vector<double> delta;
        std::vector<double> acceleration;
        // The engine rounds in integers, the taps here are exact. In the last case the shifts by 5
        // and 4 bits lose up to 31/32 + 15/16, about 1.9, on one side of the delta, which times
        // 128 / 10 makes about 24.
        double tolerance;
    } cases[] = {
        {3, 0, 1, {-1, 0, 1}, {1, -2, 1}, 0},
        {5, 0, 2, {-1, -1, 0, 1, 1}, {1, 0, -2, 0, 1}, 0},
        {7, 0, 2, {0, -1, -1, 0, 1, 1, 0}, {1, .5, -.5, -2, -.5, .5, 1}, 0.5},
        {9, MFCC_DELTA9_WIDE, 4, {0, 0, -.8, -.4, 0, .4, .8, 0, 0}, {.16, .16, .04, -.16, -.4, -.16, .04, .16, .16}, 1},
        // This form drops the low bits of every term.
        {9, 0, 4, {0, 0, -.8, -.4, 0, .4, .8, 0, 0}, {.16, .16, .04, -.16, -.4, -.16, .04, .16, .16}, 25},
    };
    const Samples audio = changingAudio();
    // One set of cepstra serves all the cases, because plainCepstra looks at neither the delta
    // window nor MFCC_DELTA9_WIDE.
    const Cepstra cepstra(*makeMfccConfig(), audio);
    for (const auto& [window, flags, staticGain, delta, acceleration, tolerance] : cases) {
        SCOPED_TRACE(testing::Message() << "window " << window << ", flags " << flags);
        const auto config = makeMfccConfig(kMfccFlags | flags, window);
        const MfccFeatures features = *imfccddGetFeats(nullptr, config.get(), false, audio);
        ASSERT_EQ(features.rows.count(), uint32_t{kFrames});
        // The narrow nine-frame form clears the low five bits of a level before the gain: a
        // difference of 45 counts as 32 and gives 128, and -5 counts as -32.
        const int droppedMask = window == 9 && flags == 0 ? 31 : 0;

        std::vector<int> mean(kCepstra);
        for (int frame = 0; frame < kFrames; ++frame) {
            EXPECT_EQ(features.energies[frame], cepstra(frame, 0));
            // The weight of the old mean is the number of frames before this one up to 31; from
            // frame 32 on it stays at 33. At frame 0 it is 0, so the mean is the first cepstrum
            // and the first static row is zero.
            const int weight = frame < kMeanLength ? frame : kMeanLength + 1;
            for (int k = 0; k < kCepstra; ++k) {
                // The division truncates in quarters and the shift then rounds down. With weight
                // 1, an old mean of 0 and a cepstrum of -7, -28 / 2 is -14, and the shift makes
                // that -4 where a plain division would give -3.
                mean[k] = (cepstra(frame, k) + weight * mean[k]) * 4 / (weight + 1) >> 2;
                const auto filtered = [&](const std::vector<double>& taps) {
                    double sum = 0;
                    for (int tap = 0; tap < std::ssize(taps); ++tap) {
                        // The middle tap falls on the current frame and lower taps on earlier
                        // ones. Near the ends Cepstra repeats the outermost frame.
                        sum += taps[tap] * cepstra(frame + tap - int(taps.size() / 2), k);
                    }
                    return sum;
                };
                const auto row = features.rows[frame];
                const int level = staticGain * ((cepstra(frame, k) - mean[k]) & ~droppedMask);
                ASSERT_EQ(row[k], std::clamp(level, -32767, 32767)) << frame;
                ASSERT_NEAR(row[kCepstra + k], filtered(delta), tolerance) << frame;
                ASSERT_NEAR(row[2 * kCepstra + k], filtered(acceleration), tolerance) << frame;
            }
        }
    }
}

// Exactly, as the filter above cannot tell.
TEST(MfccStream, TheNarrowNineFrameFormShiftsEachTermBeforeWeighingIt) {
    const auto config = makeMfccConfig(kMfccFlags, 9);
    const Samples audio = changingAudio();
    const Cepstra cepstra(*config, audio);
    const MfccFeatures features = *imfccddGetFeats(nullptr, config.get(), false, audio);
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int k = 0; k < kCepstra; ++k) {
            const auto c = [&](int tap) { return cepstra(frame + tap - 4, k); };
            // The shifts must come before the sum: if only c(5) is 47, 47 >> 5 is 1 and the delta
            // 128 / 10 = 12, where the exact filter gives 0.4 * 47 = 18.8.
            const int delta = ((c(5) >> 5) + (c(6) >> 4) - (c(3) >> 5) - (c(2) >> 4)) * 128 / 10;
            const int outer = (c(0) >> 3) + (c(1) >> 3) + (c(2) >> 5) + (c(6) >> 5) + (c(7) >> 3) + (c(8) >> 3);
            const int inner = (c(3) >> 3) + 5 * (c(4) >> 4) + (c(5) >> 3);
            ASSERT_EQ(features.rows[frame][kCepstra + k], std::clamp(delta, -32767, 32767)) << frame;
            ASSERT_EQ(features.rows[frame][2 * kCepstra + k], std::clamp((outer - inner) * 128 / 100, -32767, 32767))
                << frame;
        }
    }
}

// A frame's row in the ring is its number modulo the window, and numbers wrap at 2^32: there, the window's frames come
// from rows that do not follow one another.
TEST(MfccStream, TheDeltaWindowFollowsFrameNumbersAcrossTheirWrap) {
    const auto config = makeMfccConfig(kMfccFlags, 9);
    const auto state = imfccddInit(config.get());
    const Samples audio = changingAudio();
    const auto frames = [&](size_t count) { return std::span(audio).first(samplesForFrames(count)); };
    FrameBlock rows(kFrames, mfccRowWidth(*config));
    // Twelve frames fill all nine rows of the ring before the counter is moved, so the next push
    // computes from real cepstra.
    imfccddPush(*state, frames(12), rows.rows(), {}, false);

    constexpr uint32_t kBeforeWrap =
        4;  // the newest frame's number is 2^32 - 4, that of the oldest in its window 2^32 - 3
    state->history.frameCount = 0u - kBeforeWrap;
    ASSERT_EQ(imfccddPush(*state, frames(13).last(kFrameShift), rows.rows(), {}, false), 1u);

    const MfccHistory& history = state->history;
    for (int k = 0; k < kCepstra; ++k) {
        // 2^32 is 4 modulo 9, so taps 0 to 8 read rows 1, 2, 3, 0, 1, 2, 3, 4, 5. The expected
        // values come from the ring itself, which makes this a test of the choice of rows.
        const auto c = [&](uint32_t tap) { return history.ring[(0u - kBeforeWrap + 1 + tap) % 9][k]; };
        const int delta = ((c(5) >> 5) + (c(6) >> 4) - (c(3) >> 5) - (c(2) >> 4)) * 128 / 10;
        const int outer = (c(0) >> 3) + (c(1) >> 3) + (c(2) >> 5) + (c(6) >> 5) + (c(7) >> 3) + (c(8) >> 3);
        const int inner = (c(3) >> 3) + 5 * (c(4) >> 4) + (c(5) >> 3);
        EXPECT_EQ(rows[0][kCepstra + k], std::clamp(delta, -32767, 32767)) << k;
        EXPECT_EQ(rows[0][2 * kCepstra + k], std::clamp((outer - inner) * 128 / 100, -32767, 32767)) << k;
    }
}

TEST(MfccStream, ThePlainMeanTrailsTheWindowAndStartsOverOnceThatHasFilled) {
    const auto config = makeMfccConfig(MFCC_NORMALISE_FIRST, 5);
    const Samples audio = changingAudio();
    const Cepstra cepstra(*config, audio);
    const MfccFeatures features = *imfccddGetFeats(nullptr, config.get(), false, audio);

    int mean = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const int oldest = frame - 2;
        // At frame 2 the oldest frame is 0 and so is the weight: the mean gathered over the first
        // two frames is dropped and starts again from frame 0. From there the weight grows to
        // kMeanLength.
        const int weight = oldest < 0 ? kMeanLength : std::min(oldest, kMeanLength);
        // As unsigned numbers modulo 5, -2 and -1 are rows 4 and 0 of the ring, which both hold the first frame.
        mean = (cepstra(oldest, 1) + weight * mean) / (weight + 1);
        EXPECT_EQ(features.rows[frame][1], 2 * (cepstra(frame, 1) - mean)) << frame;
    }
}

// Over the longest window, the old mean weighs so much that a sum of loud frames no longer fits in 32 bits.
TEST(MfccStream, TheCountedMeanHoldsOverTheLongestWindow) {
    const auto config = makeMfccConfig(kMfccFlags, 3);
    // With this length the weight keeps growing with the frame number to the end of the run and
    // never reaches its limit.
    config->meanLength = INT16_MAX;
    constexpr int kLongRun = 26000;  // past where this signal's first mean, times its weight, passes 2^29
    // A full-scale square wave whose period divides the frame shift: every frame but the first sees the same samples.
    Samples audio(samplesForFrames(kLongRun));
    for (size_t i = 0; i < audio.size(); ++i) audio[i] = i % 8 < 4 ? INT16_MAX : INT16_MIN;
    const Samples padded = joined({{0}, audio});
    // The first frame differs only in the sample before it, a zero instead of the wave's low half,
    // so two analyses stand for all 26000 frames.
    const Samples first = plainCepstra(*config, std::span(padded).first(1 + kWindowLength));
    const Samples steady = plainCepstra(*config, std::span(padded).subspan(kFrameShift, 1 + kWindowLength));
    const MfccFeatures features = *imfccddGetFeats(nullptr, config.get(), false, audio);
    ASSERT_EQ(features.rows.count(), uint32_t{kLongRun});

    // Kept in 64 bits, since a weighted mean past 2^29 leaves 32 bits once multiplied by 4. At a
    // weight of 26000 a mean of about 20650 is enough.
    std::vector<int64_t> mean(kCepstra);
    for (int frame = 0; frame < kLongRun; ++frame) {
        const Samples& cepstra = frame == 0 ? first : steady;
        const int64_t weight = std::min(frame, config->meanLength + 1);
        for (int k = 0; k < kCepstra; ++k) {
            mean[k] = (cepstra[k] + weight * mean[k]) * 4 / (weight + 1) >> 2;
            const int64_t level = cepstra[k] - mean[k];
            ASSERT_EQ(features.rows[frame][k], std::clamp<int64_t>(level, -32767, 32767)) << frame << " " << k;
        }
    }
}

TEST(MfccStream, PrimingSettlesTheMeanBeforeTheFirstRow) {
    const auto config = makeMfccConfig();
    const auto state = imfccddInit(config.get());
    const Samples audio = changingAudio();
    const MfccFeatures cold = *imfccddGetFeats(state.get(), nullptr, false, audio);
    const MfccFeatures primed = *imfccddGetFeats(state.get(), nullptr, true, audio);
    // Without priming the mean starts at the first frame's own cepstrum, which leaves zero.
    EXPECT_EQ(cold.rows[0][1], 0);
    EXPECT_NE(primed.rows[0][1], 0);
    EXPECT_EQ(primed.energies, cold.energies);
    // The state outlives both runs, so its mean has to be back at zero for the next one.
    EXPECT_EQ(state->history.mean, HeapVector<int16_t>(kCepstra));

    // Four frames are too few to prime with, and the primed call returns no rows at all, while the
    // cold one returns all four.
    const auto tooShort = std::span(audio).first(samplesForFrames(4));
    EXPECT_EQ(imfccddGetFeats(state.get(), nullptr, true, tooShort)->rows.count(), 0u);
    EXPECT_EQ(imfccddGetFeats(state.get(), nullptr, false, tooShort)->rows.count(), 4u);

    LogCapture log;
    EXPECT_FALSE(imfccddGetFeats(nullptr, nullptr, false, audio));
    EXPECT_EQ(log.text(), "Error: featOb and featObC are both NULL\n");
}

}  // namespace
}  // namespace zyn::test
