// Evaluation of the float two-layer net, the form in which nets are trained. The evaluator borrows the net.
#pragma once

#include "acoustic/net/net_view.h"

struct nnCEval {
    const nnC* net;
    zyn::HeapVector<float> inputs;  // the bias input last
    zyn::HeapVector<float> hidden;
    zyn::HeapVector<float> outputs;
    zyn::HeapVector<double> wide;  // the activations of a layer, widened once for all its rows
};

namespace zyn {

// What a sigmoid unit gives when it is not computed.
inline constexpr float kIdleSigmoid = 0.5f;

// Null for a net with too few weights.
HeapPtr<nnCEval> nnCEvalCreate(const nnC& net);

// The probabilities for a row with one value for each input but the bias input. They lie in the evaluator.
std::span<const float> nnCForward(nnCEval& evaluator, const float* input, OutputMask mask = {});

// The same for the inputs that are already in the evaluator, and with a mask for the hidden units too.
void nnCPropagate(nnCEval& evaluator, OutputMask hiddenMask, OutputMask outputMask);

}  // namespace zyn
