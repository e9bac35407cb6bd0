/*
 * Checks the float and the fixed-point trainer at several levels. Single steps are compared with a
 * slope measured on a reference net, and with hand-computed class weights, label pairs and dropout
 * draws. Recorded results hold the arithmetic to exact bits, a callback diary pins down the order
 * of progress reports, and a small two-class problem shows that the trainers really learn.
 * Training changes a net in place, so most tests clone the starting net to compare with it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <set>

#include "acoustic/netedit/conversions.h"
#include "acoustic/train/trainers.h"
#include "runtime/base/random.h"
#include "support/files.h"
#include "support/nets.h"
#include "support/training_data.h"

namespace zyn {
namespace {

using namespace test;
using Features = std::vector<int16_t>;

// The cross-entropy of sigmoid outputs; `weights` are those of the counter-examples.
double lossOf(ReferenceNet net, const Features& features, size_t label, const std::vector<double>& weights) {
    // The loss needs probabilities, whatever output activation the net has. The net is taken by
    // value, so the caller's copy keeps its own.
    net.layers.back().activation = ACT_SIGMOID;
    const std::vector<double> outputs = net.outputs(features);
    double loss = -std::log(outputs[label]);
    for (size_t output = 0; output < outputs.size(); ++output) {
        // A counter-example weight of 0 takes that output out of the loss, which is how a mask is
        // modelled.
        loss -= output != label ? weights[output] * std::log(1 - outputs[output]) : 0;
    }
    return loss;
}

// Each weight from `firstLayer` on must have moved against the loss's slope, and those below not at all.
void expectGradientStep(ReferenceNet before, const ReferenceNet& after, size_t firstLayer, double rate, auto loss) {
    // Small enough for the slope to be nearly exact, and large enough for the difference of two
    // losses to survive rounding in double.
    constexpr double kNudge = 1e-5;
    for (size_t layer = 0; layer < before.layers.size(); ++layer) {
        for (size_t unit = 0; unit < before.layers[layer].rows.size(); ++unit) {
            for (size_t i = 0; i < before.layers[layer].rows[unit].size(); ++i) {
                double& weight = before.layers[layer].rows[unit][i];
                const double original = weight;
                weight = original + kNudge;
                const double above = loss(before);
                weight = original - kNudge;
                // The slope is (loss(w + k) - loss(w - k)) / (2k). The weight is at its lower
                // value here, so this line must run before it is restored. Below firstLayer the
                // expected step is 0 and no loss is computed.
                const double step = layer < firstLayer ? 0 : -rate * (above - loss(before)) / (2 * kNudge);
                // Each slope must be measured with the other weights at their starting values.
                weight = original;
                // A tolerance of 0.1% of the step, plus a fixed part for weights that are stored
                // as floats.
                ASSERT_NEAR(after.layers[layer].rows[unit][i] - original, step, 1e-3 * std::abs(step) + 1e-6) << layer;
            }
        }
    }
}

TEST(FloatTraining, StepsAgainstTheGradient) {
    const Features features = randomFeatures(10);
    // The weight of 0 for output 1 matches the 0 in the mask, which tells the trainer to leave
    // that counter-example out.
    const auto loss = [&](const ReferenceNet& net) { return lossOf(net, features, 2, {1, 0, 1, 1}); };
    const uint8_t mask[] = {1, 0, 1, 1};
    TrainingData data;
    data.add(features, 2);
    for (const bool updateHidden : {false, true}) {
        const Owned<nnC> net = randomTwoLayerNet<nnC>(11, 9, 4);
        const ReferenceNet before(viewOf(*net));
        EXPECT_EQ(
            ::nnTrainFloat(net.get(), 0.3f, 1, 1, &data.set(), nullptr, nullptr, mask, 0, updateHidden, 0x10000, 0), 1);
        // Layer 0 is the rows of the hidden units, so starting at 1 demands that they stay
        // unchanged.
        expectGradientStep(before, ReferenceNet(viewOf(*net)), updateHidden ? 0 : 1, 0.3, loss);
        // The caller's data must come back without class weights attached.
        EXPECT_EQ(data.set().classWeights, nullptr);
    }

    const HeapPtr<dnn> deep = dnnAdopt(randomNet<dnnF>(
        {{11, 0x83}, {7, LAYER_BIAS | ACT_RELU}, {5, ACT_CLAMP}, {6, LAYER_BIAS}, {4, ACT_LOG_SIGMOID}}));
    const ReferenceNet before(viewOf(*netAs<dnnF>(*deep)));
    EXPECT_EQ(::dnnRetrainLastLayer(deep.get(), 0.3f, 1, 1, &data.set(), nullptr, nullptr, mask, 0, 0, 1, 0), 1);
    // The net has four layers of weights; layer 3 is the last, and the three below must not move.
    expectGradientStep(before, ReferenceNet(viewOf(*netAs<dnnF>(*deep))), 3, 0.3, loss);
}

TEST(Training, WeighsCounterExamplesByTheirClass) {
    TrainingData data;
    for (const int label : {0, 1, 1, 1, -1, 3}) data.add({}, label);
    ::computeClassWeights(&data.set(), randomTwoLayerNet<nnC>(1, 2, 3).get());
    // Labels -1 and 3 are not counted. The values fit count / others * (outputs - 1): 1 / 3 * 2
    // for class 0 and 3 / 1 * 2 for class 1. Class 2 has no samples and gets 1.
    EXPECT_TRUE(std::ranges::equal(std::span(data.set().classWeights, 3), std::array{2.0f / 3, 6.0f, 1.0f}));
    computeClassWeights(data.set(), 1);
    EXPECT_EQ(data.set().classWeights[0], 1);

    // With weights of 0 every unit gives 0.5, so a small rate moves an output by rate * 0.25 * (targets - weighted
    // others).
    const Owned<nnC> net = randomTwoLayerNet<nnC>(1, 1, 3);
    std::ranges::fill(net->weightSpan(), 0.0f);
    const Owned<cnnC> fixed = nnFloatToCnn(*net);
    const TrainOptions options = {.rate = 1.0f / 32, .epochs = 1, .weighClasses = true};
    nnTrainFloat(*net, data.set(), options);
    cnnTrainFixed(*fixed, data.set(), options);
    // Samples labelled -1 and 3 still serve as counter-examples, so output 0 has 1 target and 5
    // others, output 1 has 3 and 3, and output 2 has 6 others.
    const double balances[] = {1 - 5 * 2.0 / 3, 3 - 3 * 6, -6};
    for (size_t output = 0; output < 3; ++output) {
        // Weight 0 belongs to the hidden unit, so the outputs start at 1. The factor is 1/32 *
        // 0.25 = 1/128; the tolerance covers the outputs drifting from 0.5 during the epoch, and
        // below also half a byte step.
        EXPECT_NEAR(net->weights[1 + output], balances[output] / 128, 0.003);
        EXPECT_NEAR(cnnToNnFloat(*fixed)->weights[1 + output], balances[output] / 128, 0.003 + 0.5 / 127);
    }
}

TEST(Training, PairsTrainOnlyTheLabelAndItsPartner) {
    // The partner is 5 above or below the label, if that is one of the 9 outputs. For 4 it would
    // be 9, so 4 trains alone; 12 is no output itself, but its partner 7 is.
    const std::pair<int, std::set<size_t>> cases[] = {{7, {2, 7}}, {1, {1, 6}}, {4, {4}}, {12, {7}}, {-9, {}}};
    for (const auto& [label, expected] : cases) {
        TrainingData data;
        data.add(randomFeatures(4), label);
        const Owned<nnC> before = randomTwoLayerNet<nnC>(5, 3, 9), net = cloneRecord(*before);
        nnTrainFloat(*net, data.set(), {.rate = 0.1f, .epochs = 1, .pairOffset = 5});
        std::set<size_t> changed;
        for (size_t i = 0; i < net->weightCount; ++i) {
            // The hidden layer has 3 * 5 = 15 weights, followed by rows of 3 for each output. A
            // changed hidden weight would wrap round to a huge index and fail the comparison.
            if (net->weights[i] != before->weights[i]) changed.insert((i - 15) / 3);
        }
        EXPECT_EQ(changed, expected) << label;
    }
}

// Collects what a trainer reports: each call adds its code, epoch, step and rate to the text. The
// trainer passes the diary back through the context pointer, so it must outlive the training.
struct Diary {
    std::string text;
    float firstLoss = 0;

    static int16_t write(trainProgress* progress, int code) {
        Diary& diary = *static_cast<Diary*>(progress->context);
        // Only the first report is kept, recognised by the still empty text, so a diary must be
        // cleared before it is used again.
        if (diary.text.empty()) diary.firstLoss = progress->loss;
        diary.text += testing::PrintToString(
            std::array<int, 4>{code, progress->epoch, static_cast<int>(progress->step), progress->rateQ7});
        // Nonzero asks the trainer to go on, so the request to stop comes from epoch 1 onwards.
        return progress->epoch < 1;
    }
};

TEST(Training, ReportsProgressAndStopsOnRequest) {
    TrainingData data;
    for (int i = 0; i < 2001; ++i) data.add({100}, i % 2);
    const Owned<nnC> net = randomTwoLayerNet<nnC>(2, 2, 2);
    // The first report comes at step 0, before any update, so its loss is that of sample 0 under
    // the starting weights.
    const double firstLoss = lossOf(ReferenceNet(viewOf(*net)), {100}, 0, {1, 1});
    Diary diary;
    const TrainOptions options = {
        .rate = 0.1f, .decay = 0.95f, .epochs = 3, .context = &diary, .callback = Diary::write};
    EXPECT_EQ(nnTrainFloat(*net, data.set(), options), 1);
    EXPECT_NEAR(diary.firstLoss, firstLoss, 1e-5);
    // The float trainer reports each 2000 steps, then code 1 and code 3 at the end of an epoch.
    // Epoch 1's earlier calls also return 0, yet training goes on until the report with code 3.
    EXPECT_EQ(diary.text,
              "{ 0, 0, 0, 0 }{ 0, 0, 2000, 0 }{ 1, 0, 2001, 0 }{ 3, 0, 2001, 0 }"
              "{ 0, 1, 0, 0 }{ 0, 1, 2000, 0 }{ 1, 1, 2001, 0 }{ 3, 1, 2001, 0 }");

    diary = {};
    data.set().sampleCount = 1001;
    // The same callback does not end this trainer: it runs the 3 epochs asked for and sends no
    // code 3.
    EXPECT_EQ(cnnTrainFixed(*nnFloatToCnn(*net), data.set(), options), 3);
    // The rate is held in units of 1/128 and cut after each decay: 0.1 * 128 = 12.8 gives 12, 12 *
    // 0.95 = 11.4 gives 11, and 10.45 gives 10.
    EXPECT_EQ(diary.text,
              "{ 0, 0, 0, 12 }{ 0, 0, 1000, 12 }{ 1, 0, 1001, 12 }{ 0, 1, 0, 11 }{ 0, 1, 1000, 11 }{ 1, 1, 1001, 11 }"
              "{ 0, 2, 0, 10 }{ 0, 2, 1000, 10 }{ 1, 2, 1001, 10 }");
}

TEST(FloatTraining, DecaysItsRateAndDropsUnitsByTheSeededDraws) {
    TrainingData data;
    data.add(randomFeatures(4), 0);
    const Owned<nnC> start = randomTwoLayerNet<nnC>(5, 40, 1), together = cloneRecord(*start),
                     apart = cloneRecord(*start);
    // Two epochs with decay must leave the very bits of two separate runs at 0.5 and 0.25, so no
    // other state may pass from one epoch to the next.
    nnTrainFloat(*together, data.set(), {.rate = 0.5f, .decay = 0.5f, .epochs = 2});
    for (const float rate : {0.5f, 0.25f}) nnTrainFloat(*apart, data.set(), {.rate = rate, .epochs = 1});
    EXPECT_EQ(storedBytes(*together), storedBytes(*apart));

    // An output weight moves in proportion to its unit's value, which is 0.5 for a dropped one.
    const Owned<nnC> net = cloneRecord(*start);
    nnTrainFloat(*net, data.set(), {.rate = 1, .epochs = 1, .dropoutRate = 0.25f});
    const HeapPtr<ranState> draws = ran_start(42);
    ReferenceNet hiddenLayer(viewOf(*start));
    // Without its last layer the reference net gives the values of the hidden units.
    hiddenLayer.layers.pop_back();
    std::vector<double> hidden = hiddenLayer.outputs(randomFeatures(4));
    // The draws are taken in unit order, one for each. The left side runs from 1 to 1024, and 256
    // is the rate 0.25 * 1024; taking one draw more or less would shift the choice for the later
    // units.
    for (double& value : hidden) value = 1024 - ran_arr_next(*draws) % 1024 < 256 ? 0.5 : value;
    const auto stepOf = [&](size_t unit) {
        // The output weights follow the 40 * 5 = 200 hidden ones. Divided by its unit's value,
        // each step must come out the same.
        return (net->weights[200 + unit] - start->weights[200 + unit]) / hidden[unit];
    };
    for (size_t unit = 1; unit < 40; ++unit) EXPECT_NEAR(stepOf(unit), stepOf(0), 1e-5);
}

TEST(FloatTraining, LeavesTheInputWeightsOfADroppedUnitAsTheyWere) {
    constexpr size_t kInputs = 5, kHidden = 40;
    TrainingData data;
    data.add(randomFeatures(kInputs - 1), 0);
    const Owned<nnC> start = randomTwoLayerNet<nnC>(kInputs, kHidden, 2), net = cloneRecord(*start);
    nnTrainFloat(*net, data.set(), {.rate = 1, .epochs = 1, .updateHidden = true, .dropoutRate = 0.25f});

    const HeapPtr<ranState> draws = ran_start(42);
    size_t dropped = 0;
    for (size_t unit = 0; unit < kHidden; ++unit) {
        const bool drops = 1024 - ran_arr_next(*draws) % 1024 < 256;
        dropped += drops;
        const auto row = [&](const nnC& trained) { return trained.weightSpan().subspan(unit * kInputs, kInputs); };
        // Works in both directions: a dropped unit keeps its row exactly, and a kept one must have
        // changed.
        EXPECT_EQ(std::ranges::equal(row(*net), row(*start)), drops) << unit;
    }
    // Without a dropped unit the loop above would prove nothing about dropping.
    EXPECT_GT(dropped, 0u);
}

// FNV-1a, to record a trained net in one number.
uint64_t fingerprintOf(const Bytes& bytes) {
    uint64_t hash = 0xcbf29ce484222325;
    for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3;
    return hash;
}

// The fingerprint was recorded before the trainer was made faster, and is the same in every build.
TEST(FloatTraining, GivesTheSameBitsInEveryBuild) {
    constexpr uint16_t kInputs = 40, kHidden = 67, kOutputs = 41;
    TrainingData data;
    // Since 7 and 41 have no common factor, the labels run through each of the 41 outputs.
    for (int row = 0; row < 300; ++row) data.add(randomFeatures(kInputs - 1, row), row * 7 % kOutputs);
    const Owned<nnC> net = randomTwoLayerNet<nnC>(kInputs, kHidden, kOutputs);
    EXPECT_EQ(nnTrainFloat(*net, data.set(),
                           {.rate = 0.05f,
                            .decay = 0.9f,
                            .epochs = 3,
                            .updateHidden = true,
                            .weighClasses = true,
                            .dropoutRate = 0.1f}),
              3);
    const Owned<nnC> frozen = randomTwoLayerNet<nnC>(kInputs, kHidden, kOutputs);
    nnTrainFloat(*frozen, data.set(), {.rate = 0.05f, .epochs = 2, .pairOffset = 20});
    // Even a different order of float additions can change the last bits and with them the number.
    EXPECT_EQ(fingerprintOf(storedBytes(*net)), 641515760684044807u);
    EXPECT_EQ(fingerprintOf(storedBytes(*frozen)), 13872089286338638153u);
}

// Whether two features have the same sign: a small random hidden layer cannot tell without being trained.
class Quadrants : public testing::Test {
protected:
    Quadrants() {
        const Features values = randomFeatures(2 * kSamples, 5);
        for (size_t i = 0; i < kSamples; ++i) {
            rows_.push_back({wrap16(3 * values[2 * i]), wrap16(3 * values[2 * i + 1])});
            // The two labels lie in opposite quadrants, so no single straight line separates them
            // and the hidden layer has to do the work.
            data.add(rows_.back(), (values[2 * i] > 0) == (values[2 * i + 1] > 0));
        }
    }

    double accuracyOf(const cnnC& net) {
        int correct = 0;
        for (size_t i = 0; i < kSamples; ++i) {
            const auto scores = scoresOf(net, rows_[i]);
            // A tie counts as label 0.
            correct += (scores[1] > scores[0]) == data.set().labels[i];
        }
        return 100.0 * correct / kSamples;
    }

    TrainingData data;

private:
    static constexpr size_t kSamples = 1000;
    std::vector<Features> rows_;
};

TEST_F(Quadrants, AreLearntInFloatAndInFixedPoint) {
    const Owned<nnC> net = randomTwoLayerNet<nnC>(3, 12, 2);
    // The fixed-point nets start from the same quantised weights, so differences in accuracy come
    // from the training options.
    const Owned<cnnC> fixed = nnFloatToCnn(*net), frozen = cloneRecord(*fixed), dropping = cloneRecord(*fixed);
    TrainOptions options = {.rate = 0.125f, .epochs = 15, .updateHidden = true};
    nnTrainFloat(*net, data.set(), options);
    cnnTrainFixed(*fixed, data.set(), options);
    // At a rate of 1 practically each unit is dropped, which leaves the output layer next to
    // nothing to learn from.
    options.dropoutRate = 1;
    cnnTrainFixed(*dropping, data.set(), options);
    cnnTrainFixed(*frozen, data.set(), {.rate = 0.125f, .epochs = 15});

    const double floatAccuracy = accuracyOf(*nnFloatToCnn(*net));
    EXPECT_GT(floatAccuracy, 90);
    EXPECT_NEAR(accuracyOf(*fixed), floatAccuracy, 5);
    // The output layer alone cannot solve the task on a random hidden layer, so passing 90 above
    // needs updateHidden to work.
    EXPECT_LT(accuracyOf(*frozen), 75);
    EXPECT_LT(accuracyOf(*dropping), 75);
}

// Dropping units costs a little accuracy on what was learnt, but it must not keep the net from learning.
TEST_F(Quadrants, AreLearntWithUnitsDroppedToo) {
    const Owned<nnC> start = randomTwoLayerNet<nnC>(3, 12, 2);
    TrainOptions options = {.rate = 0.125f, .epochs = 15, .updateHidden = true};
    // Reads the options by reference, so the dropout rate set between the two calls takes effect,
    // while both calls start from the same weights.
    const auto accuracies = [&] {
        const Owned<nnC> net = cloneRecord(*start);
        const Owned<cnnC> fixed = nnFloatToCnn(*start);
        nnTrainFloat(*net, data.set(), options);
        cnnTrainFixed(*fixed, data.set(), options);
        return std::pair(accuracyOf(*nnFloatToCnn(*net)), accuracyOf(*fixed));
    };
    const auto [floatAlone, fixedAlone] = accuracies();
    options.dropoutRate = 0.25f;
    const auto [floatDropping, fixedDropping] = accuracies();
    EXPECT_GT(floatDropping, floatAlone - 5);
    EXPECT_GT(fixedDropping, fixedAlone - 5);
}

TEST_F(Quadrants, AreRelearntByTheLastLayerOfABorrowedNet) {
    const Owned<nnC> trained = randomTwoLayerNet<nnC>(3, 12, 2);
    nnTrainFloat(*trained, data.set(), {.rate = 0.125f, .epochs = 15, .updateHidden = true});
    // Clears the 2 * 12 output weights and keeps the trained hidden layer, so the last layer has
    // to be learnt anew.
    std::ranges::fill(trained->weightSpan().last(24), 0.0f);
    const Owned<cnnC> net = nnFloatToCnn(*trained);
    // The view borrows the net, so retraining through it writes into the net that is scored at the
    // end.
    const HeapPtr<dnn> view = dnnCreateFromCnn(*net);

    const Bytes untouched = storedBytes(*net);
    // Updating hidden layers and weighing classes are not available here. A refused call returns 0
    // epochs and must leave the weights as they were, which the comparison of bytes below checks.
    EXPECT_EQ(dnnRetrainLastLayer(*view, data.set(), {.rate = 0.1f, .epochs = 5, .updateHidden = true}), 0);
    EXPECT_EQ(dnnRetrainLastLayer(*view, data.set(), {.rate = 0.1f, .epochs = 5, .weighClasses = true}), 0);
    EXPECT_EQ(dnnRetrainLastLayer(*dnnAdopt(randomNet<dnnC>({{3, 0x83}, {2, ACT_RELU}})), data.set(), {.epochs = 5}),
              0);
    EXPECT_EQ(storedBytes(*net), untouched);

    EXPECT_EQ(dnnRetrainLastLayer(*view, data.set(), {.rate = 0.1f, .epochs = 5}), 5);
    EXPECT_GT(accuracyOf(*net), 90);
}

// The expected net comes from a separate model of the arithmetic in unbounded integers.
TEST(FixedTraining, GivesTheSameBitsInEveryBuild) {
    TrainingData data;
    data.add({3000, -1500}, 0);
    data.add({-2500, 800}, 1);
    data.add({400, 3900}, 1);
    data.add({-3300, -2000}, 2);
    // Two features and the bias make 3 inputs, so there are 3 hidden and 3 output rows of 3
    // weights: 6 scales and 18 weights.
    const Owned<cnnC> net = patternedNet<cnnC>({{3, LAYER_BIAS | ACT_CLAMP}, {3, ACT_SIGMOID}, {3, ACT_LOG_SIGMOID}});
    ::cnnTrainFixed(net.get(), /*rate=*/0.75f, /*decay=*/0.875f, /*epochs=*/3, &data.set(), nullptr, nullptr, nullptr,
                    0,
                    /*updateHidden=*/1, /*noClassWeights=*/0, 0);
    // The scales are multiples of 512, here 1.0 and 2.0, chosen anew when the trained weights are
    // written back.
    EXPECT_EQ(std::vector<int>(net->scaleSpan().begin(), net->scaleSpan().end()),
              (std::vector{512, 512, 1024, 512, 512, 1024}));
    EXPECT_EQ(std::vector<int>(net->weightSpan().begin(), net->weightSpan().end()),
              (std::vector{-79, -35, -44, 10, -24, 33, -33, -68, -32, -17, -69, -31, -1, -95, -124, 18, -66, 60}));
}

