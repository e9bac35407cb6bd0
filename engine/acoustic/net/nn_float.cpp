#include "acoustic/net/nn_float.h"

#include "acoustic/net/activations.h"
#include "acoustic/net/kernels.h"

namespace zyn {
namespace {

void computeLayer(const LayerView<float>& layer, std::span<const float> inputs, std::span<float> units,
                  OutputMask mask) {
    for (size_t unit = 0; unit < units.size(); ++unit) {
        units[unit] = isWanted(mask, unit) ? dnnSigmoid(dotF32(inputs.data(), layer.row(unit).data(), inputs.size()))
                                           : kIdleSigmoid;
    }
}

}  // namespace

HeapPtr<nnCEval> nnCEvalCreate(const nnC& net) {
    if (!viewOf(net).isSound()) return nullptr;
    // The last input is never written again, and so is the bias.
    return makeHeap<nnCEval>(nnCEval{&net, HeapVector<float>(net.layerSizes[kInputLayer], 1.0f),
                                     HeapVector<float>(net.layerSizes[kHiddenLayer]),
                                     HeapVector<float>(net.layerSizes[kOutputLayer])});
}

std::span<const float> nnCForward(nnCEval& evaluator, const float* input, OutputMask mask) {
    std::copy_n(input, viewOf(*evaluator.net).featureCount(), evaluator.inputs.begin());
    nnCPropagate(evaluator, {}, mask);
    return evaluator.outputs;
}

void nnCPropagate(nnCEval& evaluator, OutputMask hiddenMask, OutputMask outputMask) {
    const NetView<float> net = viewOf(*evaluator.net);
    computeLayer(net.layer(kHiddenLayer), evaluator.inputs, evaluator.hidden, hiddenMask);
    computeLayer(net.layer(kOutputLayer), evaluator.hidden, evaluator.outputs, outputMask);
}

}  // namespace zyn
