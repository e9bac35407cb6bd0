/*
 * Trains a net with one hidden layer on normalised features and hands it back in a form that takes
 * raw ones. An epoch shuffles the examples and goes through them in rounds: up to kThreadCount
 * copies of the net each learn from a batch of their own, and their mean becomes the net for the
 * next round. Every few epochs the current net relabels the frames, and later epochs learn from
 * those labels. The normalisation stays outside the net during training and is folded into a copy
 * whenever a net leaves the trainer.
 */
#include "demo/models/net_maker.h"

#include <numeric>

#include "acoustic/net/activations.h"
#include "acoustic/netedit/conversions.h"
#include "acoustic/train/trainers.h"
#include "demo/models/dice.h"
#include "demo/models/parallel.h"
#include "demo/models/realignment.h"
#include "runtime/base/fixed_point.h"

namespace zyn::demo {
namespace {

// Each thread trains a copy of the net on a batch of its own, and the copies are then averaged.
constexpr size_t kBatchSize = 4000;
// Realignment comes before epochs 1, 4, 7 and so on, counted from 0, so the net has learnt from
// the given states for one epoch before it first moves them.
constexpr size_t kEpochsPerAlignment = 3;

// The net learns much faster from features of one size around 0.
class Normaliser {
public:
    // Collects sums and sums of squares in one pass, then takes the variance as the mean square
    // less the squared mean. A deviation of 256 gives a gain of 4096 / 256 = 16, so a feature one
    // deviation above its mean becomes 1.0 in Q12. The floor of 1.0 keeps a constant feature from
    // dividing by zero.
    explicit Normaliser(const Examples& examples) : means_(examples.featureCount()), gains_(means_.size()) {
        std::vector<double> squares(means_.size());
        for (size_t example = 0; example < examples.count(); ++example) {
            const std::span<const int16_t> features = examples.features(example);
            for (size_t i = 0; i < features.size(); ++i) {
                means_[i] += features[i];
                squares[i] += features[i] * features[i];
            }
        }
        for (size_t i = 0; i < means_.size(); ++i) {
            means_[i] /= examples.count();
            const double variance = squares[i] / examples.count() - means_[i] * means_[i];
            gains_[i] = kOneQ12 / std::sqrt(std::max(variance, 1.0));
        }
    }

    void apply(std::span<const int16_t> features, int32_t* normalised) const {
        for (size_t i = 0; i < features.size(); ++i) normalised[i] = roundToInt((features[i] - means_[i]) * gains_[i]);
    }

    // A model file has no place for a normalisation, so it goes into the hidden units' weights.
    Owned<nnC> foldedInto(const nnC& trained) const {
        // Works on a clone, because the net in training goes on receiving normalised input.
        Owned<nnC> net = cloneRecord(trained);
        const size_t rowLength = net->layerSizes[kInputLayer];
        for (size_t unit = 0; unit < net->layerSizes[kHiddenLayer]; ++unit) {
            const std::span<float> row = net->weightSpan().subspan(unit * rowLength, rowLength);
            for (size_t i = 0; i < means_.size(); ++i) {
                row[i] = static_cast<float>(row[i] * gains_[i]);
                // Uses the weight already scaled on the line above, so the order matters. With
                // weight 0.5, gain 2 and mean 2048, the weight becomes 1.0 and the bias, which
                // ends the row, drops by 1.0 * 2048 / 4096 = 0.5.
                row.back() -= static_cast<float>(row[i] * means_[i] / kOneQ12);
            }
        }
        return net;
    }

private:
    // Declared before gains_, whose initialiser reads the size of this one.
    std::vector<double> means_;
    std::vector<double> gains_;
};

Owned<nnC> randomNet(size_t featureCount, uint16_t hiddenUnits) {
    // The extra input is for the bias, the last weight of each hidden row.
    const uint16_t sizes[] = {static_cast<uint16_t>(featureCount + 1), hiddenUnits, kStateCount};
    return dnnToNnFloat(*dnnAdopt(dnnCreateRandom({sizes, kTwoLayerFlags<float>}, 1)));
}

void setToMean(nnC& net, const std::vector<Owned<nnC>>& copies) {
    for (size_t i = 0; i < net.weightCount; ++i) {
        // The copies come in batch order, whichever thread finished first, so the rounding of this
        // sum does not depend on timing.
        float sum = 0;
        for (const Owned<nnC>& copy : copies) sum += copy->weights[i];
        net.weights[i] = sum / static_cast<float>(copies.size());
    }
}

class Training {
public:
    // Keeps a reference to the examples, which must outlive this object, but its own copy of their
    // states, which realign() replaces.
    Training(const Examples& examples, uint16_t hiddenUnits)
        : examples_(examples),
          normaliser_(examples),
          net_(randomNet(examples.featureCount(), hiddenUnits)),
          states_(examples.states()),
          order_(examples.count()) {
        std::iota(order_.begin(), order_.end(), 0);
    }

