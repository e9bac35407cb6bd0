// Trains a float two-layer net.

#include "acoustic/net/kernels.h"
#include "acoustic/net/nn_float.h"
#include "acoustic/train/schedule.h"

namespace zyn {
namespace {

// Steps the net's weights in place, through spans over them, so there is nothing to store at the
// end. The evaluator holds the inputs and activations of the current sample.
class TwoLayerTrainer final : public FloatTrainer {
public:
    TwoLayerTrainer(nnC& net, nnCEval& evaluator, const TrainOptions& options)
        : FloatTrainer(options, evaluator.outputs.size()),
          evaluator_(evaluator),
          hiddenWeights_(net.weightSpan()),
          outputWeights_(hiddenWeights_.subspan(evaluator.hidden.size() * evaluator.inputs.size())),
          awakeUnits_(evaluator.hidden.size()),
          hiddenErrors_(evaluator.hidden.size()) {
        progress_.evaluator = &evaluator;
    }

private:
    void learn(const Sample& sample) override {
        // Only the features are written, and the input after them keeps its value.
        readFeatures(sample, std::span(evaluator_.inputs).first(viewOf(*evaluator_.net).featureCount()));
        // Drawn before propagation, which needs to know the units that sit out.
        // updateHiddenLayer() reads the same flags later.
        for (uint8_t& awake : awakeUnits_) awake = !dropsUnit();
        nnCPropagate(evaluator_, awakeUnits_, sample.outputs);
        updateOutputLayer(sample);
        if (options_.updateHidden) updateHiddenLayer();
    }

    // Takes trained rows two at a time, so that one pass over the hidden units gathers errors and
    // steps both. With outputs 0, 3 and 5 trained, 0 waits for 3, and 5 steps alone after the
    // loop.
    void updateOutputLayer(const Sample& sample) {
        const std::span<const float> hidden = evaluator_.hidden;
        std::ranges::fill(hiddenErrors_, 0.0f);
        Step waiting;  // for a second row to take its step with, when it has a row
        for (size_t output = 0; output < sample.outputs.size(); ++output) {
            if (!sample.outputs[output]) continue;
            const float error = errorOf(sample, output, evaluator_.outputs[output]);
            const Step step = {outputWeights_.subspan(output * hidden.size(), hidden.size()), error, -rate_ * error};
            // No hidden errors are needed here, so the row can step at once.
            if (!options_.updateHidden) {
                addScaled(step.row, step.factor, hidden);
            } else if (!waiting.row.empty()) {
                gatherAndStepTwoRows(hiddenErrors_, {waiting.error, step.error}, {waiting.row, step.row},
                                     {waiting.factor, step.factor}, hidden);
                // An empty row marks that nothing waits, so the next trained output begins a new
                // pair.
                waiting = {};
            } else {
                waiting = step;
            }
        }
        // An odd count leaves one row over. Its errors are gathered first, because the step
        // changes the row.
        if (!waiting.row.empty()) {
            addScaled(hiddenErrors_, waiting.error, waiting.row);
            addScaled(waiting.row, waiting.factor, hidden);
        }
    }

    // The hidden errors gather each row's weights as they were before its step.
    struct Step {
        std::span<float> row;
        float error = 0;
        float factor = 0;
    };

    // A unit that sat the step out had no part in the error, so its weights stay.
    void updateHiddenLayer() {
        const std::span<const float> inputs = evaluator_.inputs;
        for (size_t unit = 0; unit < hiddenErrors_.size(); ++unit) {
            if (!awakeUnits_[unit]) continue;
            const float value = evaluator_.hidden[unit];
            // Scaled by the sigmoid's slope: a gathered error of 0.2 at activation 0.5 becomes 0.2
            // * 0.5 * 0.5 = 0.05.
            const float error = hiddenErrors_[unit] * value * (1 - value);
            addScaled(hiddenWeights_.subspan(unit * inputs.size(), inputs.size()), -rate_ * error, inputs);
        }
    }

    nnCEval& evaluator_;
    // Spans all the net's weights, the output rows included, and must be declared before
    // outputWeights_, which is cut from it.
    std::span<float> hiddenWeights_;
    std::span<float> outputWeights_;
    HeapVector<uint8_t> awakeUnits_;
    HeapVector<float> hiddenErrors_;
};

}  // namespace

// Answers 0 when no evaluator can be made. Steps already taken stay in the net when the callback
// stops training early.
uint16_t nnTrainFloat(nnC& net, trainingSet& set, const TrainOptions& options) {
    const HeapPtr<nnCEval> evaluator = nnCEvalCreate(net);
    return evaluator ? TwoLayerTrainer(net, *evaluator, options).train(set) : 0;
}

}  // namespace zyn
