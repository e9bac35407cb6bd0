#include "acoustic/detect/snr_estimator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/log_capture.h"
#include "support/signals.h"

namespace zyn::test {
namespace {

void feed(SnrEstimator& estimator, const Samples& energies, uint32_t firstFrame = 0) {
    for (const int16_t energy : energies) ASSERT_EQ(snrUpdate(estimator, firstFrame++, energy), SnrCode::kOk);
}

Samples decibels(size_t frames, double level) { return Samples(frames, level * 256); }

TEST(SnrEstimator, MeasuresAPhraseAgainstTheNoiseBeforeIt) {
    // 39 and 59 dB. After three of its time constants the slow level has come 95 % of the way.
    for (const size_t lead : {100, 1000}) {
        const auto estimator = snrCreate(SNR_MFCC_ENERGY, SNR_LEVEL_AT_END, 15);
        feed(*estimator, joined({Samples(lead, 14000), Samples(100, 17500)}));
        ASSERT_EQ(snrCompute(*estimator, lead + 99, lead, lead + 99), SnrCode::kOk);
        EXPECT_NEAR(*snrGetResult(*estimator, SnrResult::kSnrDb), 19.7, 0.1);
        EXPECT_NEAR(*snrGetResult(*estimator, SnrResult::kSignalDb), 58.7, 0.1);
        EXPECT_NEAR(*snrGetResult(*estimator, SnrResult::kNoiseDb), 39, 0.01);
        EXPECT_NEAR(*snrGetResult(*estimator, SnrResult::kNoiseLevel), 7943, 1);
        EXPECT_TRUE(snrMeetsThreshold(estimator.get(), 19));
        EXPECT_FALSE(snrMeetsThreshold(estimator.get(), 20));
    }
}

TEST(SnrEstimator, APhraseThatNearlyFillsTheRingTakesItsNoiseFromTheOldestSlot) {
    const auto estimator = snrCreate(SNR_DECIBELS_Q8, SNR_LEVEL_AT_END, 15);
    feed(*estimator, joined({decibels(100, 20), decibels(205, 50)}));
    ASSERT_EQ(snrCompute(*estimator, 304, 100, 304), SnrCode::kOk);
    EXPECT_NEAR(estimator->snrDb, 30, 0.1);
}

TEST(SnrEstimator, ReadsEachKindOfEnergyWithinTheTable) {
    const struct {
        SnrFeatureKind kind;
        int16_t energy;
        double decibels;
    } cases[] = {
        {SNR_MFCC_ENERGY, 27 * 280, 0},  {SNR_MFCC_ENERGY, 30 * 280, 7},      {SNR_MFCC_ENERGY, 32767, 126},
        {SNR_NATURAL_LOG_Q10, -5499, 0}, {SNR_NATURAL_LOG_Q10, 10240, 43.43}, {SNR_NATURAL_LOG_Q10, 32767, 126},
        {SNR_DECIBELS_Q8, -32768, 0},    {SNR_DECIBELS_Q8, 5248, 20.5},       {SNR_DECIBELS_Q8, 32767, 126},
    };
    for (const auto& [kind, energy, expected] : cases) {
        const auto estimator = snrCreate(kind, SNR_LEVEL_AT_END, 15);
        feed(*estimator, {energy});
        EXPECT_NEAR(10 * std::log10(estimator->levels.raw), expected, 0.04) << kind << ", " << energy;
    }
}

TEST(SnrEstimator, CanAverageThePhraseAndReportItsSpread) {
    const auto estimator = snrCreate(SNR_DECIBELS_Q8, SNR_LEVEL_AT_END, 15);
    EXPECT_EQ(snrSetParam(*estimator, SnrParam::kMode, SNR_MEAN_OF_PHRASE), SnrCode::kOk);
    feed(*estimator, joined({decibels(90, 10), decibels(30, 30), decibels(31, 50)}));
    ASSERT_EQ(snrCompute(*estimator, 150, 90, 150), SnrCode::kOk);
    EXPECT_NEAR(estimator->snrDb, 10 * std::log10((50500.0 - 10) / 10), 0.01);
    EXPECT_NEAR(estimator->spreadDb, 10 * std::sqrt(20.0 / 19), 0.01);

    ASSERT_EQ(snrCompute(*estimator, 150, 90, 93), SnrCode::kOk);
    EXPECT_EQ(estimator->spreadDb, estimator->unsetSpread) << "one level has no spread";
    EXPECT_EQ(snrCompute(*estimator, 150, 90, 90), SnrCode::kNoEstimate);
}

TEST(SnrEstimator, ASignalBelowTheNoiseHasAFloor) {
    const auto estimator = snrCreate(SNR_DECIBELS_Q8, SNR_LEVEL_AT_END, 15);
    feed(*estimator, joined({decibels(100, 40), decibels(50, 20)}));
    ASSERT_EQ(snrCompute(*estimator, 149, 100, 149), SnrCode::kOk);
    EXPECT_NEAR(estimator->signalDb, -30, 0.001);
    EXPECT_NEAR(estimator->snrDb, -70, 0.001);
    EXPECT_TRUE(snrMeetsThreshold(estimator.get(), -1024));
}

TEST(SnrEstimator, WithoutAnEstimateEverythingPasses) {
    const auto estimator = snrCreate(SNR_DECIBELS_Q8, SNR_LEVEL_AT_END, 15);
    EXPECT_EQ(snrCompute(*estimator, 50, 10, 50), SnrCode::kNoEstimate);
    feed(*estimator, decibels(20, 30));
    EXPECT_EQ(snrCompute(*estimator, 19, 0, 19), SnrCode::kOk) << "the noise is the earliest level there is";

    feed(*estimator, decibels(480, 30), 20);
    for (const auto& [start, end] : {std::pair(400, 510), {520, 499}, {200, 499}, {270, 280}}) {
        ASSERT_EQ(snrCompute(*estimator, 499, 400, 499), SnrCode::kOk);
        EXPECT_EQ(snrCompute(*estimator, 499, start, end), SnrCode::kNoEstimate) << start << " to " << end;
        EXPECT_EQ(estimator->snrDb, 1024);
    }
    EXPECT_TRUE(snrMeetsThreshold(nullptr, 2000));
    EXPECT_FALSE(snrCreate(SNR_MFCC_ENERGY, SNR_LEVEL_AT_END, 0));
}

TEST(SnrEstimator, SettingsKeepToTheirRanges) {
    const struct {
        SnrParam param;
        float lowest;
        float highest;
        bool resets;
    } cases[] = {
        {SnrParam::kMode, 0, 1},
        {SnrParam::kFeatureKind, 0, 2},
        {SnrParam::kSlowMs, 0, 5000},
        {SnrParam::kFastMs, 0, 5000},
        {SnrParam::kUnsetSnr, -5000, 5000},
        {SnrParam::kLeadMs, 0, 3150},
        {SnrParam::kStepMs, 15, 500, true},
        {SnrParam::kSpanMs, 15, 20000, true},
        {SnrParam::kUnsetSpread, 0, 100},
    };
    for (const auto& [param, lowest, highest, resets] : cases) {
        SCOPED_TRACE(static_cast<int>(param));
        const auto estimator = snrCreate(SNR_MFCC_ENERGY, SNR_LEVEL_AT_END, 15);
        float limit = NAN, value = NAN;
        EXPECT_EQ(snrSetParam(*estimator, param, highest), SnrCode::kOk);
        EXPECT_EQ(snrSetParam(*estimator, param, lowest - 1, &limit), resets ? SnrCode::kOk : SnrCode::kBelowRange);
        EXPECT_EQ(limit, lowest);
        EXPECT_EQ(snrSetParam(*estimator, param, highest + 1, &limit), resets ? SnrCode::kOk : SnrCode::kAboveRange);
        EXPECT_EQ(limit, highest);
        EXPECT_EQ(snrGetParam(*estimator, param, value), SnrCode::kOk);
        EXPECT_EQ(value, highest);

        // The shortest span is less than a step, and still leaves a ring to write to.
        EXPECT_EQ(snrSetParam(*estimator, param, lowest), SnrCode::kOk);
        feed(*estimator, Samples(10, 14000));
    }
}

TEST(SnrEstimator, RefusesAnUnknownKindOfEnergy) {
    const auto estimator = snrCreate(SNR_MFCC_ENERGY, SNR_LEVEL_AT_END, 15);
    snrSetParam(*estimator, SnrParam::kFeatureKind, 1.5);
    LogCapture log;
    EXPECT_EQ(snrUpdate(*estimator, 0, 14000), SnrCode::kUnsupportedKind);
    EXPECT_EQ(log.text(), "Error: only MFCC and FBANK feature types are currently supported\n");
}

}  // namespace
}  // namespace zyn::test
