/*
 * Runs whole nets and checks what they score. Nets are drafted by hand or filled at random, run by
 * the two-layer and multi-layer evaluators, and held against a double-precision reference, fixed
 * numbers or each other. Further cases cover masks, refused records, input and output forms,
 * ownership and memory use. Fixed-point inputs count 4096 to the unit and log scores 1024, so the
 * same integer means four times as much in a score.
 */
#include <gtest/gtest.h>

#include "acoustic/net/net_draft.h"
#include "acoustic/net/nn_float.h"
#include "support/allocation_meter.h"
#include "support/files.h"
#include "support/nets.h"

namespace zyn {
namespace {

using namespace test;
using Scores = std::vector<int16_t>;

template <class T>
std::vector<T> outputsOf(const dnn& evaluator, uint32_t mode) {
    std::vector<T> values(evaluator.shape().outputCount());
    EXPECT_TRUE(evaluator.getOutput({mode, values.data()}));
    return values;
}

// Each output's sum is its input.
template <class Record>
HeapPtr<dnn> passThrough(uint16_t width, uint8_t outputFlags) {
    using Weight = typename Record::Weight;
    NetDraft<Weight> draft;
    draft.addLayer(width + 1, LAYER_BIAS | ACT_CLAMP);
    // A layer's size counts its bias unit, so a biased output layer needs one more for the same
    // number of outputs.
    draft.addLayer(width + (outputFlags & LAYER_BIAS ? 1 : 0), outputFlags);
    for (size_t unit = 0; unit < width; ++unit) {
        // For 8-bit weights 64 is 0.5, and the scale of 1024 is 2. Weights of 16 bits, which shift
        // by 12 and not 7, would need 2048 here.
        draft.addRow(width + 1, 1024)[unit] = std::is_integral_v<Weight> ? 64 : 1;
    }
    return dnnAdopt(draft.template finish<Record>());
}

TEST(TwoLayerNet, FollowsADoublePrecisionNetAndEqualsItsView) {
    const Owned<cnnC> net = randomTwoLayerNet(40, 64, 120);
    const HeapPtr<dnn> view = dnnCreateFromCnn(*net);
    const ReferenceNet reference(viewOf(*net));
    for (int seed = 0; seed < 10; ++seed) {
        const auto features = randomFeatures(39, seed);
        const Scores scores = scoresOf(*net, features);
        EXPECT_EQ(scores, scoresOf(*view, features));
        const auto exact = reference.outputs(features);
        // The reference works in whole units, so 100 allows an error of about 0.1.
        for (size_t output = 0; output < 120; ++output) ASSERT_NEAR(scores[output], 1024 * exact[output], 100);
    }
}

// A mask changes which rows the kernel takes together, never what a wanted unit scores. Any flag but 0 wants its unit.
TEST(TwoLayerNet, ScoresTheWantedUnitsAsTheWholeNetDoes) {
    const Owned<cnnC> net = randomTwoLayerNet(40, 64, 11);
    const std::vector<std::vector<uint8_t>> masks = {
        {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0},            // runs of four from 0 and from 5
        {255, 128, 2, 129, 0, 0, 0, 0, 1, 254, 127},  // a run of large flags, four unwanted, a short run at the end
        {0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1},            // no run of four
    };
    for (const std::vector<uint8_t>& mask : masks) {
        for (int seed = 0; seed < 3; ++seed) {
            const auto features = randomFeatures(39, seed);
            Scores expected = scoresOf(*net, features);
            for (size_t output = 0; output < mask.size(); ++output) {
                if (!mask[output]) expected[output] = kLowestNetScoreQ10;
            }
            EXPECT_EQ(scoresOf(*net, features, mask), expected) << testing::PrintToString(mask);
        }
    }
}

TEST(TwoLayerNet, UsesItsOwnTablesAndTheMask) {
    // The one input is the bias, so no feature is read, and without hidden units each output's sum
    // is 0. An exact log sigmoid would score that 1024 * ln 0.5 = -710; the -356 below shows that
    // the changed table entry was used.
    const Owned<cnnC> net = randomTwoLayerNet(1, 0, 3);
    net->logSigmoidTable[32] = -1024;
    const HeapPtr<cnnEval> evaluator(::cnnInit(net.get()));
    const int16_t unread = 0;
    const uint8_t mask[] = {1, 0, 9};
    Scores scores(3);
    EXPECT_EQ(::cnnForward(evaluator.get(), &unread, scores.data(), mask), 0);
    EXPECT_EQ(scores, (Scores{-356, kLowestNetScoreQ10, -356}));
    EXPECT_EQ(::cnnForward(evaluator.get(), &unread, nullptr, nullptr), 3);
}

TEST(Nets, AreRefusedWhenTheirArraysAreTooShort) {
    const auto accepts = [](auto damage) {
        const Owned<cnnC> net = randomTwoLayerNet(5, 4, 3);
        damage(*net);
        return cnnInit(*net) != nullptr;
    };
    EXPECT_FALSE(accepts([](cnnC& net) { --net.weightCount; }));
    EXPECT_FALSE(accepts([](cnnC& net) { --net.scaleCount; }));
    EXPECT_FALSE(accepts([](cnnC& net) { --net.tableLength; }));
    EXPECT_FALSE(accepts([](cnnC& net) { std::ranges::fill(net.layerSizes, 65535); }));
    // Arrays may be longer than the sizes ask for, just not shorter.
    EXPECT_TRUE(accepts([](cnnC& net) { --net.layerSizes[kOutputLayer]; }));

    const Owned<dnnS> deep = randomTwoLayerNet<dnnS>(5, 4, 3);
    // A hidden layer of 5 asks for 5 * (5 + 3) = 40 weights, where only 4 * (5 + 3) = 32 are
    // stored.
    ++deep->layerSizes[1];
    EXPECT_FALSE(dnnCreate(*deep));
    EXPECT_FALSE(dnnCreate(*makeRecord<dnnC>()));
    EXPECT_EQ(::dnnCreate(nullptr, nullptr, nullptr), nullptr);
}

template <class Record>
void expectDeepNetFollowsReference(double tolerance) {
    // Sizes include the bias: 14 inputs take 13 features, and the last layer's 8 units give 7
    // outputs.
    const Owned<Record> net = randomNet<Record>({{14, LAYER_BIAS | ACT_CLAMP},
                                                 {21, LAYER_BIAS | ACT_RELU},
                                                 {9, ACT_CLAMP},
                                                 {18, LAYER_BIAS | ACT_SIGMOID},
                                                 {8, LAYER_BIAS | ACT_LOG_SIGMOID}});
    const HeapPtr<dnn> evaluator = dnnCreate(*net);
    const auto features = randomFeatures(13);
    const auto exact = ReferenceNet(viewOf(*net)).outputs(features);
    ASSERT_EQ(dnnGetOutputSize(evaluator.get()), 7);

    const Scores scores = scoresOf(*evaluator, features);
    for (size_t output = 0; output < 7; ++output) EXPECT_NEAR(scores[output], 1024 * exact[output], tolerance);

    const uint8_t mask[] = {0, 1, 0, 0, 0, 0, 1};
    // A float net rounds its scores down, so its lowest, 1024 * ln(1e-5) = -11789.2, becomes
    // -11790, one below the fixed-point floor.
    const int16_t floor = kDnnKind<Record> == DNN_FLOAT ? kLowestNetScoreQ10 - 1 : kLowestNetScoreQ10;
    EXPECT_EQ(scoresOf(*evaluator, features, mask), (Scores{floor, scores[1], floor, floor, floor, floor, scores[6]}));
}

TEST(MultiLayerNet, FollowsADoublePrecisionNetInEveryKind) {
    expectDeepNetFollowsReference<dnnC>(10);
    expectDeepNetFollowsReference<dnnS>(10);
    expectDeepNetFollowsReference<dnnF>(1.01);
}

// The expected scores come from a separate model of the arithmetic in unbounded integers.
TEST(MultiLayerNet, GivesTheSameBitsInEveryBuild) {
    constexpr LayerRecipe kInputs = {5, LAYER_BIAS | ACT_CLAMP};
    const Scores features = {900, -2100, 3000, -40};
    // Both weight widths run the same layers over four features, the fifth input being the bias.
    // Results are compared exactly, so a rounding that differs by one in a score fails.
    const struct {
        std::vector<LayerRecipe> layers;
        Scores int8Scores;
        Scores int16Scores;
    } cases[] = {
        {{kInputs, {19, ACT_SIGMOID}, {4, ACT_LOG_SIGMOID}}, {-2109, -2440, 0, -6634}, {0, -154, -671, -146}},
        {{kInputs, {11, LAYER_BIAS | ACT_RELU}, {6, ACT_CLAMP}, {9, LAYER_BIAS | ACT_SIGMOID}, {4, ACT_LOG_SOFTMAX}},
         {-798, -1135, -11789, -1647},
         {-29, -4076, -7239, -11789}},
        // The second softmax is measured from the peak of the first.
        {{kInputs, {6, ACT_LOG_SOFTMAX}, {4, ACT_LOG_SOFTMAX}}, {-2592, -938, -2567, -870}, {-97, -3465, -5005, -3277}},
    };
    for (const auto& [layers, int8Scores, int16Scores] : cases) {
        EXPECT_EQ(scoresOf(*dnnAdopt(patternedNet<dnnC>(layers)), features), int8Scores);
        EXPECT_EQ(scoresOf(*dnnAdopt(patternedNet<dnnS>(layers)), features), int16Scores);
    }
}

TEST(MultiLayerNet, RunsThroughAsManyLayersAsAFileCanHold) {
    NetDraft<int8_t> draft;
    draft.addLayer(1, ACT_CLAMP);
    // With the input layer this makes 65535 layers, the most a 16-bit count can hold.
    for (int layer = 1; layer < UINT16_MAX; ++layer) {
        draft.addLayer(1, ACT_CLAMP);
        draft.addRow(1, 1024)[0] = 64;
    }
    // Each layer halves and then doubles, so an even value passes unchanged, while -701 would come
    // out as -702.
    EXPECT_EQ(scoresOf(*dnnAdopt(draft.finish<dnnC>()), {-700}), Scores{-700});
}

TEST(MultiLayerNet, AppliesEachActivation) {
    // The clamp is symmetric, hence -32767. Softmax sums count 2048 to the unit, so 4096 and 0
    // stand for 2 and 0; the exact scores are near -130 and -2178, and the fixed-point ones are 12
    // off. An unwanted unit stays out of the softmax total, which leaves the other one a score of
    // 0.
    const struct {
        uint8_t activation;
        Scores inputs;
        std::vector<uint8_t> mask;
        Scores expected;
    } cases[] = {
        {ACT_RELU, {-5, 700}, {}, {0, 700}},
        {ACT_CLAMP, {-32768, 700}, {}, {-32767, 700}},
        {ACT_SIGMOID, {30000, 30000}, {0, 1}, {0, 4096}},
        {ACT_LOG_SOFTMAX, {4096, 0}, {}, {-142, -2166}},
        {ACT_LOG_SOFTMAX, {30000, 0}, {0, 1}, {kLowestNetScoreQ10, 0}},
        {ACT_LOG_SOFTMAX,
         {-30000, -30000},
         {},
         {kLowestNetScoreQ10, kLowestNetScoreQ10}},  // measured from 0, not from their own peak
    };
    for (const auto& c : cases) EXPECT_EQ(scoresOf(*passThrough<dnnC>(2, c.activation), c.inputs, c.mask), c.expected);

    const HeapPtr<dnn> amplified = passThrough<dnnC>(2, ACT_LOG_SOFTMAX);
    // Doubles the first unit's sum to -40000, which would read as 25536 in 16 bits and beat 0.
    netAs<dnnC>(*amplified)->scales[0] = 2048;
    EXPECT_EQ(scoresOf(*amplified, {-20000, 0}), (Scores{kLowestNetScoreQ10, 0}))
        << "a sum below 16 bits must not wrap and win";

    const HeapPtr<dnn> floatSoftmax = passThrough<dnnF>(2, ACT_LOG_SOFTMAX);
    // The float softmax only subtracts the peak: 1 and 0.5 give 0 and -0.5, which is -512 as a
    // score.
    EXPECT_EQ(scoresOf(*floatSoftmax, {4096, 2048}), (Scores{0, -512}));
}

TEST(MultiLayerNet, ReadsAndWritesEveryForm) {
    float input[] = {-0.25f, 100};
    const netIo floats = {NET_IO_FLOAT, input};
    const HeapPtr<dnn> fixed = passThrough<dnnC>(2, LAYER_BIAS | ACT_CLAMP);
    ASSERT_EQ(dnnEvaluate(fixed.get(), &floats, nullptr, nullptr), 0);
    // The input 100 is held at 32767, and halving that drops its last bit, so doubling gives
    // 32766.
    EXPECT_EQ(outputsOf<int16_t>(*fixed, NET_IO_FIXED), (Scores{-1024, 32766}));  // the weight is 0.5 with a scale of 2
    EXPECT_EQ(outputsOf<float>(*fixed, NET_IO_FLOAT)[0], -1);
    // Linear forms undo the log: 1024 * e^-1 is 376.7, and the huge second value is held at 32767.
    EXPECT_EQ(outputsOf<int16_t>(*fixed, NET_IO_FIXED_LINEAR), (Scores{377, 32767}));
    EXPECT_FLOAT_EQ(outputsOf<float>(*fixed, NET_IO_FLOAT_LINEAR)[0], std::exp(-1.0f));

    const HeapPtr<dnn> real = passThrough<dnnF>(2, ACT_CLAMP);
    ASSERT_EQ(dnnEvaluate(real.get(), &floats, nullptr, nullptr), 0);
    // This net's outputs are plain values, so the log is taken here. -0.25 is first raised to
    // 1e-5, and 1024 * ln 100 = 4715.7 is rounded down.
    EXPECT_EQ(outputsOf<int16_t>(*real, NET_IO_FIXED), (Scores{-11790, 4715}));
    EXPECT_FLOAT_EQ(outputsOf<float>(*real, NET_IO_FLOAT)[1], std::log(100.0f));
    EXPECT_EQ(outputsOf<int16_t>(*real, NET_IO_FIXED_LINEAR), (Scores{0, 32767}));
    EXPECT_EQ(outputsOf<float>(*real, NET_IO_FLOAT_LINEAR), (std::vector{1e-5f, 100.0f}));

    // Modes 2 and 3 are accepted for output only, and 4 for neither. An accepted call writes its
    // outputs over input, which the next round reads again; only return codes are checked, so the
    // changed values do not matter.
    for (const uint32_t mode : {2, 3, 4}) {
        const netIo refused = {mode, input};
        EXPECT_EQ(dnnEvaluate(fixed.get(), &refused, nullptr, nullptr), 1);
        EXPECT_EQ(dnnEvaluate(real.get(), &floats, &refused, nullptr), mode == 4);
    }
}

TEST(MultiLayerNet, OwnsOnlyWhatItCloned) {
    const Owned<nnC> net = randomTwoLayerNet<nnC>(5, 4, 3);
    const HeapPtr<dnn> view = dnnCreateFromNn(*net);
    const uint16_t* sizes = nullptr;
    // The view does not own its record, so asking to detach it gives null, while 0 merely looks at
    // it.
    EXPECT_EQ(dnnGetC(view.get(), 1), nullptr);
    EXPECT_TRUE(dnnIsTwoLayerShape(dnnGetType(view.get()), dnnGetC(view.get(), 0), &sizes));
    // The sizes are the source net's own array, so the net must outlive the view.
    EXPECT_EQ(sizes, net->layerSizes);
    EXPECT_EQ(dnnGetWorkSize(view.get()), 12 * 4 + 4);

    dnn* clone = ::dnnClone(view.get());
    // Detaching hands the clone's record to the caller, so destroying the evaluator leaves it
    // intact for the reads below.
    const Owned<dnnF> detached(static_cast<dnnF*>(dnnGetC(clone, 1)));
    dnnDestroy(clone);
    EXPECT_EQ(storedBytes(*detached), storedBytes(*netAs<dnnF>(*view)));
    EXPECT_EQ(dnnWeightCount(detached.get()), 4u * (5 + 3));
}

TEST(Nets, AllocateNothingPerRow) {
    const Owned<cnnC> net = randomTwoLayerNet(5, 4, 3);
    const HeapPtr<cnnEval> twoLayer = cnnInit(*net);
    const HeapPtr<dnn> softmax = passThrough<dnnC>(4, ACT_LOG_SOFTMAX);
    // Serves as input and output at once, with room for the 4 features that go with a bias.
    int16_t row[4] = {};

    // Starts after the evaluators exist, so only the scoring itself is measured.
    const AllocationMeter meter;
    cnnForward(*twoLayer, row);
    softmax->score(row, row);
    EXPECT_EQ(meter.allocations(), 0);
}

TEST(FloatTwoLayerNet, GivesProbabilities) {
    // Besides a common shape, this covers a bias without features, no inputs at all and no hidden
    // units.
    for (const auto& [inputs, hidden] : {std::pair{12, 19}, {1, 3}, {0, 3}, {4, 0}}) {
        const Owned<nnC> net = randomTwoLayerNet<nnC>(inputs, hidden, 3);
        const auto features = randomFeatures(11);
        std::vector<float> input, output(3);
        for (const int16_t feature : features) input.push_back(feature / 4096.0f);
        const uint8_t mask[] = {1, 0, 1};
        ASSERT_EQ(::nnCForward(nnCEvalCreate(*net).get(), input.data(), output.data(), mask), output.data());

        const auto exact = ReferenceNet(viewOf(*net)).outputs(features);
        EXPECT_NEAR(output[0], exact[0], 1e-6);
        // An unwanted unit gets exactly 0.5, the sigmoid of a sum of 0, and not a low score.
        EXPECT_EQ(output[1], 0.5f);
        EXPECT_NEAR(output[2], exact[2], 1e-6);
    }
}

}  // namespace
}  // namespace zyn
