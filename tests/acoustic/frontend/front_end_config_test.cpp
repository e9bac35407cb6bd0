/*
 * Checks how front-end configurations are built, stored and accepted. Builders turn frame times,
 * rate and filter counts into tables, and return nothing for parameters they cannot serve. The
 * tables are then compared with their formulas, and an older stored layout is upgraded and
 * compared byte for byte. Configurations altered by hand go through the initialise() overloads:
 * wrong sizes must be refused with the caller still owning the object, while scrambled table
 * values must be accepted and run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "acoustic/frontend/feature_extractor.h"
#include "acoustic/frontend/mfcc_stream.h"
#include "support/files.h"
#include "support/front_ends.h"
#include "support/session.h"
#include "support/signals.h"

namespace zyn::test {
namespace {

TEST(MfccConfig, SizesAndTables) {
    const auto config = makeMfccConfig();
    EXPECT_EQ(config->windowLength, 384);
    EXPECT_EQ(config->frameShift, 240);
    EXPECT_EQ(config->fftSize, 512);
    EXPECT_EQ(config->bandCount(), 22);
    EXPECT_EQ(config->meanLength, 32);
    // Dividing by the number of bands is built into the lifter, so the transform itself needs no
    // separate scaling.
    EXPECT_EQ(config->lifter[0], 12);   // 256 / 22
    EXPECT_EQ(config->lifter[12], 52);  // 12^0.6 of that
    EXPECT_NEAR(config->powerSpan().back(), 1.7e9, 0.05e9);
    ASSERT_EQ(config->ln2Length, 24);
    // Multiples of ln 2 on the 1024 scale, one per power of two. Rounding to whole numbers costs
    // up to half a unit, which the tolerance just exceeds.
    for (int k = 0; k < 24; ++k) EXPECT_NEAR(config->ln2Table[k], 1024 * k * std::numbers::ln2, 0.51);
    ASSERT_EQ(config->cosineLength, 129);
    // A quarter wave: entry 0 is 256 and entry 128, at a right angle, is 0. Other angles follow by
    // symmetry.
    for (int k = 0; k < 129; ++k) EXPECT_NEAR(config->cosine[k], 256 * std::cos(std::numbers::pi * k / 256), 0.5);

    EXPECT_EQ(makeMfccConfig(MFCC_LOG512)->ln2Length, 0);
    // With the scale starting at 50 Hz the same number of filters yields one band more.
    EXPECT_EQ(makeMfccConfig(MFCC_MEL_FROM_50HZ)->bandCount(), 23);
}

// Between the peaks of the first and the last band, what one triangle lacks its neighbour supplies.
void expectTrianglesAddUp(const std::vector<int>& weightByBin, int firstPeak, int lastPeak) {
    // Both neighbours are rounded separately, so their sum may miss one by a unit.
    for (int bin = firstPeak; bin <= lastPeak; ++bin) EXPECT_NEAR(weightByBin[bin], 32768, 1) << "bin " << bin;
    EXPECT_LT(weightByBin[firstPeak - 1], 32767);
    EXPECT_LT(weightByBin[lastPeak + 1], 32767);
}

TEST(MfccConfig, BandsAreTrianglesOnTheMelScale) {
    const auto config = makeMfccConfig();
    std::vector<int> weightByBin(257);
    for (int band = 0; band < config->bandCount(); ++band) {
        int bin = config->bandStart[config->firstBand + band];
        // The starts are indexed from firstBand, while bandWeightsOf() counts from zero. at()
        // throws if a band runs past bin 256.
        for (const uint16_t weight : bandWeightsOf(*config, band)) weightByBin.at(bin++) += weight;
    }
    // A bin is 31.25 Hz wide, so bins 3 and 204 lie at 93.75 and 6375 Hz, each the first above its
    // peak.
    expectTrianglesAddUp(weightByBin, 3, 204);  // 77 Hz and 6352 Hz: 1 and 22 24ths of the scale
}

TEST(FbankConfig, BandsAreTrianglesOnTheMelScale) {
    const auto config = makeFbankConfig();
    // Forty bands need two edges more than bands, because band b spans edges b to b + 2 and
    // overlaps the next by half.
    ASSERT_EQ(config->edgeCount, 42);
    EXPECT_EQ(config->edges[41], 256);
    // No bin 256 is needed: the loop stops before the upper edge, which is at most 256.
    std::vector<int> weightByBin(256);
    const uint16_t* weight = config->bandWeights;
    for (int band = 0; band < config->bandCount; ++band) {
        for (int bin = config->edges[band] + 1; bin < config->edges[band + 2]; ++bin) weightByBin.at(bin) += *weight++;
    }
    // Walking all bands must use up the weight table exactly, with nothing missing or left over.
    EXPECT_EQ(weight - config->bandWeights, config->bandWeightCount);
    expectTrianglesAddUp(weightByBin, 1, 239);  // 46 Hz and 7482 Hz
}

TEST(FrontEndConfig, TheWindowKeepsItsPeak) {
    // 25.0625 ms are 401 samples, so index 200 is the exact middle. Its 32768 is one more than a
    // signed 16-bit value can hold.
    EXPECT_EQ(imfccddConfigCreate({10, 25.0625, 16000, 24, 13, 9, 0})->window[200], 32768);
    // Only half of the symmetric window is stored, so the peak comes last. For 1024 samples the
    // middle falls between two of them, and the value beside it still rounds to 32768.
    EXPECT_EQ(fbankConfigCreate({10, 64, 16000, 2, 40})->windowSpan().back(), 32768);
}

TEST(FrontEndConfig, BuildersRefuseWhatTheyCannotBuild) {
    // Among these, 0.05 ms is 0.8 of a sample, 30 ms is a shift longer than the window, and NAN
    // makes every ordered comparison false, so a range check has to be written to catch it.
    const mfccBuildParams mfccCases[] = {
        {15, 24, 16000, 75, 13, 9, 0},   {15, 0.05, 16000, 24, 13, 9, 0}, {15, 0, 16000, 24, 13, 9, 0},
        {15, 4000, 16000, 24, 13, 9, 0}, {0, 24, 16000, 24, 13, 9, 0},    {30, 24, 16000, 24, 13, 9, 0},
        {15, 24, 96000, 24, 13, 9, 0},   {15, 24, 16000, 0, 13, 9, 0},    {15, 24, 16000, 24, 3000, 9, 0},
        {15, 24, 16000, 24, 13, 0, 0},   {15, NAN, 16000, 24, 13, 9, 0}};
    for (const auto& params : mfccCases) EXPECT_FALSE(imfccddConfigCreate(params)) << &params - mfccCases;
    // The counterpart to the first case above: 74 filters still fit where 75 do not.
    EXPECT_TRUE(imfccddConfigCreate({15, 24, 16000, 74, 13, 9, 0}));

    // One band is the least: two fewer than the filters from 0 Hz, one fewer from 50 Hz.
    EXPECT_FALSE(imfccddConfigCreate({15, 24, 16000, 2, 13, 9, 0}));
    EXPECT_FALSE(imfccddConfigCreate({15, 24, 16000, 1, 13, 9, MFCC_MEL_FROM_50HZ}));
    const struct {
        uint32_t filters;
        uint16_t flags;
    } oneBandCases[] = {{3, 0}, {2, MFCC_MEL_FROM_50HZ}};
    for (const auto& [filters, flags] : oneBandCases) {
        const auto oneBand = imfccddConfigCreate({15, 24, 16000, filters, 13, 9, flags});
        ASSERT_TRUE(oneBand) << filters << " filters";
        EXPECT_EQ(oneBand->bandCount(), 1);
        // A single band must be enough to start a stream, not just to build the tables.
        EXPECT_TRUE(imfccddInit(oneBand.get()));
    }

    // Three entries cannot serve 40 bands, so the last case is refused for its table alone.
    const uint16_t shortTable[3] = {};
    const fbankParams fbankCases[] = {{15, 24, 16000, 2, 60},   {15, 0.05, 16000, 2, 40},
                                      {15, 24, 16000, 2, 1},    {15, 24, 16000, 8000, 40},
                                      {15, 24, 16000, 9000, 4}, {15, 24, 16000, 2, 40, shortTable}};
    for (const auto& params : fbankCases) EXPECT_FALSE(fbankConfigCreate(params)) << &params - fbankCases;
    EXPECT_TRUE(fbankConfigCreate({15, 24, 16000, 2, 59}));
}

TEST(MfccConfig, TheOlderLayoutIsTheNewerWithoutItsFlags) {
    const Bytes current = storedBytes(*makeMfccConfig(0));
    // Drops the last two bytes, which hold the flags in the newer layout.
    WireReader in({current.data(), current.size() - sizeof(uint16_t)});
    Owned<MfccConfig5> old(static_cast<MfccConfig5*>(objDataRead(nullptr, typeOf<MfccConfig5>(), nullptr, in)));
    ASSERT_TRUE(old);
    // The older reader must have used every remaining byte, or the two layouts would differ in
    // more than the flags.
    EXPECT_TRUE(in.rest().empty());
    EXPECT_EQ(storedBytes(*imfccddUpgradeConfig(std::move(old))), current);
}

// Takes the pointer by rvalue reference, so nothing is moved until the initialiser accepts it.
// Taken by value, a refused configuration would be lost here.
FeatureCode initialise(featureExtractor& extractor, zynSession_t* session, Owned<MfccConfig>&& config) {
    return featureExtractorInitMfcc(extractor, session, std::move(config));
}

FeatureCode initialise(featureExtractor& extractor, zynSession_t* session, Owned<FbankConfig>&& config) {
    return featureExtractorInitFbank(extractor, session, std::move(config), 1, 1);
}

template <class Config>
void expectRefused(const Config& sound, std::initializer_list<void (*)(Config&)> damages) {
    for (const auto& damage : damages) {
        SCOPED_TRACE(&damage - damages.begin());
        // Every damage gets its own clone, so one fault cannot hide behind another.
        auto config = cloneRecord(sound);
        damage(*config);
        Session session;
        featureExtractor extractor;
        EXPECT_EQ(initialise(extractor, session, std::move(config)), FeatureCode::kOutOfRange);
        EXPECT_EQ(session.lastError(), "feature extractor failed: argument is not in the valid range");
        EXPECT_TRUE(config) << "the caller keeps a refused configuration";
        EXPECT_EQ(extractor.kind, FeatureKind::kEmpty);
    }
}

TEST(MfccConfig, DamageIsRefused) {
    // The shift of 385 is one more than the window, 256 is an FFT shorter than the window and 500
    // is no power of two. The decremented lengths leave a table one entry short of what the other
    // fields require.
    expectRefused<MfccConfig>(*makeMfccConfig(), {
                                                     [](MfccConfig& c) { c.frameShift = 0; },
                                                     [](MfccConfig& c) { c.frameShift = 385; },
                                                     [](MfccConfig& c) { c.fftSize = 256; },
                                                     [](MfccConfig& c) { c.fftSize = 500; },
                                                     [](MfccConfig& c) { c.framePeriodMs = NAN; },
                                                     [](MfccConfig& c) { c.framePeriodMs = 66; },
                                                     [](MfccConfig& c) { c.sampleRate = 0; },
                                                     [](MfccConfig& c) { c.deltaWindow = -9; },
                                                     [](MfccConfig& c) { c.meanLength = -1; },
                                                     [](MfccConfig& c) { c.logTableLength = 0; },
                                                     [](MfccConfig& c) { c.firstBand = 30; },
                                                     [](MfccConfig& c) { c.edgeCount = 22; },
                                                     [](MfccConfig& c) { c.rangeLength = 43; },
                                                     [](MfccConfig& c) { --c.bandWeightCount; },
                                                     [](MfccConfig& c) { --c.cosineLength; },
                                                     [](MfccConfig& c) { --c.dctLength; },
                                                 });
}

TEST(FbankConfig, DamageIsRefused) {
    // Edge -2 would make the first weighted bin -1, edge 20 at zero breaks the ascending order,
    // and 257 lies beyond the last bin, 256.
    expectRefused<FbankConfig>(*makeFbankConfig(), {
                                                       [](FbankConfig& c) { c.frameShift = 0; },
                                                       [](FbankConfig& c) { c.bandCount = 1; },
                                                       [](FbankConfig& c) { c.logTableLength = 0; },
                                                       [](FbankConfig& c) { c.edges[0] = -2; },
                                                       [](FbankConfig& c) { c.edges[20] = 0; },
                                                       [](FbankConfig& c) { std::fill_n(c.edges, 42, 257); },
                                                       [](FbankConfig& c) { --c.edgeCount; },
                                                       [](FbankConfig& c) { --c.halfWindow; },
                                                       [](FbankConfig& c) { --c.bandWeightCount; },
                                                       [](FbankConfig& c) { --c.cosineLength; },
                                                   });
}

// No check can tell whether the values in a table make sense. The sanitisers judge what comes of nonsense.
TEST(FrontEndConfig, AnyTableValuesAreSafe) {
    // 2100 samples with a window of 384 and a shift of 240 give 1 + 1716 / 240 = 8 frames, the
    // count expected below whatever the tables contain.
    const Samples audio = joined({noise(800, 20000), Samples(500), tone(800, 3000, 1e6)});
    const auto expectRows = [&](auto config) {
        featureExtractor extractor;
        ASSERT_EQ(initialise(extractor, nullptr, std::move(config)), FeatureCode::kOk);
        FrameBlock frames = extractor.allocFrames(20);
        auto energies = extractor.allocEnergy(20);
        uint32_t count = 0;
        extractor.process(nullptr, true, audio, frames.rows(), energies, count);
        EXPECT_EQ(count, 8u);
    };
    for (int seed = 0; seed < 24; ++seed) {
        // Mostly the two extremes on odd rounds.
        const auto scramble = [seed](auto... tables) {
            // The tables are passed as spans, so the copies land in the configuration itself. None
            // may have more than 512 entries, or the copy would read past the junk.
            const Samples junk = noise(512, seed % 2 ? 1e6 : 20000, seed);
            (std::copy_n(junk.begin(), tables.size(), tables.begin()), ...);
        };
        // The odd or even round, seed / 2 % 2 and seed % 3 repeat together after 12 rounds, so 24
        // rounds go through each combination twice.
        auto mfcc = makeMfccConfig((seed / 2 % 2 ? MFCC_NORMALISE_FIRST : 0) | (seed % 3 == 1 ? MFCC_LOG512 : 0) |
                                   (seed % 3 == 2 ? MFCC_CUBE_ROOT : 0));
        // Varies the delta window from 1 to 24 alongside the tables.
        mfcc->deltaWindow = seed + 1;
        scramble(mfcc->windowSpan(), mfcc->dctSpan(), mfcc->logSpan(), mfcc->powerSpan(), mfcc->lifterSpan(),
                 mfcc->cosineSpan(), mfcc->bandStartSpan(), mfcc->bandWeightSpan(), mfcc->ln2Span());
        expectRows(std::move(mfcc));

        auto fbank = makeFbankConfig();
        scramble(fbank->windowSpan(), fbank->logSpan(), fbank->cosineSpan(), fbank->bandWeightSpan(),
                 fbank->bandOffsetSpan(), fbank->bandScaleSpan());
        expectRows(std::move(fbank));
    }
}

}  // namespace
}  // namespace zyn::test
