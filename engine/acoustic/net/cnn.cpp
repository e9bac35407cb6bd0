/*
 * Scores rows with the 8-bit two-layer net: a row is copied to the front of the evaluator's
 * activations, run in place, and its scores are read from their end.
 */
#include "acoustic/net/cnn.h"

#include "acoustic/net/forward.h"

namespace zyn {

HeapPtr<cnnEval> cnnInit(const cnnC& net) {
    if (!isSound(net)) return nullptr;
    return makeHeap<cnnEval>(cnnEval{&net, HeapVector<int16_t>(viewOf(net).activationCount())});
}

std::span<const int16_t> cnnForward(cnnEval& evaluator, const int16_t* features, OutputMask mask) {
    const cnnC& net = *evaluator.net;
    const NetView<int8_t> view = viewOf(net);
    // cnnInit checked that both tables have these 64 entries.
    const ActivationTables tables = {net.sigmoidSpan().first<kActivationTableLength>(),
                                     net.logSigmoidSpan().first<kActivationTableLength>()};
    std::copy_n(features, view.featureCount(), evaluator.activations.begin());
    dnnForwardInt8(view, evaluator.activations, mask, tables);
    return evaluator.scores();
}

}  // namespace zyn