TEST(FixedTraining, WritesUntrainedWeightsBackWithinOneStep) {
    const Owned<nnC> source = randomTwoLayerNet<nnC>(6, 4, 2);
    // Weights 0, 6 and 12 each start the row of another hidden unit, so three rows need a larger
    // scale than the rest.
    source->weights[0] = 1.9f;
    source->weights[6] = -1.9f;
    source->weights[12] = 100;
    const Owned<cnnC> net = nnFloatToCnn(*source);
    const Owned<nnC> before = cnnToNnFloat(*net);
    // With no epochs to run, the weights still pass through the trainer's own format and back.
    EXPECT_EQ(cnnTrainFixed(*net, TrainingData().set(), {}), 0);
    // The new scale is the largest weight rounded up to a whole number, times 512, and at least
    // 512: 1.9 gives 2 * 512 = 1024, and 100 gives 51200.
    EXPECT_TRUE(std::ranges::equal(net->scaleSpan(), std::array{1024, 1024, 51200, 512, 512, 512}));
    const Owned<nnC> after = cnnToNnFloat(*net);
    for (size_t i = 0; i < net->weightCount; ++i) {
        // Allows one byte step at the row's new scale. From weight 24 on the rows belong to the
        // outputs, whose scale of 512 equals that of hidden unit 3, so the index may stop there.
        EXPECT_NEAR(after->weights[i], before->weights[i], net->scales[std::min<size_t>(i / 6, 3)] / 65024.0);
    }
}

}  // namespace
}  // namespace zyn
