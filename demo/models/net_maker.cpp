#include "demo/models/net_maker.h"

#include <numeric>

#include "acoustic/net/activations.h"
#include "acoustic/netedit/conversions.h"
#include "acoustic/train/trainers.h"
#include "demo/models/dice.h"
#include "demo/models/parallel.h"
#include "runtime/base/fixed_point.h"

namespace zyn::demo {
namespace {

// Each thread trains a copy of the net on a batch of its own, and the copies are then averaged.
constexpr size_t kBatchSize = 4000;

// The net learns much faster from features of one size around 0.
class Normaliser {
public:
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
        Owned<nnC> net = cloneRecord(trained);
        const size_t rowLength = net->layerSizes[kInputLayer];
        for (size_t unit = 0; unit < net->layerSizes[kHiddenLayer]; ++unit) {
            const std::span<float> row = net->weightSpan().subspan(unit * rowLength, rowLength);
            for (size_t i = 0; i < means_.size(); ++i) {
                row[i] = static_cast<float>(row[i] * gains_[i]);
                row.back() -= static_cast<float>(row[i] * means_[i] / kOneQ12);
            }
        }
        return net;
    }

private:
    std::vector<double> means_;
    std::vector<double> gains_;
};

Owned<nnC> randomNet(size_t featureCount, uint16_t hiddenUnits) {
    const uint16_t sizes[] = {static_cast<uint16_t>(featureCount + 1), hiddenUnits, kStateCount};
    return dnnToNnFloat(*dnnAdopt(dnnCreateRandom({sizes, kTwoLayerFlags<float>}, 1)));
}

Owned<nnC> afterBatch(const nnC& before, const Examples& examples, std::span<const size_t> batch,
                      const Normaliser& normaliser, float rate) {
    std::vector<int32_t> values(batch.size() * examples.featureCount());
    std::vector<int32_t*> rows;
    std::vector<int16_t> labels;
    for (const size_t example : batch) {
        rows.push_back(&values[rows.size() * examples.featureCount()]);
        normaliser.apply(examples.features(example), rows.back());
        labels.push_back(examples.state(example));
    }
    trainingSet set = {
        .sampleCount = static_cast<uint32_t>(batch.size()), .features = rows.data(), .labels = labels.data()};
    Owned<nnC> net = cloneRecord(before);
    nnTrainFloat(*net, set, {.rate = rate, .epochs = 1, .updateHidden = true});
    return net;
}

void setToMean(nnC& net, const std::vector<Owned<nnC>>& copies) {
    for (size_t i = 0; i < net.weightCount; ++i) {
        float sum = 0;
        for (const Owned<nnC>& copy : copies) sum += copy->weights[i];
        net.weights[i] = sum / static_cast<float>(copies.size());
    }
}

void runEpoch(nnC& net, const Examples& examples, std::span<const size_t> order, const Normaliser& normaliser,
              float rate) {
    while (!order.empty()) {
        const size_t batchCount = std::min(kThreadCount, (order.size() + kBatchSize - 1) / kBatchSize);
        setToMean(net, inParallel(batchCount, [&](size_t batch) {
                      const std::span<const size_t> rest = order.subspan(batch * kBatchSize);
                      return afterBatch(net, examples, rest.first(std::min(rest.size(), kBatchSize)), normaliser, rate);
                  }));
        order = order.subspan(std::min(order.size(), batchCount * kBatchSize));
    }
}

}  // namespace

Owned<nnC> trainNet(const Examples& examples, const NetRecipe& recipe) {
    const Normaliser normaliser(examples);
    const Owned<nnC> net = randomNet(examples.featureCount(), recipe.hiddenUnits);
    std::vector<size_t> order(examples.count());
    std::iota(order.begin(), order.end(), 0);
    Dice dice(1);
    for (size_t epoch = 0; epoch < recipe.epochs; ++epoch) {
        const float progress = static_cast<float>(epoch) / static_cast<float>(std::max<size_t>(recipe.epochs - 1, 1));
        dice.shuffle(order);
        runEpoch(*net, examples, order, normaliser, std::lerp(recipe.firstRate, recipe.lastRate, progress));
        if (recipe.onEpoch) recipe.onEpoch(epoch, *normaliser.foldedInto(*net));
    }
    return normaliser.foldedInto(*net);
}

}  // namespace zyn::demo
