// Evaluation of the 8-bit two-layer net. The evaluator borrows the net and allocates nothing after it is made.
#pragma once

#include "acoustic/net/activations.h"
#include "acoustic/net/net_view.h"

struct cnnEval {
    const cnnC* net;
    zyn::HeapVector<int16_t> activations;  // inputs, hidden units, outputs

    // Of the last row.
    std::span<const int16_t> scores() const { return std::span(activations).last(net->layerSizes[zyn::kOutputLayer]); }
};

namespace zyn {

// Whether the tables, scales and weights cover what the layer sizes need.
template <class Weight>
bool isSound(const FixedTwoLayerNet<Weight>& net) {
    return viewOf(net).isSound() && net.sigmoidSpan().size() >= kActivationTableLength &&
           net.logSigmoidSpan().size() >= kActivationTableLength;
}

// Null for a net that is not sound.
HeapPtr<cnnEval> cnnInit(const cnnC& net);

// Scores a row with one feature for each input but the bias input. Outputs outside the mask get kLowestNetScoreQ10.
// The result lies in the evaluator until the next row.
std::span<const int16_t> cnnForward(cnnEval& evaluator, const int16_t* features, OutputMask mask = {});

}  // namespace zyn
