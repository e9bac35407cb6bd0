/*
 * Checks the operations that edit, join, average and compare nets, mostly by their scores: an
 * edited net must give exactly the scores of its source, picked or joined in the expected order.
 * The random nets come from fixed seeds and share one feature vector, so two evaluations can be
 * compared for equality. Many nets carry a surplus weight behind those their layers use, to show
 * what becomes of it. Refused calls must return an empty result or an error code, in some cases
 * with an exact log message, and leave their arguments usable.
 */
#include <gtest/gtest.h>

#include "acoustic/netedit/conversions.h"
#include "acoustic/netedit/joining.h"
#include "acoustic/netedit/outputs.h"
#include "acoustic/netedit/statistics.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/names.h"
#include "support/nets.h"

namespace zyn {
namespace {

using namespace test;
using Scores = std::vector<int16_t>;

// The nets here mostly have 11 inputs, one of them the bias, and read the first 10 features. The
// other 10 serve a joined net whose halves have inputs of their own.
const Scores kFeatures = randomFeatures(20);

Scores picked(const Scores& scores, const std::vector<int>& outputs) {
    Scores result;
    for (const int output : outputs) result.push_back(scores[output]);
    return result;
}

Scores joined(Scores first, const Scores& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

template <class Record>
void addSurplus(Record& net, typename Record::Weight weight) {
    // The layers determine how many weights are used, so a weight added at the end cannot change a
    // score.
    resizeArray(net.weights, net.weightCount, net.weightCount + 1);
    net.weightSpan().back() = weight;
}

template <class Record = dnnC>
HeapPtr<dnn> deepNet(int seed, uint16_t hidden = 7, uint8_t hiddenFlags = LAYER_BIAS | ACT_RELU) {
    // Sizes count the bias unit, so the default net has rows for 6, 6 and 5 units: 6 * 11 + 6 * 7
    // + 5 * 6 = 138 weights.
    return dnnAdopt(randomNet<Record>(
        {{11, LAYER_BIAS | ACT_CLAMP}, {hidden, hiddenFlags}, {6, ACT_SIGMOID}, {6, LAYER_BIAS | ACT_LOG_SIGMOID}},
        seed));
}

TEST(OutputEdits, KeepEachScoreOfATwoLayerNet) {
    const Owned<cnnC> net = randomTwoLayerNet(11, 7, 5);
    // A changed table makes the scores depend on it, so an edit that built a standard table
    // instead of copying this one would be noticed.
    net->sigmoidTable[30] += 900;
    addSurplus(*net, 42);
    const Scores scores = scoresOf(*net, kFeatures);
    // Half of 5 outputs is 2, so the halves are 0..1 and 2..3, and output 4 is in neither.
    EXPECT_EQ(scoresOf(*cnnKeepFirstHalfOutputs(*net), kFeatures), picked(scores, {0, 1}));
    EXPECT_EQ(scoresOf(*cnnKeepSecondHalfOutputs(*net), kFeatures), picked(scores, {2, 3}));
    EXPECT_EQ(scoresOf(*cnnDoubleOutputs(*net), kFeatures), joined(scores, scores));
    // The doubled net has exactly the weights its layers need; the surplus weight is not carried
    // over.
    EXPECT_EQ(cnnDoubleOutputs(*net)->weightCount, 7u * (11 + 10));
    EXPECT_EQ(scoresOf(*cnnCopy(*net), kFeatures), scores);
    EXPECT_EQ(cnnCopy(*net)->weightSpan().back(), 0);
    // Twice 40000 outputs would not fit a 16-bit layer size.
    EXPECT_FALSE(cnnDoubleOutputs(*randomTwoLayerNet(1, 1, 40000)));

    const Owned<Names> names = makeStateNames({"p", "q", "r", "s", "t"}), fewer = makeStateNames({"t", "p", "t"});
    // The new names decide the order and may repeat one: t, p, t takes outputs 4, 0 and 4.
    EXPECT_EQ(scoresOf(*cnnRemapOutputs(*net, *names, *fewer), kFeatures), picked(scores, {4, 0, 4}));
    // The first names must describe the net, and 3 names do not match 5 outputs.
    EXPECT_FALSE(cnnRemapOutputs(*net, *fewer, *fewer));
    EXPECT_EQ(::findRealStateByName(2, names.get(), fewer.get()), 4);
    // An unknown name gives the count of the names searched, one past the last index, so a caller
    // must compare before using the result.
    EXPECT_EQ(::findRealStateByName(1, fewer.get(), names.get()), fewer->realCount);
    const Owned<innC> words = randomTwoLayerNet<innC>(11, 7, 5);
    // Remapping the words and then converting must give the same bytes as converting first.
    EXPECT_EQ(storedBytes(*innToCnn(*innRemapOutputs(*words, *names, *fewer))),
              storedBytes(*cnnRemapOutputs(*innToCnn(*words), *names, *fewer)));
    const LogCapture log;
    EXPECT_FALSE(cnnRemapOutputs(*net, *names, *makeStateNames({"p", "x"})));
    EXPECT_EQ(log.text(), "Category not found\n");
}

TEST(OutputEdits, KeepEachScoreOfAMultiLayerNet) {
    const Owned<Names> names = makeStateNames({"p", "q", "r", "s", "t"});
    for (const auto& net : {deepNet<dnnC>(1), deepNet<dnnS>(1), deepNet<dnnF>(1)}) {
        visitNet(*net, [](auto& record) { addSurplus(record, 42); });
        const Scores scores = scoresOf(*net, kFeatures);
        EXPECT_EQ(scoresOf(*dnnKeepFirstHalfOutputs(*net), kFeatures), picked(scores, {0, 1}));
        EXPECT_EQ(scoresOf(*dnnKeepSecondHalfOutputs(*net), kFeatures), picked(scores, {2, 3}));
        EXPECT_EQ(scoresOf(*dnnDoubleOutputs(*net), kFeatures), joined(scores, scores));

        HeapPtr<dnn> result;
        EXPECT_EQ(dnnPruneOutputs(*net, *names, *makeStateNames({"x"}), result), DNN_EDIT_NO_SUCH_OUTPUT);
        EXPECT_EQ(dnnPruneOutputs(*net, *makeStateNames({"p"}), *makeStateNames({"p"}), result),
                  DNN_EDIT_SIZE_MISMATCH);
        // Six outputs are more than the net's 5, which is reported as a size mismatch; a single
        // index of 5 is in turn no such output.
        EXPECT_EQ(dnnSelectOutputs(*net, *names, std::vector<uint16_t>(6), result), DNN_EDIT_SIZE_MISMATCH);
        EXPECT_EQ(dnnSelectOutputs(*net, *names, std::vector<uint16_t>{5}, result), DNN_EDIT_NO_SUCH_OUTPUT);
        EXPECT_EQ(::dnnPruneOutputs(net.get(), names.get(), names.get(), nullptr), DNN_EDIT_NULL_ARGUMENT);
        // None of the failures above may have put a net into the result.
        EXPECT_FALSE(result);
        ASSERT_EQ(dnnPruneOutputs(*net, *names, *makeStateNames({"s", "q"}), result), DNN_EDIT_OK);
        EXPECT_EQ(scoresOf(*result, kFeatures), picked(scores, {3, 1}));
        visitNet(*result, [](auto& record) { EXPECT_EQ(record.weightSpan().back(), 42); });
    }
}

TEST(OutputEdits, AppendInPlaceOrChangeNothing) {
    const Owned<dnnC> net = takeNet<dnnC>(deepNet(1));
    addSurplus(*net, 42);
    // The record is wrapped in a new evaluator for each scoring, since appending changes the
    // output count in between.
    const Scores scores = scoresOf(*dnnCreate(*net), kFeatures);
    const uint16_t outputs[] = {3, 3, 0, 5};
    // The fourth entry, 5, is past the last output, 4. The list has to be checked before anything
    // is appended, because the next call expects the net unchanged. Taking 3 entries then
    // succeeds, repeats included.
    EXPECT_EQ(::dnnAppendOutputUnits(net.get(), outputs, 4), -1);
    EXPECT_EQ(::dnnAppendOutputUnits(net.get(), outputs, 3), 0);
    EXPECT_EQ(scoresOf(*dnnCreate(*net), kFeatures), picked(scores, {0, 1, 2, 3, 4, 3, 3, 0}));
}

TEST(InputMask, ActsLikeZeroFeatures) {
    const HeapPtr<dnn> net = deepNet(1);
    // One entry for each feature, without the bias; features 1 and 9 are masked.
    const uint8_t keep[10] = {1, 0, 1, 1, 1, 1, 1, 1, 1, 0};
    Scores silenced = kFeatures;
    silenced[1] = silenced[9] = 0;
    const Scores expected = scoresOf(*net, silenced);
    // An evaluator that merely borrows its record is refused, as masking would alter the weights
    // of somebody else's net. The inequality below shows that nothing was changed.
    EXPECT_EQ(::dnnMaskWeights(dnnCreate(*netAs<dnnC>(*net)).get(), keep), -1);
    EXPECT_NE(scoresOf(*net, kFeatures), expected);
    EXPECT_EQ(::dnnMaskWeights(net.get(), keep), 0);
    EXPECT_EQ(scoresOf(*net, kFeatures), expected);
}

TEST(TwoLayerJoin, GivesBothNetsScores) {
    const Owned<cnnC> a = randomTwoLayerNet(11, 7, 5, 1), b = randomTwoLayerNet(11, 7, 3, 2),
                      wider = randomTwoLayerNet(11, 9, 2, 3);
    addSurplus(*wider, 42);
    const Owned<cnnC> sideBySide = concatCnnC(*a, *wider, CNN_JOIN_SIDE_BY_SIDE);
    EXPECT_EQ(scoresOf(*sideBySide, kFeatures), joined(scoresOf(*a, kFeatures), scoresOf(*wider, kFeatures)));
    EXPECT_EQ(sideBySide->weightSpan().back(), 42);
    // Both output layers read the first net's hidden units, so just the scores of a survive; with
    // the second hidden layer it is those of b, at 5..7.
    EXPECT_EQ(picked(scoresOf(*concatCnnC(*a, *b, CNN_JOIN_FIRST_HIDDEN), kFeatures), {0, 1, 2, 3, 4}),
              scoresOf(*a, kFeatures));
    EXPECT_EQ(picked(scoresOf(*concatCnnC(*a, *b, CNN_JOIN_SECOND_HIDDEN), kFeatures), {5, 6, 7}),
              scoresOf(*b, kFeatures));
    // Without a first net the result is a copy of the second, surplus included. A missing second
    // net is refused.
    EXPECT_EQ(storedBytes(*Owned<cnnC>(::concatCnnC(nullptr, wider.get(), CNN_JOIN_FIRST_HIDDEN))),
              storedBytes(*wider));

    EXPECT_EQ(::concatCnnC(a.get(), nullptr, CNN_JOIN_SIDE_BY_SIDE), nullptr);
    // Sharing a hidden layer needs equal hidden sizes, and 7 is not 9; side by side the same two
    // nets can be joined.
    EXPECT_FALSE(concatCnnC(*a, *wider, CNN_JOIN_FIRST_HIDDEN));
    EXPECT_FALSE(concatCnnC(*a, *randomTwoLayerNet(12, 7, 5), CNN_JOIN_SECOND_HIDDEN));
    EXPECT_FALSE(concatCnnC(*a, *b, 3));
    // One net has one set of tables, so nets whose tables differ cannot be joined.
    ++b->logSigmoidTable[63];
    EXPECT_FALSE(concatCnnC(*a, *b, CNN_JOIN_SIDE_BY_SIDE));
}

TEST(MultiLayerJoin, SharesTheEqualLayersAndGivesBothNetsScores) {
    const HeapPtr<dnn> a = deepNet(1);
    // The mask has one bit, that of the highest layer to share. Even equal nets share layers 0..2
    // at most, giving 1 << 2, as the output layer has to hold both nets' outputs.
    EXPECT_EQ(dnnSharedLayerMask(*a, *a), 4);
    for (const size_t firstDifferent : {1, 2, 3}) {
        const HeapPtr<dnn> b = dnnClone(*a);
        // The xor is certain to change the first weight that feeds this layer, so sharing must end
        // at the layer below.
        netAs<dnnC>(*b)->weights[a->shape().weightsBelow(firstDifferent)] ^= 0x55;
        const uint16_t mask = dnnSharedLayerMask(*a, *b).value();
        EXPECT_EQ(mask, 1 << (firstDifferent - 1));
        const HeapPtr<dnn> both = dnnConcat(*a, *b, mask);
        // An unshared hidden layer holds 6 + 6 units and a single bias, hence 13.
        EXPECT_EQ(both->shape().sizes[1], firstDifferent > 1 ? 7 : 13);
        EXPECT_EQ(scoresOf(*both, kFeatures), joined(scoresOf(*a, kFeatures), scoresOf(*b, kFeatures)));
    }

    const HeapPtr<dnn> wider = deepNet(2, 10);
    // With a mask of 0 not even the input is shared: the second net reads the features behind the
    // first net's 10.
    const Scores laterFeatures(kFeatures.begin() + 10, kFeatures.end());
    EXPECT_EQ(scoresOf(*dnnConcat(*a, *wider, 0), kFeatures),
              joined(scoresOf(*a, kFeatures), scoresOf(*wider, laterFeatures)));
    EXPECT_FALSE(dnnSharedLayerMask(*a, *deepNet<dnnF>(1)));
    EXPECT_FALSE(dnnSharedLayerMask(*a, *deepNet(1, 7, LAYER_BIAS)));
}

TEST(MultiLayerJoin, RefusesNetsThatDoNotLineUp) {
    // Each case breaks one condition of joining. In the fifth, sharing layer 1 needs 6 * 11 + 12 *
    // 7 + 10 * 12 = 270 weights, but the second net's 6 rows above it have 8 weights instead of 7,
    // which makes 276.
    const struct {
        HeapPtr<dnn> a, b;
        uint16_t mask;
        const char* message;
    } cases[] = {
        {deepNet(1), deepNet<dnnS>(1), 1, "Error: The dnn's being concatenated do not have the same type.\n"},
        {deepNet(1), deepNet(1), 8, "Error: sharing too many layers\n"},
        {deepNet(1), dnnAdopt(randomTwoLayerNet<dnnC>(11, 7, 5)), 1, ""},
        {deepNet(1), deepNet(1, 7, LAYER_BIAS), 1, ""},
        {deepNet(1), deepNet(1, 8), 2, "Internal error concatenating weights : 276 != 270\n"},
        {deepNet(1, 7, ACT_RELU), deepNet(1), 1, "Internal error concatenating scales\n"},
    };
    for (const auto& c : cases) {
        const LogCapture log;
        const HeapPtr<dnn> both = dnnConcat(*c.a, *c.b, c.mask);
        EXPECT_FALSE(both);
        EXPECT_EQ(log.text(), c.message);
    }
}

TEST(Average, IsTheMeanOfTheWeights) {
    const Owned<cnnC> a = randomTwoLayerNet(5, 4, 3, 1), b = randomTwoLayerNet(5, 4, 3, 2);
    addSurplus(*a, 1);
    addSurplus(*b, 2);
    // Naming a net twice weighs it twice, so the mean is (2a + b) / 3.
    const Owned<cnnC> mean = cnnAverage(std::array<const cnnC*, 3>{a.get(), a.get(), b.get()});
    const Owned<nnC> floatMean = cnnToNnFloat(*mean), floatA = cnnToNnFloat(*a), floatB = cnnToNnFloat(*b);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_NEAR(floatMean->weights[i], (2 * floatA->weights[i] + floatB->weights[i]) / 3, 0.5 / 127);
    }
    EXPECT_TRUE(std::ranges::equal(viewOf(*mean).surplus(), std::array{2}));

    const Owned<cnnC> plain = randomTwoLayerNet(5, 4, 3), wider = randomTwoLayerNet(5, 6, 3);
    // In the last case the layers agree, 4 * (5 + 3) = 32 weights, and the surplus weight alone
    // makes the nets unequal.
    const std::pair<std::vector<const cnnC*>, const char*> refused[] = {
        {{}, "Error: cnnList is NULL or of zero length\n"},
        {{nullptr}, "Error: first cnnC in list is NULL\n"},
        {{a.get(), nullptr}, "Error: cnnList[1] is NULL\n"},
        {{a.get(), b.get(), wider.get()}, "Error: cnnList[0]->lsize[1] = 4, != cnnList[2] = 6\n"},
        {{a.get(), plain.get()}, "Error: cnnList[0]->wsz = 33, != cnnList[1] = 32\n"},
    };
    for (const auto& [nets, message] : refused) {
        const LogCapture log;
        EXPECT_FALSE(cnnAverage(nets));
        EXPECT_EQ(log.text(), message);
    }
}

TEST(Comparison, CorrelatesTheHiddenLayers) {
    const Owned<cnnC> a = randomTwoLayerNet(30, 4, 3), b = cnnKeepFirstHalfOutputs(*a);
    // The first four scales belong to the hidden units; unit 2 gets a scale of 0.
    std::ranges::copy(std::array{128, 256, 0, 128}, a->scales);
    std::ranges::copy(std::array{128, 256, 0, 128}, b->scales);
    int widerScales;
    float rows, firstInputs;
    const auto compare = [&](const cnnC& other) {
        return ::cnnCompare(a.get(), &other, &widerScales, &rows, &firstInputs);
    };
    EXPECT_EQ(compare(*b), CNN_SIMILAR_HIDDEN);
    EXPECT_EQ(std::tuple(widerScales, rows, firstInputs), std::tuple(0, 1, 1));
    // Counts the hidden units whose scale is larger in the second net: 129 against 128 in unit 0.
    b->scales[0] = 129;
    EXPECT_EQ(compare(*b), CNN_SIMILAR_HIDDEN);
    EXPECT_EQ(widerScales, 1);

    // Turns the first weight of each unit with a nonzero scale to the opposite sign, and leaves
    // the rest of the rows alone.
    for (const int unit : {0, 1, 3}) b->weights[30 * unit] = a->weights[30 * unit] > 0 ? -127 : 127;
    EXPECT_EQ(compare(*b), CNN_DIFFERENT_HIDDEN);
    // The row correlation stays at 1 because this call leaves the first input out of it; passing
    // false below counts that input and lowers the value.
    EXPECT_NEAR(rows, 1, 1e-6);
    EXPECT_LT(firstInputs, 0.9);
    EXPECT_LT(cnnCompare(*a, *b, false).rowCorrelation, 0.99);
    EXPECT_EQ(compare(*randomTwoLayerNet(30, 5, 3)), CNN_DIFFERENT_HIDDEN);
    EXPECT_EQ(compare(*randomTwoLayerNet(31, 4, 3)), CNN_INCOMPATIBLE);
    EXPECT_EQ(std::tuple(widerScales, rows, firstInputs), std::tuple(2, 0, 0));

    const float rising[] = {1, 2, 3}, bent[] = {1, 3, 2}, constant[] = {4, 4, 4};
    // The deviations are -1, 0, 1 and -1, 1, 0, so the result is 1 / sqrt(2 * 2) = 0.5. A constant
    // series would divide by zero and gives 0 instead.
    EXPECT_NEAR(::pearsonCorrelation(3, rising, bent), 0.5, 1e-12);
    EXPECT_EQ(::pearsonCorrelation(3, rising, constant), 0);
    EXPECT_EQ(::pearsonCorrelation(-1, rising, bent), 0);
}

}  // namespace
}  // namespace zyn
