/*
 * Runs a float two-layer net forward, each unit being the sigmoid of a dot product summed in
 * double. nnCForward fills the evaluator's inputs and hands over to nnCPropagate, which computes
 * the hidden layer and then the outputs through computeLayer. Both layers use the evaluator's one
 * widening buffer, so the hidden layer has to be finished before its activations are widened over
 * the inputs. The results stay in the evaluator until the next call overwrites them.
 */
#include "acoustic/net/nn_float.h"

#include "acoustic/net/activations.h"
#include "acoustic/net/kernels.h"

namespace zyn {
namespace {

// Each activation is widened once for all the rows that read it; the sums are those of dotF32.
std::span<const double> widen(std::span<const float> activations, HeapVector<double>& wide) {
    // Nothing is resized here, so `wide` must already hold the longer of the layers that share it.
    std::copy(activations.begin(), activations.end(), wide.begin());
    return std::span(wide).first(activations.size());
}

float sigmoidOf(double sum) { return dnnSigmoid(static_cast<float>(sum)); }

void computeUnit(const LayerView<float>& layer, std::span<const double> inputs, std::span<float> units, OutputMask mask,
                 size_t unit) {
    // A masked hidden unit still feeds the outputs, with the idle value 0.5.
    units[unit] = isWanted(mask, unit) ? sigmoidOf(dotPrecise(inputs.data(), layer.row(unit).data(), inputs.size()))
                                       : kIdleSigmoid;
}

// Two wanted units at a time.
void computeLayer(const LayerView<float>& layer, std::span<const double> inputs, std::span<float> units,
                  OutputMask mask) {
    size_t unit = 0;
    // A pair with a masked unit is computed one by one, so an idle unit costs no dot product. Of 5
    // units the loop takes 0 to 3, and the line after it takes unit 4.
    for (; unit + 2 <= units.size(); unit += 2) {
        if (isWanted(mask, unit) && isWanted(mask, unit + 1)) {
            const auto [first, second] =
                dotPreciseTwoRows(inputs.data(), layer.row(unit).data(), layer.row(unit + 1).data(), inputs.size());
            units[unit] = sigmoidOf(first);
            units[unit + 1] = sigmoidOf(second);
        } else {
            computeUnit(layer, inputs, units, mask, unit);
            computeUnit(layer, inputs, units, mask, unit + 1);
        }
    }
    if (unit < units.size()) computeUnit(layer, inputs, units, mask, unit);
}

}  // namespace

HeapPtr<nnCEval> nnCEvalCreate(const nnC& net) {
    if (!viewOf(net).isSound()) return nullptr;
    // The last input is never written again, and so is the bias.
    return makeHeap<nnCEval>(
        nnCEval{&net, HeapVector<float>(net.layerSizes[kInputLayer], 1.0f),
                HeapVector<float>(net.layerSizes[kHiddenLayer]), HeapVector<float>(net.layerSizes[kOutputLayer]),
                HeapVector<double>(std::max(net.layerSizes[kInputLayer], net.layerSizes[kHiddenLayer]))});
}

std::span<const float> nnCForward(nnCEval& evaluator, const float* input, OutputMask mask) {
    std::copy_n(input, viewOf(*evaluator.net).featureCount(), evaluator.inputs.begin());
    nnCPropagate(evaluator, {}, mask);
    return evaluator.outputs;
}

void nnCPropagate(nnCEval& evaluator, OutputMask hiddenMask, OutputMask outputMask) {
    const NetView<float> net = viewOf(*evaluator.net);
    computeLayer(net.layer(kHiddenLayer), widen(evaluator.inputs, evaluator.wide), evaluator.hidden, hiddenMask);
    computeLayer(net.layer(kOutputLayer), widen(evaluator.hidden, evaluator.wide), evaluator.outputs, outputMask);
}

}  // namespace zyn
