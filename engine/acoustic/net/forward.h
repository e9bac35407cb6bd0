// The forward passes. Each runs a sound net over `activations`, which holds all layers one after another and begins
// with the input. The mask applies to the last layer.
#pragma once

#include "acoustic/net/activations.h"
#include "acoustic/net/net_view.h"

namespace zyn {

// Two-layer nets bring their own.
struct ActivationTables {
    ActivationTable sigmoid = dnnSigmoidTable();
    ActivationTable logSigmoid = dnnLogSigmoidTable();
};

void dnnForwardInt8(const NetView<int8_t>& net, std::span<int16_t> activations, OutputMask mask,
                    const ActivationTables& tables = {});
void dnnForwardInt16(const NetView<int16_t>& net, std::span<int16_t> activations, OutputMask mask);
void dnnForwardFloat(const NetView<float>& net, std::span<float> activations, OutputMask mask);

// What a float unit gives for its sum. A log-sigmoid unit gives the probability, as a sigmoid unit does.
float floatActivation(uint8_t activation, double sum);

// Turns the sums of a float log-softmax layer into its values. Unlike the fixed-point layer, it neither doubles the
// sums nor divides by the total.
void finishFloatSoftmax(std::span<float> units);

}  // namespace zyn