    void runEpoch(float rate) {
        dice_.shuffle(order_);
        for (size_t first = 0; first < order_.size(); first += kThreadCount * kBatchSize) {
            // Rounds up so that a short last batch is trained too. With 18000 examples the first
            // round has four batches of 4000 and the second has one of 2000.
            const size_t batchCount = std::min(kThreadCount, (order_.size() - first + kBatchSize - 1) / kBatchSize);
            // inParallel returns only when its jobs are done, so net_ does not change while they
            // clone it.
            setToMean(*net_, inParallel(batchCount,
                                        [&](size_t batch) { return afterBatch(first + batch * kBatchSize, rate); }));
        }
    }

    // Always from the synthesiser's times, so that the boundaries cannot wander off.
    void realign() { states_ = realignedStates(examples_, *nnFloatToCnn(*net())); }

    Owned<nnC> net() const { return normaliser_.foldedInto(*net_); }

private:
    Owned<nnC> afterBatch(size_t first, float rate) const {
        const size_t count = std::min(kBatchSize, order_.size() - first), width = examples_.featureCount();
        // Sized in full beforehand, since rows holds pointers into it that a reallocation would
        // break.
        std::vector<int32_t> values(count * width);
        std::vector<int32_t*> rows;
        std::vector<int16_t> labels;
        for (const size_t example : std::span(order_).subspan(first, count)) {
            rows.push_back(&values[rows.size() * width]);
            normaliser_.apply(examples_.features(example), rows.back());
            // Labels are looked up by the example's own number, not its place in the shuffled
            // order.
            labels.push_back(states_[example]);
        }
        trainingSet set = {
            .sampleCount = static_cast<uint32_t>(count), .features = rows.data(), .labels = labels.data()};
        Owned<nnC> copy = cloneRecord(*net_);
        nnTrainFloat(*copy, set, {.rate = rate, .epochs = 1, .updateHidden = true});
        return copy;
    }

    const Examples& examples_;
    const Normaliser normaliser_;
    Owned<nnC> net_;
    std::vector<int16_t> states_;
    std::vector<size_t> order_;
    Dice dice_{1};
};

}  // namespace

Owned<nnC> trainNet(const Examples& examples, const NetRecipe& recipe) {
    Training training(examples, recipe.hiddenUnits);
    for (size_t epoch = 0; epoch < recipe.epochs; ++epoch) {
        if (epoch % kEpochsPerAlignment == 1) training.realign();
        // Runs from 0 in the first epoch to 1 in the last. With 12 epochs, epoch 5 has 5 / 11,
        // which takes a rate falling from 0.12 to 0.006 to about 0.068. The lower bound of 1
        // avoids 0 / 0 for a single epoch, which then uses firstRate.
        const float progress = static_cast<float>(epoch) / static_cast<float>(std::max<size_t>(recipe.epochs - 1, 1));
        training.runEpoch(std::lerp(recipe.firstRate, recipe.lastRate, progress));
        // The callback's net is a temporary that is gone once the call returns.
        if (recipe.onEpoch) recipe.onEpoch(epoch, *training.net());
    }
    return training.net();
}

// The output layer has no bias input, so one more hidden unit, which is always on, serves as one.
Owned<nnC> withOutputBiases(const nnC& net, std::span<const float> biases) {
    constexpr float kAlwaysOn = 12;
    const NetView<float> view = viewOf(net);
    const LayerView<float> hidden = view.layer(kHiddenLayer), outputs = view.layer(kOutputLayer);

    // Builds the weights in the order of the layers: the old hidden rows, the new one, then the
    // output rows, each longer by one. The new hidden row is zero except for its bias weight, so
    // its sum is the same for all features. There must be a bias for each output.
    std::vector<float> weights(hidden.weights.begin(), hidden.weights.end());
    weights.resize(weights.size() + hidden.rowLength);
    weights.back() = kAlwaysOn;
    for (size_t output = 0; output < outputs.rowCount; ++output) {
        weights.insert(weights.end(), outputs.row(output).begin(), outputs.row(output).end());
        weights.push_back(biases[output]);
    }
    Owned<nnC> biased = cloneRecord(net);
    // The layer size has to grow together with the weights, since it determines where the output
    // rows begin.
    ++biased->layerSizes[kHiddenLayer];
    assignArray(biased->weights, biased->weightCount, weights);
    return biased;
}

}  // namespace zyn::demo
