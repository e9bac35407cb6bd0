/*
 * Checks the conversions between the weight formats: the exact numbers that each quantiser gives,
 * what a round trip loses, whether converted nets still score alike, and which shapes the record
 * conversions refuse. One-row nets expose single scales and weights, while larger random nets are
 * converted and then compared with their source. A scale of 512 stands for 1.0, so a byte mostly
 * stands for byte * scale / (127 * 512) and a word for word * scale / (4096 * 512), from which the
 * expected values and tolerances follow.
 */
#include <gtest/gtest.h>

#include "acoustic/net/net_draft.h"
#include "acoustic/netedit/conversions.h"
#include "runtime/base/random.h"
#include "support/files.h"
#include "support/nets.h"
#include "zyn/net_edit.h"

namespace zyn {
namespace {

using namespace test;

// A single hidden unit with these weights.
template <class Record>
Owned<Record> netWithRow(const std::vector<typename Record::Weight>& row) {
    // With no outputs the net holds just this one row, so rowOf can take scale 0 and the entire
    // weight array as the row.
    NetDraft<typename Record::Weight> draft;
    draft.addLayer(row.size(), LAYER_BIAS | ACT_CLAMP);
    draft.addLayer(1, ACT_SIGMOID);
    draft.addLayer(0, ACT_SIGMOID);
    std::ranges::copy(row, draft.addRow(row.size(), 512).begin());
    return draft.template finish<Record>();
}

// The scale, then the weights.
template <class Record>
std::vector<int> rowOf(const Owned<Record>& net) {
    std::vector<int> row = {net->scales[0]};
    row.insert(row.end(), net->weights, net->weights + net->weightCount);
    return row;
}

TEST(Quantisers, EachKeepsItsOwnRule) {
    using Row = std::vector<int>;
    std::vector<float> withOutlier(20, 0.01f);
    withOutlier[0] = 0.5f;
    const auto head = [](Row row) { return Row(row.begin(), row.begin() + 3); };
    // The scale 182 stands for about 0.36, less than the outlier, so 0.5 saturates at 127 while
    // 0.01 * 65024 / 182 = 3.57 still gets 4 steps.
    EXPECT_EQ(head(rowOf(dnnQuantize8(*netWithRow<dnnF>(withOutlier)))), (Row{182, 127, 4}));
    // Words share the scale 182 but have room above it: 0.5 * 2097152 / 182 gives 5761 without
    // saturating.
    EXPECT_EQ(head(rowOf(takeNet<dnnS>(dnnConvert(*dnnAdopt(netWithRow<dnnF>(withOutlier)), DNN_INT16)))),
              (Row{182, 5761, 115}));
    // This rule fits the largest weight, 0.5 * 512 = 256, at the cost of the small ones: 0.01 *
    // 65024 / 256 = 2.54 gives 3.
    EXPECT_EQ(head(rowOf(nnFloatToCnn(*netWithRow<nnC>(withOutlier)))), (Row{256, 127, 3}));

    EXPECT_EQ(rowOf(dnnQuantize8(*netWithRow<dnnF>({1}))), (Row{512, 127}));
    EXPECT_EQ(rowOf(dnnQuantize8(*netWithRow<dnnF>({0, 0}))), (Row{0, 0, 0}));
    // The scale is rounded up, from 51.2 to 52, so that the largest weight still fits: 0.1 * 65024
    // / 52 gives 125.
    EXPECT_EQ(rowOf(nnFloatToCnn(*netWithRow<nnC>({0.1f, -0.05f}))), (Row{52, 125, -63}));
    EXPECT_EQ(rowOf(nnFloatToInn(*netWithRow<nnC>({1, -0.5f}))), (Row{512, 4096, -2048}));
    // Here a byte is 128 times the weight at scale 512, so 0.75 gives 96, 1 must be clamped to
    // 127, and -1 reaches -128.
    EXPECT_EQ(rowOf(speakerNnToCnn(*netWithRow<nnC>({1, -1, 0.75f}))), (Row{512, 127, -128, 96}));
    EXPECT_EQ(rowOf(speakerNnToCnn(*netWithRow<nnC>({0}))), (Row{0, 0}));
    // Words are divided by 32 with halves going up, under an unchanged scale: 4048 / 32 = 126.5
    // gives 127, and -4080 / 32 = -127.5 gives -127.
    EXPECT_EQ(rowOf(innToCnn(*netWithRow<innC>({4047, 4048, 4080, -4080, -4113}))),
              (Row{512, 126, 127, 127, -127, -128}));
}

TEST(Quantisers, SaturateHugeWeightsAndKeepTheirSigns) {
    const Owned<cnnC> net = nnFloatToCnn(*netWithRow<nnC>({1e30f, -300, 64, NAN}));
    // The scale stops at 65535, just under 128.0, so -300 saturates; 64 becomes 63.5, rounded to
    // 64, and reads back as 64.503. NaN becomes 0.
    EXPECT_EQ(rowOf(net), (std::vector{65535, 127, -127, 64, 0}));
    EXPECT_NEAR(cnnToNnFloat(*net)->weights[2], 64, 0.51);
    EXPECT_EQ(rowOf(nnFloatToInn(*netWithRow<nnC>({-1e30f}))), (std::vector{65535, -32767}));
}

TEST(TwoLayerConversions, RoundTripWithinOneStepAndScoreAlike) {
    const Owned<nnC> net = randomTwoLayerNet<nnC>(40, 64, 30);
    // One weight more than the layers need, which the conversions must carry along in the count.
    resizeArray(net->weights, net->weightCount, net->weightCount + 1);
    const Owned<cnnC> bytes = nnFloatToCnn(*net);
    const Owned<nnC> viaBytes = cnnToNnFloat(*bytes), viaWords = innToNnFloat(*nnFloatToInn(*net));
    ASSERT_EQ(viaBytes->weightCount, net->weightCount);
    for (size_t i = 0; i < net->weightCount; ++i) {
        // A byte step is scale / 65024, so this bound is half a step at scale 512, that is, for a
        // row whose largest weight is 1.
        ASSERT_NEAR(viaBytes->weights[i], net->weights[i], 256.0 / 65024);
        ASSERT_NEAR(viaWords->weights[i], net->weights[i], 256.0 / 2097152);
    }

    const auto features = randomFeatures(39);
    const auto scores = scoresOf(*bytes, features);
    const auto exact = ReferenceNet(viewOf(*net)).outputs(features);
    for (size_t output = 0; output < 30; ++output) EXPECT_NEAR(scores[output] / 1024.0, std::log(exact[output]), 0.1);
}

TEST(MultiLayerConversions, KeepTheScoresBetweenAllKinds) {
    const HeapPtr<dnn> source = dnnAdopt(
        randomNet<dnnF>({{20, LAYER_BIAS | ACT_CLAMP}, {13, LAYER_BIAS | ACT_RELU}, {6, LAYER_BIAS | ACT_SIGMOID}}));
    dnnF& net = *netAs<dnnF>(*source);
    resizeArray(net.weights, net.weightCount, net.weightCount + 1);
    // The surplus weight is cut towards zero, not rounded: an integer net holds -7, and a float
    // net that keeps -7.9 passes the cast below as well.
    net.weightSpan().back() = -7.9f;
    const auto features = randomFeatures(19);
    const auto expected = scoresOf(*source, features);

    for (const int from : {DNN_INT8, DNN_FLOAT, DNN_INT16}) {
        for (const int to : {DNN_INT8, DNN_FLOAT, DNN_INT16}) {
            const HeapPtr<dnn> converted = dnnConvert(*dnnConvert(*source, from), to);
            ASSERT_EQ(converted->kind(), to);
            EXPECT_EQ(converted->shape().flags[2], LAYER_BIAS | (to == DNN_FLOAT ? ACT_SIGMOID : ACT_LOG_SIGMOID));
            visitNet(*converted,
                     [](const auto& result) { EXPECT_EQ(static_cast<int>(result.weightSpan().back()), -7); });
            const auto scores = scoresOf(*converted, features);
            // The last layer's size of 6 counts its bias unit, which leaves 5 scores.
            for (size_t output = 0; output < 5; ++output) {
                EXPECT_NEAR(scores[output], expected[output], 40) << from << to;
            }
        }
    }
    EXPECT_FALSE(dnnConvert(*source, 3));
}

TEST(RecordConversions, TakeOnlyTheTwoLayerShape) {
    const Owned<cnnC> bytes = randomTwoLayerNet(6, 5, 4);
    const HeapPtr<dnn> deepBytes = dnnAdopt(cnnToDnn(*bytes));
    EXPECT_EQ(storedBytes(*dnnToCnn(*deepBytes)), storedBytes(*bytes));
    EXPECT_EQ(storedBytes(*dnnToNnFloat(*deepBytes)), storedBytes(*cnnToNnFloat(*bytes)));

    const Owned<nnC> floats = randomTwoLayerNet<nnC>(6, 5, 4);
    const HeapPtr<dnn> deepFloats = dnnAdopt(nnFloatToDnn(*floats));
    EXPECT_EQ(storedBytes(*dnnToNnFloat(*deepFloats)), storedBytes(*floats));
    EXPECT_EQ(storedBytes(*dnnToCnn(*deepFloats)), storedBytes(*nnFloatToCnn(*floats))) << "even rows have no outliers";

    const HeapPtr<dnn> refused[] = {dnnAdopt(randomTwoLayerNet<dnnS>(6, 5, 4)),
                                    dnnAdopt(randomNet<dnnC>({{6, 0x83}, {5, 0}, {4, ACT_LOG_SOFTMAX}})),
                                    dnnAdopt(randomNet<dnnF>({{6, 0x83}, {5, 0}, {4, 0}, {3, 0}}))};
    for (const auto& evaluator : refused) EXPECT_FALSE(dnnToCnn(*evaluator) || dnnToNnFloat(*evaluator));
    // A surplus weight is accepted, but 49 weights for the 5 * (6 + 4) that the layers need are
    // not.
    --bytes->weightCount;
    EXPECT_FALSE(cnnToDnn(*bytes) || cnnToNnFloat(*bytes));
}

TEST(RandomNet, DrawsEachWeightInOrder) {
    uint32_t sizes[] = {9, 5, 2}, activations[] = {ACT_CLAMP, ACT_RELU, ACT_LOG_SOFTMAX};
    const int32_t biases[] = {1, -1, 0};
    const Owned<dnnF> net(::dnnCreateRandom(3, sizes, activations, biases, 11));
    // A bias of 1 or -1 sets the same flag, 0x80, on top of the activation.
    EXPECT_TRUE(std::ranges::equal(net->flagSpan(), std::array{0x83, 0x82, 0x04}));
    ASSERT_EQ(net->weightCount, 4u * 9 + 2 * 5);
    const HeapPtr<ranState> random = ran_start(11);
    for (size_t i = 0; i < net->weightCount; ++i) {
        // A 30-bit draw is mapped to -1..1 and multiplied by 3 / sqrt(row length). The first 36
        // weights are the 4 hidden rows of 9, the rest the output rows of 5.
        EXPECT_NEAR(net->weights[i], (ran_arr_next(*random) / 0x1p29 - 1) * 3 / std::sqrt(i < 36 ? 9 : 5), 1e-6);
    }

    EXPECT_EQ(::dnnCreateRandom(3, sizes, sizes, biases, 11), nullptr);
    // 65536 does not fit a 16-bit layer size. 65535 does, but would need 65536 * 65535 weights and
    // is refused too.
    for (const uint32_t size : {65535, 65536}) {
        sizes[0] = sizes[1] = size;
        EXPECT_EQ(::dnnCreateRandom(3, sizes, activations, biases, 11), nullptr);
    }
}

}  // namespace
}  // namespace zyn
