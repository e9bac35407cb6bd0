// Trains an 8-bit two-layer net in 32-bit fixed point. Weights and errors are Q24, activations Q12, and sums wrap.
#include "acoustic/net/cnn.h"
#include "acoustic/train/schedule.h"

namespace zyn {
namespace {

constexpr int32_t kOneQ7 = 128;

// A stored weight is Q7 of its row's bound, so its product with the scale lacks this factor to be Q24.
constexpr int32_t kScaledWeightToQ24 = kOneQ24 / kOneQ7 / kScaleOfOne;

// A layer's weights, widened so that small steps add up.
class WideLayer {
public:
    // Rows lie end to end in one vector that grows only here, so spans from row() stay valid. A
    // stored 64 under a scale of kScaleOfOne becomes 2^23, which is 0.5 in Q24.
    explicit WideLayer(const LayerView<int8_t>& layer) : rowLength_(layer.rowLength) {
        for (size_t unit = 0; unit < layer.rowCount; ++unit) {
            for (const int8_t weight : layer.row(unit))
                weights_.push_back(layer.scale(unit) * weight * kScaledWeightToQ24);
        }
    }

    std::span<int32_t> row(size_t unit) { return std::span(weights_).subspan(unit * rowLength_, rowLength_); }

    // Each weight drops to Q12 before the product, which is then Q24, and the final shift makes
    // the sum Q12. Weight 0.5 and input 1.0 give 2048 * 4096 >> 12 = 2048. The row must be at
    // least as long as the inputs.
    int32_t sumQ12(size_t unit, std::span<const int32_t> inputs) {
        int32_t sum = 0;
        const int32_t* weight = row(unit).data();
        for (const int32_t input : inputs) sum = wrapAdd(sum, wrapMul(*weight++ >> 12, input));
        return sum >> 12;
    }

    void descend(size_t unit, int32_t rateQ7, int32_t error, std::span<const int32_t> inputs) {
        // Q7 times an error cut to Q17 is Q24 again, negated to move against the error. Rate 0.5
        // is 64 and error 1.0 becomes -131072, so the step is -2^23, or -0.5. It is held in 64
        // bits because the product with a Q12 input may not fit in 32.
        const int64_t step = wrapMul(rateQ7, wrapSub(0, error) >> 7);
        int32_t* weight = row(unit).data();
        for (size_t i = 0; i < inputs.size(); ++i) weight[i] = wrapAdd(weight[i], wrap32(step * inputs[i] / kOneQ12));
    }

    // Quantises the rows again, each bounded by a whole number.
    void store(std::span<uint16_t> scales, int8_t* stored) {
        for (size_t unit = 0; unit < scales.size(); ++unit) {
            // Starting at 1 gives an all-zero row the bound 1, so the division below never meets
            // zero. 64 bits hold the magnitude of the lowest int32.
            int64_t largest = 1;
            for (const int64_t weight : row(unit)) largest = std::max(largest, std::abs(weight));
            // Rounds up to a whole number: a largest weight of 1.5 gives bound 2. A magnitude
            // above 127 would round to 128, hence the cap.
            const int32_t bound = std::min(wrap32((largest + kOneQ24 - 1) / kOneQ24), int32_t{INT8_MAX});
            scales[unit] = static_cast<uint16_t>(kScaleOfOne * bound);
            for (const int32_t weight : row(unit)) {
                // Dividing by kOneQ12 first keeps the product with 128 inside 32 bits. With bound
                // 2, weight 1.5 is 6144 * 128 / 2 = 393216, which is stored as 96, and 96 / 128 *
                // 2 is 1.5 again. A positive weight equal to its bound comes to 128, one more than
                // int8 holds, so the saturation is needed.
                const int32_t stepsQ12 = weight / kOneQ12 * kOneQ7 / bound;
                // Halves round away from zero.
                *stored++ = saturate8((stepsQ12 + kOneQ12 / 2 - (weight <= 0)) >> 12);
            }
        }
    }

private:
    size_t rowLength_;
    HeapVector<int32_t> weights_;
};

// Q24 times Q24 in 32 bits. When the sign shows that the product overflowed, the larger factor gives up low bits.
int32_t guardedProduct(int32_t error, int32_t weight) {
    // Widened first, since the magnitude of the lowest int32 does not fit in 32 bits.
    const bool errorIsLarger = std::abs(int64_t{weight}) < std::abs(int64_t{error});
    const int32_t larger = errorIsLarger ? error : weight, smaller = errorIsLarger ? weight : error;
    const bool isNegative = (error < 0) != (weight < 0);
    int32_t product = 0;
    for (const int droppedBits : {0, 5, 9}) {
        product = wrapMul(smaller >> 12, larger >> (12 + droppedBits)) << droppedBits;
        if (product == 0 || (product < 0) == isNegative) break;
    }
    return product;
}

// Steps widened copies of both layers, one sample at a time as the base class hands them over. The
// net itself stays as it was until store() is called.
class FixedTrainer final : public Trainer {
public:
    // Inputs all start at 1.0 and learn() overwrites only the features, which leaves the bias at
    // 1.0. The rate is floored to Q7: 0.01 becomes 1, and a rate below 1/128 becomes 0, which
    // moves no weight.
    FixedTrainer(const cnnC& net, const TrainOptions& options)
        : Trainer(options, net.layerSizes[kOutputLayer], Arithmetic::kFixed),
          sigmoid_(net.sigmoidSpan().first<kActivationTableLength>()),
          featureCount_(viewOf(net).featureCount()),
          hiddenLayer_(viewOf(net).layer(kHiddenLayer)),
          outputLayer_(viewOf(net).layer(kOutputLayer)),
          inputs_(net.layerSizes[kInputLayer], kOneQ12),
          hidden_(net.layerSizes[kHiddenLayer]),
          awakeUnits_(hidden_.size()),
          hiddenErrors_(hidden_.size()),
          rateQ7_(floorToInt(double{options.rate} * kOneQ7)) {
        progress_.rateQ7 = rateQ7_;
    }

