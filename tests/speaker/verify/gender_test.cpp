/*
 * Tests Speaker_gender() with a small classifier whose parameters are tables in the code.
 * makeClassifier() fills the library's record from them, and leadOfFirstClass() works out the same
 * decision from them in double precision. The fixture installs the classifier in a speaker, say()
 * gives the speaker a phrase of frames with category labels, and classify() sets result to 1 if
 * the first class wins and to 0 if it does not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "recog/decoder/fast_search.h"
#include "support/names.h"
#include "support/nets.h"
#include "support/search_sketch.h"
#include "support/speakers.h"

namespace zyn::test {
namespace {

constexpr int16_t kVowel = 1, kOtherVowel = 4, kStop = 16;

// Two of a frame's three values, a square, and a product with that square, projected to two dimensions.
constexpr float kProjection[2][4] = {{0.001f, -0.0005f, 0.002f, 0.001f}, {0.0004f, 0.001f, -0.001f, 0.003f}};
constexpr float kExpandedMean[4] = {100, -200, 500, 10};
constexpr struct {
    float mean[2];
    float precision[2][2];
    float constant;
} kClasses[2] = {{{1, -0.5f}, {{1.0f, 0.3f}, {0.1f, 0.8f}}, -0.4f},
                 {{-0.5f, 0.7f}, {{0.6f, -0.2f}, {0.0f, 1.2f}}, 0.3f}};

Owned<sfaClassifier> makeClassifier() {
    auto classifier = makeRecord<sfaClassifier>();
    *classifier = {
        .inputDim = 2, .expandedDim = 4, .projDim = 2, .projSize = 8, .numProducts = 2, .numGenderClasses = 2};
    allocateArrays(*classifier);
    std::memcpy(classifier->projection, kProjection, sizeof kProjection);
    std::ranges::copy(kExpandedMean, classifier->expandedMean);
    // The indexes refer to the expanded vector. Product 0 squares value 0 and lands at index 2;
    // product 1 multiplies value 1 by that square, so the products have to be computed in order.
    classifier->productLeft[1] = 1;
    classifier->productRight[1] = 2;
    for (size_t i = 0; i < 2; ++i) {
        sfaTrain& gaussian = classifier->genderClasses[i];
        gaussian = {.numMatrices = 1, .classConst = kClasses[i].constant};
        allocateArrays(gaussian);
        sfaMatrixAlloc(gaussian.classMean, 2, 1);
        sfaMatrixAlloc(gaussian.classPrecision, 2, 2);
        std::ranges::copy(kClasses[i].mean, gaussian.classMean->sfaData);
        std::memcpy(gaussian.classPrecision->sfaData, kClasses[i].precision, sizeof kClasses[i].precision);
    }
    return classifier;
}

// Returns the log score of the first class minus that of the second. For {2000, -1000, 0} the
// expanded values are 2000, -1000, 400 and -40, the projected point is (2.05, -0.09), and the
// scores are about -1.10 and -2.23, a lead of 1.12.
double leadOfFirstClass(const std::vector<int16_t>& frame) {
    const double square = frame[0] * frame[0] / 1e4;
    const double expanded[] = {1.0 * frame[0], 1.0 * frame[1], square, frame[1] * square / 1e4};
    double point[2] = {}, scores[2] = {};
    for (size_t i = 0; i < 8; ++i) point[i / 4] += kProjection[i / 4][i % 4] * (expanded[i % 4] - kExpandedMean[i % 4]);
    for (size_t i = 0; i < 2; ++i) {
        const auto& [mean, precision, constant] = kClasses[i];
        const double x = point[0] - mean[0], y = point[1] - mean[1];
        // The off-diagonal values of precision differ, so the cross term takes their sum.
        scores[i] =
            constant -
            (precision[0][0] * x * x + (precision[0][1] + precision[1][0]) * x * y + precision[1][1] * y * y) / 2;
    }
    return scores[0] - scores[1];
}

class Gender : public testing::Test {
protected:
    Gender() {
        install(makeClassifier());
        SearchSketch sketch = spotterSketch({{"word", {0, 1}}});
        sketch.names = names.get();
        search = sketch.build();
        decoder = initFastSearch(*search, std::vector<const Names*>{names.get()}, {});
    }

    // Changes the classifier and its count together; nullptr leaves the speaker without one.
    void install(Owned<sfaClassifier> classifier) {
        replaceOptional(speaker->sfa, speaker->numSfa, std::move(classifier));
    }
    int classify() { return Speaker_gender(speaker.get(), decoder.get(), &result); }

    float genderOf(const Frames& frames, const Labels& labels) {
        EXPECT_TRUE(say(*speaker, frames, labels) && classify());
        return result;
    }

    Owned<Names> names = makeNames();
    Owned<Speaker> speaker = makeSpeaker(3);
    Owned<searchfC16> search;
    HeapPtr<FastSearch> decoder;
    float result = -1;
};

TEST_F(Gender, AgreesWithTheGaussiansInDoublePrecision) {
    // The test runs on a clone, so a value lost in cloning would show. The clone is made before
    // the original is replaced.
    install(Owned<sfaClassifier>(cloneSfa(speaker->sfa)));
    int wins[2] = {};
    for (int seed = 1; seed <= 200; ++seed) {
        const Frames frames = {randomFeatures(3, seed), randomFeatures(3, 1000 + seed)};
        // The scores of a phrase add up over its frames.
        const double lead = leadOfFirstClass(frames[0]) + leadOfFirstClass(frames[1]);
        // A lead this close to zero could tip either way in single precision.
        if (std::abs(lead) < 0.01) continue;
        ASSERT_EQ(genderOf(frames, {kVowel, kOtherVowel}), lead > 0) << seed;
        ++wins[lead > 0];
    }
    EXPECT_GT(std::min(wins[0], wins[1]), 30);
}

TEST_F(Gender, HearsOnlyVowelsAndLittleOfTheFirst) {
    const std::vector<int16_t> first = {2000, -1000, 0}, second = {1600, -200, 0};
    // Returns the least number of second frames that outweigh the given number of first frames. A
    // second frame's lead is about -0.71, so for nine it is 9 * 1.12 / 0.71 = 14.2, cut to 14,
    // plus 1.
    const auto secondsThatOutweigh = [&](int firsts) {
        return static_cast<size_t>(firsts * leadOfFirstClass(first) / -leadOfFirstClass(second)) + 1;
    };
    ASSERT_GT(leadOfFirstClass(first), -leadOfFirstClass(second)) << "so that every frame of it tells";
    ASSERT_LT(leadOfFirstClass(second), 0);
    EXPECT_EQ(genderOf({first, first}, {kStop, kStop}), 0) << "nothing to go by";

    // Of the 20 vowel frames at the start 9 count, and of the 10 labelled kStop at the end none.
    // The first class then still wins against 14 second frames and loses against 15; counting one
    // first frame more or less would change one of the two results.
    for (const size_t seconds : {secondsThatOutweigh(9) - 1, secondsThatOutweigh(9)}) {  // 90 ms are 9 frames
        Frames frames(20, first);
        Labels labels(20, kVowel);
        frames.resize(20 + seconds, second);
        labels.resize(20 + seconds, kOtherVowel);
        frames.resize(frames.size() + 10, first);
        labels.resize(labels.size() + 10, kStop);
        EXPECT_EQ(genderOf(frames, labels), seconds < secondsThatOutweigh(9));
    }
}

TEST_F(Gender, NeedsAPhraseAndASoundClassifier) {
    EXPECT_REFUSED(classify(), "no results to evaluate");
    say(*speaker, {{1, 2, 3}}, {kVowel});
    using Damage = void (*)(sfaClassifier&);
    // Each entry breaks one thing the classifier needs: two classes, no more inputs than a frame's
    // 3 values, inputs and products that add up to expandedDim, a projDim in keeping with
    // projSize, product indexes inside the expanded vector, filled classes, and matrices of
    // matching size.
    const Damage damages[] = {
        [](sfaClassifier& sfa) { clearRecord(sfa.genderClasses[--sfa.numGenderClasses]); },
        [](sfaClassifier& sfa) { sfa.inputDim = 4; },
        [](sfaClassifier& sfa) { sfa.inputDim = 1; },
        [](sfaClassifier& sfa) { sfa.projDim = 3; },
        [](sfaClassifier& sfa) { sfa.productRight[0] = 4; },
        [](sfaClassifier& sfa) { clearRecord(sfa.genderClasses[1]); },
        [](sfaClassifier& sfa) { sfa.genderClasses[1].classPrecision->sfaRows = 3; },
    };
    for (const Damage damage : damages) {
        install(makeClassifier());
        damage(*speaker->sfa);
        EXPECT_REFUSED(classify(), "no usable classifier");
    }
    install(nullptr);
    EXPECT_REFUSED(classify(), "no usable classifier");

    install(makeClassifier());
    // This damage gets past the check of the classifier and is found in the multiplication, which
    // reports on stdout and not in the log.
    speaker->sfa->genderClasses[0].classPrecision->sfaCols = 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(classify());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "multiply:  Matrix dimensions don't agree!\n");

    // The phrase has a single frame, so a delay of one leaves none.
    speaker->delay = 1;
    EXPECT_REFUSED(classify(), "with no frames");
}

}  // namespace
}  // namespace zyn::test
