/*
 * Streams 16-bit samples through the MFCC and filter-bank extractors and checks the rows that come
 * out. The fixtures initialise an extractor while constructing it, and feed() makes one processing
 * call in buffers of exactly the promised size, appending the energy to the features so that whole
 * runs compare with a single ==. An extractor keeps state between calls, so a test that runs one
 * twice first chooses between reset(false) and reset(true), or relies on what the previous call
 * left. The later tests cover refusals, copying between extractors and bit-exact digests.
 */
#include "acoustic/frontend/feature_extractor.h"

#include <gtest/gtest.h>

#include "acoustic/frontend/fbank_stream.h"
#include "support/allocation_meter.h"
#include "support/front_ends.h"
#include "support/log_capture.h"
#include "support/session.h"
#include "support/signals.h"

namespace zyn::test {
namespace {

// Each row is followed by its energy.
using Rows = std::vector<Samples>;

struct Mfcc : featureExtractor {
    explicit Mfcc(Owned<MfccConfig> config = makeMfccConfig()) {
        EXPECT_EQ(featureExtractorInitMfcc(*this, nullptr, std::move(config)), FeatureCode::kOk);
    }
};

// The window is more than two shifts long.
struct OverlappingMfcc : Mfcc {
    // At 16 kHz the 10 ms shift is 160 samples and the 25 ms window 400, so one sample can lie in
    // three frames.
    OverlappingMfcc() : Mfcc(imfccddConfigCreate({10, 25, 16000, 24, 13, 5, 0})) {}
};

template <int Left = kFbankContext, int Right = kFbankContext>
struct FilterBank : featureExtractor {
    explicit FilterBank(Owned<FbankConfig> config = makeFbankConfig()) {
        EXPECT_EQ(featureExtractorInitFbank(*this, nullptr, std::move(config), Left, Right), FeatureCode::kOk);
    }
};

// One call, with no more room than is promised to suffice.
Rows feed(featureExtractor& extractor, std::span<const int16_t> samples, bool flush) {
    // Asked before process(), which consumes the samples and so changes the answer.
    const uint32_t promised = extractor.pending(flush, samples.size());
    // The context rows are room to work in and are not counted as output: process() must still
    // report only the promised number.
    FrameBlock frames = extractor.allocFrames(promised + extractor.contextFrames);
    auto energies = extractor.allocEnergy(frames.count());
    // A value that process() fails to write stays 77, which cannot pass for the zeros expected as
    // padding at the ends of a recording.
    std::fill(frames.values().begin(), frames.values().end(), 77);
    std::fill(energies.begin(), energies.end(), 77);
    uint32_t count = 0;
    EXPECT_EQ(extractor.process(nullptr, flush, samples, frames.rows(), energies, count), FeatureCode::kOk);
    EXPECT_EQ(count, promised);

    Rows rows;
    for (uint32_t i = 0; i < count; ++i) rows.push_back(joined({{frames[i].begin(), frames[i].end()}, {energies[i]}}));
    return rows;
}

void append(Rows& rows, const Rows& more) { rows.insert(rows.end(), more.begin(), more.end()); }

// Half a second at 16 kHz: faint noise, a loud 700 Hz tone, then louder noise. With a window of
// 384 and a shift of 240 that makes 1 + (8000 - 384) / 240 = 32 frames. The vector is static, so
// spans into it stay valid throughout.
const Samples& audio() {
    static const Samples samples = joined({noise(3000, 40), tone(2500, 700, 9000), noise(2500, 2000)});
    return samples;
}

template <class Extractor>
class AnyExtractor : public testing::Test {};
using Extractors = testing::Types<Mfcc, OverlappingMfcc, FilterBank<>, FilterBank<0, 0>, FilterBank<3, 1>>;
TYPED_TEST_SUITE(AnyExtractor, Extractors);

TYPED_TEST(AnyExtractor, ChunkingChangesNothing) {
    TypeParam extractor;
    const Rows whole = feed(extractor, audio(), true);
    ASSERT_GT(whole.size(), 30u);
    // Chunks far shorter than a shift, on either side of the 240-sample shift, of one 384-sample
    // window and one more, and several frames long.
    for (const size_t chunk : {7, 239, 240, 384, 385, 1601}) {
        // Discards what the last run left, the running mean included. With reset(true) the MFCC
        // rows would start from another mean and differ from the whole run.
        extractor.reset(false);
        Rows rows;
        for (size_t start = 0; start < audio().size(); start += chunk) {
            append(rows,
                   feed(extractor, std::span(audio()).subspan(start, std::min(chunk, audio().size() - start)), false));
        }
        // This call brings no samples, so its rows can come only from what the extractor has kept
        // back.
        append(rows, feed(extractor, {}, true));
        EXPECT_TRUE(rows == whole) << "in chunks of " << chunk;
    }
}

TYPED_TEST(AnyExtractor, AFlushGivesARowForEveryFrameHoweverFew) {
    TypeParam extractor;
    // Milliseconds times the 16 samples per millisecond: 15 ms gives 240, 10 ms gives 160. Only
    // the overlapping fixture has the shorter shift, and with it the window of 400.
    const size_t shift = extractor.framePeriodMs * 16;
    const size_t window = shift == kFrameShift ? kWindowLength : 400;
    for (size_t length = 0; length < window + 6 * shift; length += 40) {
        extractor.reset(false);
        // The test for a short input comes first because the unsigned subtraction would wrap. For
        // a window of 384 and a shift of 240, 360 samples give no frame, 400 give one and 640 give
        // 1 + 256 / 240 = 2.
        const size_t frames = length < window ? 0 : 1 + (length - window) / shift;
        EXPECT_EQ(feed(extractor, std::span(audio()).first(length), true).size(), frames) << length;
    }
}

TYPED_TEST(AnyExtractor, ACopyContinuesLikeItsSource) {
    for (const size_t split : {100, 900, 5000}) {
        TypeParam source, target;
        // The target starts with a history of its own, which the copy has to replace completely.
        feed(target, noise(2222, 500), false);
        feed(source, std::span(audio()).first(split), false);
        ASSERT_EQ(source.copy(target), FeatureCode::kOk);
        const auto rest = std::span(audio()).subspan(split);
        // The two run one after the other on the same samples, so state shared between them would
        // be advanced twice and could show as a difference.
        EXPECT_TRUE(feed(target, rest, true) == feed(source, rest, true)) << split;
    }
}

TYPED_TEST(AnyExtractor, AllocatesNothingWhileRunningAndLeavesNothingBehind) {
    const auto samples = std::span(audio());
    TypeParam{};  // the registry of types is built once, and stays
    AllocationMeter meter;
    {
        TypeParam extractor;
        FrameBlock frames = extractor.allocFrames(100);
        // Taken after construction and after the row buffer, so that only process() and reset()
        // are held to allocating nothing.
        const int64_t allocations = meter.allocations();
        uint32_t count = 0;
        EXPECT_EQ(extractor.process(nullptr, true, samples, frames.rows(), {}, count), FeatureCode::kOk);
        extractor.reset(true);
        EXPECT_EQ(meter.allocations(), allocations);
    }
    // The inner scope has destroyed both the extractor and its rows by now.
    EXPECT_EQ(meter.liveBytes(), 0);
}

TEST(FeatureExtractor, MfccCanCarryItsMeanIntoTheNextUtterance) {
    Mfcc extractor;
    const Rows first = feed(extractor, audio(), true);
    extractor.reset(true);
    const Rows second = feed(extractor, audio(), true);
    EXPECT_EQ(first[0][0], 0);
    // Both runs hear the same samples, so the drop in the first coefficient comes from the mean
    // kept by reset(true). The energy in the last place must not move with it.
    EXPECT_LT(second[0][0], -1000) << "the quiet start lies below the mean of the loud rest";
    EXPECT_EQ(second[0].back(), first[0].back());
}

TEST(FeatureExtractor, FilterBankRowsStackTheFramesAroundWithZerosBeyondTheEnds) {
    FilterBank<0, 0> plain;
    FilterBank<3, 2> stacked;
    // Three frames before, the centre and two after: 6 times 40 bands.
    EXPECT_EQ(stacked.featureDim, 240u);
    const Rows frames = feed(plain, audio(), true);
    const Rows rows = feed(stacked, audio(), true);
    ASSERT_EQ(rows.size(), frames.size());
    for (int centre = 0; centre < std::ssize(rows); ++centre) {
        Samples expected;
        // For the row at centre 0 this runs from -3 to 2, so the first three blocks of 40 are
        // zeros and frame 0 comes fourth.
        for (int frame = centre - 3; frame <= centre + 2; ++frame) {
            const bool inside = frame >= 0 && frame < std::ssize(frames);
            expected =
                joined({expected, inside ? Samples(frames[frame].begin(), frames[frame].end() - 1) : Samples(40)});
        }
        // A stacked row carries the energy of its centre frame alone; those of the neighbours were
        // cut off above with end() - 1.
        expected.push_back(frames[centre].back());
        ASSERT_EQ(rows[centre], expected) << centre;
    }
    // Without a reset in between, a second flush still has rows to give, and the last of them is
    // centred on padding.
    EXPECT_EQ(feed(stacked, {}, true).back().back(), 0) << "the padding has no energy";

    const FrameBlock whole = *fbankGetFeats(nullptr, plain.fbankConstants(), true, audio());
    ASSERT_EQ(whole.count(), frames.size());
    // The range is that of the row without energy, so the extra value at the end of frames[20] is
    // not compared.
    EXPECT_TRUE(std::equal(whole[20].begin(), whole[20].end(), frames[20].begin()));
}

TEST(FeatureExtractor, WholeRecordingsNeedOneFrameToBePrimed) {
    const auto config = fbankConfigCreate({24, 24, 16000, 2, 40});
    EXPECT_EQ(fbankGetFeats(nullptr, config.get(), true, noise(kWindowLength, 100))->count(), 1u);
    LogCapture log;
    EXPECT_FALSE(fbankGetFeats(nullptr, config.get(), true, noise(kWindowLength - 1, 100)));
    EXPECT_EQ(log.text(), "Error: no frames of data were generated\n");
}

TEST(FeatureExtractor, AutomaticGainRaisesQuietBandsButNotTheEnergy) {
    FilterBank<0, 0> plain, gained;
    EXPECT_TRUE(featureExtractorSetOption(gained, FBANK_AGC, true));
    EXPECT_TRUE(featureExtractorGetOption(gained, FBANK_AGC));
    EXPECT_FALSE(featureExtractorGetOption(plain, FBANK_AGC));
    // Row 3 starts at sample 720, well inside the quiet opening, where a gain has something to
    // raise.
    const Samples before = feed(plain, audio(), true)[3];
    const Samples after = feed(gained, audio(), true)[3];
    EXPECT_GT(after[20], before[20] + 2000);
    EXPECT_EQ(after.back(), before.back());

    Mfcc mfcc;
    EXPECT_FALSE(featureExtractorSetOption(mfcc, FBANK_AGC, true));
    EXPECT_FALSE(featureExtractorGetOption(mfcc, FBANK_AGC));
}

TEST(FeatureExtractor, WithTooFewRowsMfccDropsAndTheFilterBankRefuses) {
    Session session;
    uint32_t count = 0;
    Mfcc mfcc;
    EXPECT_EQ(mfcc.process(session, true, audio(), mfcc.allocFrames(5).rows(), {}, count), FeatureCode::kOk);
    EXPECT_EQ(count, 5u);

    FilterBank<> fbank, untouched;
    // One row fewer than feed() provides, hence the largest buffer that must be refused.
    const uint32_t tooFew = fbank.pending(false, audio().size()) + fbank.contextFrames - 1;
    EXPECT_EQ(fbank.process(session, false, audio(), fbank.allocFrames(tooFew).rows(), {}, count),
              FeatureCode::kTooFewRows);
    EXPECT_EQ(session.lastError(),
              "feature extractor failed: target feature array is not large enough to hold the result");
    // The refused call must not have consumed any samples, or these rows would differ from those
    // of a fresh extractor.
    EXPECT_TRUE(feed(fbank, audio(), true) == feed(untouched, audio(), true));
}

TEST(FeatureExtractor, IsInitialisedOnceAndWithASoundContext) {
    Session session;
    // The extractor refers to this object instead of owning a copy, as the pointer comparison
    // below shows. Being declared first, it is destroyed last.
    const auto config = makeFbankConfig();
    Mfcc extractor;
    EXPECT_EQ(featureExtractorInitFbank(extractor, session, *config, 5, 5), FeatureCode::kAlreadyInitialised);
    EXPECT_EQ(session.lastError(), "feature extractor failed: cannot re-initialize feature extractor");

    extractor.destroy();
    // 819 + 1 + 819 frames of 40 bands are 65560 values, just more than 16 bits can count. Two
    // times INT32_MAX would overflow a plain int sum.
    for (const auto& [left, right] : {std::pair(-1, 5), {5, -1}, {819, 819}, {INT32_MAX, INT32_MAX}}) {
        EXPECT_EQ(featureExtractorInitFbank(extractor, session, *config, left, right), FeatureCode::kOutOfRange);
    }
    EXPECT_EQ(featureExtractorInitFbank(extractor, session, *config, 5, 5), FeatureCode::kOk);
    EXPECT_EQ(extractor.fbankConstants(), config.get());
    EXPECT_EQ(extractor.mfccConstants(), nullptr);
}

TEST(FeatureExtractor, CopiesOnlyToItsLike) {
    auto mfccConfig = makeMfccConfig();
    // One table entry off by one, with all sizes unchanged: compatibility must depend on the
    // contents of the tables.
    ++mfccConfig->dct[100];
    auto fbankConfig = makeFbankConfig();
    ++fbankConfig->bandScales[39];
    Mfcc mfcc, otherMfcc(std::move(mfccConfig));
    FilterBank<> fbank, otherFbank(std::move(fbankConfig));
    FilterBank<4, 6> lopsided;

    EXPECT_EQ(mfcc.copy(fbank), FeatureCode::kDifferentKind);
    EXPECT_EQ(mfcc.copy(otherMfcc), FeatureCode::kIncompatible);
    EXPECT_EQ(fbank.copy(otherFbank), FeatureCode::kIncompatible);
    EXPECT_EQ(fbank.copy(lopsided), FeatureCode::kIncompatible);
}

// The digests come from a separate model of both front ends, tables included, in unbounded integers.
TEST(FeatureExtractor, EveryBuildGivesTheSameBits) {
    const auto digest = [](featureExtractor&& extractor) {
        uint32_t sum = 0;
        for (const Samples& row : feed(extractor, audio(), true)) {
            // Unsigned arithmetic wraps by definition, so negative values are no problem: -1 then
            // 2 gives -29 modulo 2^32, or 4294967267. The order of the values counts, and so do
            // the energies at the row ends.
            for (const int16_t value : row) sum = sum * 31 + value;
        }
        return sum;
    };
    EXPECT_EQ(digest(Mfcc()), 927969739u);
    EXPECT_EQ(digest(Mfcc(makeMfccConfig(MFCC_CUBE_ROOT | MFCC_MEL_FROM_50HZ))), 3431781204u);
    EXPECT_EQ(digest(FilterBank<>()), 3127602563u);
}

}  // namespace
}  // namespace zyn::test
