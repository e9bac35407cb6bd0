/*
 * Tests the sample rate converter directly and through zynRecogSampleConvert. A converter keeps
 * the recent input as history: each call returns only the samples whose filter is already filled,
 * and an empty input flushes the rest and ends the stream. push() makes one such call, streamed()
 * feeds a whole signal in pieces and flushes it, and the tests compare the results with computed
 * sines, with each other or with exact sample counts. The second fixture checks when the public
 * function keeps or drops the stream between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "support/allocation_meter.h"
#include "support/recognizers.h"
#include "support/session.h"
#include "tools/resample/sample_converter.h"
#include "zyn/audio.h"
#include "zyn/memory.h"

namespace zyn::test {
namespace {

constexpr uint32_t kOutRate = kSamplesPerSecond;
constexpr uint32_t kInRates[] = {8000, 11025, 16000, 22050, 44100, 48000, 96000};

Samples push(SampleConvertState& converter, std::span<const int16_t> input) {
    // pending() has to be asked before convert(), as it tells how many samples this input will
    // release and so the exact size of the output.
    Samples output(converter.pending(input.size()));
    converter.convert(input, output);
    return output;
}

Samples streamed(SampleConvertState& converter, const Samples& input, size_t pieceLength = SIZE_MAX) {
    Samples output;
    // The loop runs once more after the last piece, with an empty rest; that push is the flush,
    // after which the converter can take a new stream.
    for (std::span<const int16_t> rest = input;; rest = rest.subspan(std::min(pieceLength, rest.size()))) {
        for (const int16_t sample : push(converter, rest.first(std::min(pieceLength, rest.size())))) {
            output.push_back(sample);
        }
        if (rest.empty()) return output;
    }
}

// A tenth of a second of a sine with the amplitude 20000.
Samples convertedSine(uint32_t inRate, double hertz) {
    // tone() is given no rate, so the frequency is scaled to its ratio to the input rate: 800 Hz
    // at 8000 samples per second is requested as 1600 Hz.
    return streamed(*SampleConvertState::create(inRate, kOutRate), tone(inRate / 10, hertz * kOutRate / inRate, 20000));
}

TEST(SampleConverter, PassesTonesBelowTheCutoffAtTheRightTime) {
    for (const uint32_t inRate : kInRates) {
        // With an even number of taps the filter has no middle tap, and the output is half an
        // input sample late. 8000 gives 324 taps and a delay; 22050 gives 223 and none.
        const int taps = 162 * std::max(inRate, kOutRate) / std::min(inRate, kOutRate);
        const double delay = taps % 2 == 0 ? 0.5 / inRate : 0;
        for (const double share : {0.05, 0.40}) {
            const double hertz = share * std::min(inRate, kOutRate);
            const Samples output = convertedSine(inRate, hertz);
            // The ends are left out because the filter reaches into the silence around the signal
            // there.
            for (size_t i = 400; i < 1200; ++i) {
                const double seconds = 1.0 * i / kOutRate - delay;
                // The converter scales by 0.8, so a sine of 20000 comes out with the amplitude
                // 16000.
                ASSERT_NEAR(output[i], 0.8 * 20000 * std::sin(2 * std::numbers::pi * hertz * seconds), 20) << inRate;
            }
        }
    }
}

TEST(SampleConverter, StopsTonesThatWouldAlias) {
    // The tone lies above half the output rate but below half of each of these input rates, so the
    // input can hold it and the output cannot.
    for (const uint32_t inRate : {22050, 44100, 48000, 96000}) {
        const Samples output = convertedSine(inRate, 0.55 * kOutRate);
        for (size_t i = 400; i < 1200; ++i) ASSERT_LT(std::abs(output[i]), 25) << inRate;
    }
}

TEST(SampleConverter, GivesTheSameStreamInAnyPiecesAndAfterEveryFlush) {
    const Samples input = noise(2500, 8000);
    for (const uint32_t inRate : kInRates) {
        const auto converter = SampleConvertState::create(inRate, kOutRate);
        const Samples whole = streamed(*converter, input);
        EXPECT_NEAR(whole.size(), input.size() * kOutRate / inRate + 1, 1) << inRate;
        for (const size_t pieceLength : {1, 7, 1100}) {
            EXPECT_EQ(streamed(*converter, input, pieceLength), whole) << inRate;
        }

        // This push is not flushed, so history remains, and without clearHistory() it would run
        // into the next stream.
        push(*converter, input);
        converter->clearHistory();
        EXPECT_EQ(streamed(*converter, input), whole) << inRate;
    }
}

TEST(SampleConverter, HoldsBackHalfAFilterWithoutAllocating) {
    const auto converter = SampleConvertState::create(8000, kOutRate);
    // The meter starts after create(), so only the conversions themselves have to do without
    // allocations.
    const AllocationMeter meter;
    EXPECT_EQ(push(*converter, {}).size(), 0u);
    EXPECT_EQ(push(*converter, Samples(160)).size(), 0u);
    // 320 inputs are worth 640 outputs, of which 324 are held back until the flush: 640 - 324 =
    // 316. The first 160 inputs are worth only 320 and so release nothing.
    EXPECT_EQ(push(*converter, Samples(160)).size(), 316u);
    EXPECT_EQ(push(*converter, {}).size(), 324u);
    EXPECT_EQ(meter.allocations(), 0);
}

TEST(SampleConverter, SaturatesTheOvershootOfAFullScaleEdge) {
    Samples square;
    for (int i = 0; i < 800; ++i) square.push_back(i / 80 % 2 ? INT16_MIN : INT16_MAX);
    const Samples output = streamed(*SampleConvertState::create(kOutRate, kOutRate), square);
    EXPECT_EQ(*std::ranges::max_element(output), INT16_MAX);
    for (size_t i = 0; i < square.size(); ++i) {
        // An overshoot that wrapped around instead of saturating would flip the sign. The first
        // sample after each edge is exempt, as it lies on the transition itself.
        ASSERT_TRUE(i % 80 == 0 || (output[i] < 0) == (square[i] < 0)) << i;
    }
}

TEST(SampleConverter, RefusesRatesTooFarApart) {
    // The limit on the ratio is the same in both directions: 16000 / 1680 = 9.52 and 152000 /
    // 16000 = 9.5 are refused, while 16000 / 1700 = 9.41 and 151000 / 16000 = 9.44 are accepted.
    for (const uint32_t inRate : {0u, 1000u, 1680u, 152000u, UINT32_MAX}) {
        EXPECT_FALSE(SampleConvertState::create(inRate, kOutRate)) << inRate;
    }
    EXPECT_FALSE(SampleConvertState::create(kOutRate, 0));
    EXPECT_TRUE(SampleConvertState::create(1700, kOutRate));
    EXPECT_TRUE(SampleConvertState::create(151000, kOutRate));
}

class RecogSampleConvert : public testing::Test {
protected:
    // The number of samples that come out, or -1.
    int convert(uint32_t inRate, uint32_t count, const int16_t* samples = kInput.data()) {
        int16_t* output = nullptr;
        uint32_t outputCount = 0;
        if (!zynRecogSampleConvert(session_, recog_.get(), inRate, samples, count, &output, &outputCount)) return -1;
        // An output buffer exists exactly when there are samples, and the caller has to release it
        // with zynFree().
        EXPECT_EQ(output == nullptr, outputCount == 0);
        zynFree(output);
        return static_cast<int>(outputCount);
    }

    static constexpr std::array<int16_t, 300> kInput{};
    Session session_;
    const HeapPtr<zynRecog> recog_{zynRecogCreateStub(session_, kOutRate)};
};

TEST_F(RecogSampleConvert, KeepsTheStreamBetweenCallsAtOneRate) {
    EXPECT_EQ(convert(8000, 160), 0);
    EXPECT_EQ(convert(8000, 160), 316);
    // A new rate starts a new stream and drops the 324 samples still held back for the old one.
    // The flush then gives only 90 / 3 = 30.
    EXPECT_EQ(convert(48000, 90), 0);
    EXPECT_EQ(convert(48000, 0), 30);
}

TEST_F(RecogSampleConvert, EveryFailureDropsTheStream) {
    const std::function<bool()> failures[] = {
        [&] { return convert(0, 1) >= 0; },
        [&] { return convert(1000, 1) >= 0; },
        [&] { return zynRecogSampleConvert(session_, recog_.get(), 8000, kInput.data(), 1, nullptr, nullptr); },
        [&] { return convert(8000, 0, nullptr) >= 0; },
    };
    for (const auto& call : failures) {
        // Still empty in every round, so the first three failures set no message. Only the null
        // input does, and its message outlasts the successful call after it.
        EXPECT_EQ(session_.lastError(), "");
        EXPECT_EQ(convert(8000, 100), 0);
        EXPECT_FALSE(call());
        // The 100 samples from before would give 200 in this flush, so 0 proves that the failure
        // dropped them.
        EXPECT_EQ(convert(8000, 0), 0);
    }
    EXPECT_EQ(session_.lastError(), "zynRecogSampleConvert failed: invalid input buffer");
}

}  // namespace
}  // namespace zyn::test
