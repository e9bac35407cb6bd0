// One way of reading all six stored nets (runtime/records/nets.h). A view owns nothing.
//
// Layer 0 is the input. Each later layer computes one unit per row of weights, and a row has a weight for every unit
// of the layer below, that layer's bias unit included.
#pragma once

#include <array>

#include "runtime/records/nets.h"

namespace zyn {

inline constexpr uint8_t kActivationBits = 0x07;

// A scale of this size bounds its row at 1.0.
inline constexpr int kScaleOfOne = 512;

// A two-layer net seen as three layers. Fixed-point nets give log scores and float nets probabilities.
template <class Weight>
inline constexpr std::array<uint8_t, 3> kTwoLayerFlags = {LAYER_BIAS | ACT_CLAMP, ACT_SIGMOID,
                                                          std::is_integral_v<Weight> ? ACT_LOG_SIGMOID : ACT_SIGMOID};

struct NetShape {
    std::span<const uint16_t> sizes;
    std::span<const uint8_t> flags;

    size_t layerCount() const { return sizes.size(); }
    size_t lastLayer() const { return sizes.size() - 1; }
    uint8_t activation(size_t layer) const { return flags[layer] & kActivationBits; }
    bool hasBias(size_t layer) const { return (flags[layer] & LAYER_BIAS) != 0 && sizes[layer] > 0; }

    // Without the bias unit.
    size_t unitCount(size_t layer) const { return sizes[layer] - size_t{hasBias(layer)}; }
    size_t featureCount() const { return unitCount(0); }
    size_t outputCount() const { return unitCount(lastLayer()); }

    // What the layers below `layer` take up.
    size_t rowsBelow(size_t layer) const;
    uint64_t weightsBelow(size_t layer) const;
    size_t activationsBelow(size_t layer) const;

    size_t rowCount() const { return rowsBelow(layerCount()); }
    uint64_t weightCount() const { return weightsBelow(layerCount()); }
    size_t activationCount() const { return activationsBelow(layerCount()); }

    // Whether there is a layer, each has its flags, and their activations fit into memory.
    bool isSound() const;
};

// The weights into one layer.
template <class Weight>
struct LayerView {
    size_t rowCount;
    size_t rowLength;
    std::span<const Weight> weights;
    std::span<const uint16_t> scales;  // empty for float weights

    std::span<const Weight> row(size_t unit) const { return weights.subspan(unit * rowLength, rowLength); }
    uint16_t scale(size_t unit) const { return std::is_integral_v<Weight> ? scales[unit] : 0; }
};

template <class Weight>
struct NetView : NetShape {
    static constexpr bool kScaled = std::is_integral_v<Weight>;

    std::span<const uint16_t> scales;
    std::span<const Weight> weights;

    // Whether the arrays cover the layers. What follows needs a sound net.
    bool isSound() const {
        return NetShape::isSound() && weights.size() >= weightCount() && (!kScaled || scales.size() >= rowCount());
    }

    // From 1 up.
    LayerView<Weight> layer(size_t index) const {
        const size_t rows = unitCount(index), length = sizes[index - 1];
        return {rows, length, weights.subspan(static_cast<size_t>(weightsBelow(index)), rows * length),
                kScaled ? scales.subspan(rowsBelow(index), rows) : scales};
    }

    // The net whose input is this one's layer 1. Climbing by it takes constant time a layer, which layer() does not.
    NetView withoutInputLayer() const {
        const LayerView<Weight> lowest = layer(1);
        return {{sizes.subspan(1), flags.subspan(1)},
                scales.subspan(lowest.scales.size()),
                weights.subspan(lowest.weights.size())};
    }

    // The stored weights that no layer uses.
    std::span<const Weight> surplus() const { return weights.subspan(static_cast<size_t>(weightCount())); }

    bool hasTwoLayerShape() const { return std::ranges::equal(flags, kTwoLayerFlags<Weight>); }
};

template <class Weight>
NetView<Weight> viewOf(const FixedTwoLayerNet<Weight>& net) {
    return {{net.layerSizes, kTwoLayerFlags<Weight>}, net.scaleSpan(), net.weightSpan()};
}
template <class Weight>
NetView<Weight> viewOf(const FixedMultiLayerNet<Weight>& net) {
    return {{net.sizeSpan(), net.flagSpan()}, net.scaleSpan(), net.weightSpan()};
}
inline NetView<float> viewOf(const nnC& net) { return {{net.layerSizes, kTwoLayerFlags<float>}, {}, net.weightSpan()}; }
inline NetView<float> viewOf(const dnnF& net) { return {{net.sizeSpan(), net.flagSpan()}, {}, net.weightSpan()}; }

// One byte per output, 0 for those that are not needed. An empty mask asks for all.
using OutputMask = std::span<const uint8_t>;
inline bool isWanted(OutputMask mask, size_t output) { return mask.empty() || mask[output] != 0; }

}  // namespace zyn
