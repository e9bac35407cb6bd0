// Trains the output layer of a multi-layer net, on a float copy.
#include "acoustic/net/forward.h"
#include "acoustic/net/kernels.h"
#include "acoustic/net/nn_float.h"
#include "acoustic/netedit/conversions.h"
#include "acoustic/train/schedule.h"

namespace zyn {
namespace {

bool isSigmoid(uint8_t activation) { return activation == ACT_SIGMOID || activation == ACT_LOG_SIGMOID; }

// Runs each sample forward through the hidden layers and steps only the output rows, so no error
// is passed further down.
class LastLayerTrainer final : public FloatTrainer {
public:
    LastLayerTrainer(dnnF& net, const TrainOptions& options)
        : FloatTrainer(options, viewOf(net).outputCount()),
          net_(viewOf(net)),
          outputWeights_(net.weightSpan().subspan(static_cast<size_t>(net_.weightsBelow(net_.lastLayer())))) {
        // No unit is ever written over a bias unit's 1.0.
        for (const uint16_t size : net_.sizes.first(net_.lastLayer())) activations_.emplace_back(size, 1.0f);
    }

private:
    // Layers are computed in rising order because each reads the activations of the one below.
    // With only two layers the loop does nothing and the output rows read the inputs directly.
    void learn(const Sample& sample) override {
        readFeatures(sample, std::span(activations_.front()).first(net_.featureCount()));
        for (size_t layer = 1; layer < net_.lastLayer(); ++layer) computeHiddenLayer(layer);

        const std::span<const float> below = activations_.back();
        for (size_t output = 0; output < sample.outputs.size(); ++output) {
            if (!sample.outputs[output]) continue;
            const std::span<float> row = outputWeights_.subspan(output * below.size(), below.size());
            // The sum is taken before the row steps, and errorOf() also adds this output to the
            // loss.
            addScaled(row, -rate_ * errorOf(sample, output, dnnSigmoid(sumOf(row, below))), below);
        }
    }

    void computeHiddenLayer(size_t index) {
        const LayerView<float> layer = net_.layer(index);
        const uint8_t activation = net_.activation(index);
        // Only as many units as the layer has rows are written, which leaves a bias unit after
        // them untouched.
        const std::span<float> units = std::span(activations_[index]).first(layer.rowCount);
        const float idle = isSigmoid(activation) ? kIdleSigmoid : 0;
        for (size_t unit = 0; unit < units.size(); ++unit) {
            units[unit] =
                dropsUnit() ? idle : floatActivation(activation, sumOf(layer.row(unit), activations_[index - 1]));
        }
        // Waits for the loop to end, since softmax normalises over the whole layer.
        if (activation == ACT_LOG_SOFTMAX) finishFloatSoftmax(units);
    }

    static double sumOf(std::span<const float> row, std::span<const float> inputs) {
        // Bounds the sum on both sides before it reaches an activation function.
        return std::clamp(dotPrecise(inputs.data(), row.data(), row.size()), -kMaxFloatSum, kMaxFloatSum);
    }

    NetView<float> net_;
    std::span<float> outputWeights_;
    HeapVector<HeapVector<float>> activations_;  // of every layer but the last
};

}  // namespace

uint16_t dnnRetrainLastLayer(dnn& evaluator, trainingSet& set, const TrainOptions& options) {
    const NetShape shape = evaluator.shape();
    // Both options are refused rather than ignored: the answer is 0 and the evaluator is
    // unchanged.
    if (options.updateHidden || options.weighClasses) return 0;
    // The trainer needs a layer below the output, and its error rule takes each output as a
    // separate sigmoid probability.
    if (shape.layerCount() < 2 || !isSigmoid(shape.activation(shape.lastLayer()))) return 0;

    const HeapPtr<dnn> copy = dnnConvert(evaluator, DNN_FLOAT);
    // The evaluator keeps its old weights while the callback runs, as only the copy is trained.
    const uint16_t epochs = LastLayerTrainer(*netAs<dnnF>(*copy), options).train(set);

    // The arrays are overwritten where they lie, since the evaluator may have borrowed them.
    visitNets(evaluator, *dnnConvert(*copy, evaluator.kind()), [](auto& net, const auto& trained) {
        // Converting back to the evaluator's own kind makes the arrays match. Weights of all
        // layers are copied, not just the last one's.
        std::ranges::copy(trained.weightSpan(), net.weights);
        // Compiled only for nets that have scales, which must change together with the weights
        // quantised under them.
        if constexpr (requires { net.scales; }) std::ranges::copy(trained.scaleSpan(), net.scales);
    });
    return epochs;
}

}  // namespace zyn