    // Scales and weights both lie with the hidden rows first and the output rows right after them.
    void store(cnnC& net) {
        hiddenLayer_.store(net.scaleSpan().first(hidden_.size()), net.weights);
        outputLayer_.store(net.scaleSpan().subspan(hidden_.size(), net.layerSizes[kOutputLayer]),
                           net.weights + hidden_.size() * inputs_.size());
    }

private:
    void decayRate() override {
        // Rate 0.5 is 64 and decay 0.9 is 115, so the next rate is 64 * 115 >> 7 = 57, about 0.45.
        // A decay of 1 is 128 and keeps the rate.
        progress_.rateQ7 = rateQ7_ = wrapMul(floorToInt(double{options_.decay} * kOneQ7), rateQ7_) >> 7;
    }

    void learn(const Sample& sample) override {
        std::copy_n(sample.features, featureCount_, inputs_.begin());
        for (size_t unit = 0; unit < hidden_.size(); ++unit) {
            awakeUnits_[unit] = !dropsUnit();
            // A dropped unit gives 0.5, the sigmoid of a zero sum, so it still feeds the output
            // sums.
            hidden_[unit] =
                awakeUnits_[unit] ? tableSigmoid(hiddenLayer_.sumQ12(unit, inputs_), sigmoid_) : kOneQ12 / 2;
        }
        // The errors add up over the outputs of one sample, so they must start again from zero.
        std::ranges::fill(hiddenErrors_, 0);
        for (size_t output = 0; output < sample.outputs.size(); ++output) {
            if (sample.outputs[output]) updateOutput(output, errorOf(sample, output));
        }
        if (options_.updateHidden) updateHiddenLayer();
    }

    int32_t errorOf(const Sample& sample, size_t output) {
        const int32_t probability = tableSigmoidQ24(outputLayer_.sumQ12(output, hidden_), sigmoid_);
        // The target's error is probability minus 1.0, in Q24 like the others.
        if (sample.isTarget(output)) return wrapSub(probability, kOneQ24);
        if (sample.classWeights.empty()) return probability;
        // Q12 times Q12 gives Q24: class weight 0.5 and probability 0.5 are 2048 * 2048, or 0.25.
        return wrapMul(truncateToInt(double{sample.classWeights[output]} * kOneQ12), probability / kOneQ12);
    }

    void updateOutput(size_t output, int32_t error) {
        // Must come before descend(), which changes the row that these errors are taken from.
        if (options_.updateHidden) {
            const std::span<const int32_t> row = outputLayer_.row(output);
            for (size_t unit = 0; unit < row.size(); ++unit) {
                hiddenErrors_[unit] = wrapAdd(hiddenErrors_[unit], guardedProduct(error, row[unit]));
            }
        }
        outputLayer_.descend(output, rateQ7_, error, hidden_);
    }

    // A unit that sat the step out had no part in the error, so its weights stay.
    void updateHiddenLayer() {
        for (size_t unit = 0; unit < hidden_.size(); ++unit) {
            if (!awakeUnits_[unit]) continue;
            // The sigmoid's slope is h * (1 - h): for 0.5 it is 2048 * 2048 >> 12 = 1024, or 0.25.
            // Its Q12 times the error cut to Q12 gives the Q24 that descend() takes.
            const int32_t slope = wrapMul(hidden_[unit], kOneQ12 - hidden_[unit]) >> 12;
            hiddenLayer_.descend(unit, rateQ7_, wrapMul(hiddenErrors_[unit] >> 12, slope), inputs_);
        }
    }

    ActivationTable sigmoid_;
    size_t featureCount_;
    WideLayer hiddenLayer_;
    WideLayer outputLayer_;
    HeapVector<int32_t> inputs_;  // the bias input last
    HeapVector<int32_t> hidden_;
    HeapVector<uint8_t> awakeUnits_;
    HeapVector<int32_t> hiddenErrors_;
    int32_t rateQ7_;
};

}  // namespace

// An unsound net is left alone and answers 0. Otherwise the rows are quantised again and written
// back after training, even when no epoch was asked for.
uint16_t cnnTrainFixed(cnnC& net, trainingSet& set, const TrainOptions& options) {
    if (!isSound(net)) return 0;
    FixedTrainer trainer(net, options);
    const uint16_t epochs = trainer.train(set);
    trainer.store(net);
    return epochs;
}

}  // namespace zyn
