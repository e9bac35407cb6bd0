// The stored acoustic nets: two-layer and multi-layer, each with 8-bit, 16-bit or float weights.
//
// All keep one row of weights for each computed unit, layer after layer, and the fixed-point kinds one scale for each
// row. A record may hold more weights and scales than its layers use. acoustic/net/net_view.h reads all six alike.
#pragma once

#include "runtime/records/record.h"
#include "zyn/nets.h"

namespace zyn {

template <class W>
struct FixedTwoLayerNet {
    using Weight = W;

    uint16_t layerSizes[3];  // inputs with the bias input, hidden units, outputs
    uint16_t tableLength;
    uint16_t scaleCount;
    uint32_t weightCount;
    int16_t* sigmoidTable;     // of the hidden layer
    int16_t* logSigmoidTable;  // of the output layer
    uint16_t* scales;          // 512 times the bound of the row's weights
    Weight* weights;

    std::span<int16_t> sigmoidSpan() const { return spanOf(sigmoidTable, tableLength); }
    std::span<int16_t> logSigmoidSpan() const { return spanOf(logSigmoidTable, tableLength); }
    std::span<uint16_t> scaleSpan() const { return spanOf(scales, scaleCount); }
    std::span<Weight> weightSpan() const { return spanOf(weights, weightCount); }
};

template <class W>
struct FixedMultiLayerNet {
    using Weight = W;

    uint16_t layerCount;  // the input layer included
    uint16_t scaleCount;
    uint32_t weightCount;
    uint16_t* layerSizes;  // bias units included
    uint8_t* layerFlags;   // an ACT_ value, and LAYER_BIAS
    uint16_t* scales;      // 512 times the bound of the row's weights
    Weight* weights;

    std::span<uint16_t> sizeSpan() const { return spanOf(layerSizes, layerCount); }
    std::span<uint8_t> flagSpan() const { return spanOf(layerFlags, layerCount); }
    std::span<uint16_t> scaleSpan() const { return spanOf(scales, scaleCount); }
    std::span<Weight> weightSpan() const { return spanOf(weights, weightCount); }
};

}  // namespace zyn

struct cnnC : zyn::FixedTwoLayerNet<int8_t> {};
struct innC : zyn::FixedTwoLayerNet<int16_t> {};
struct dnnC : zyn::FixedMultiLayerNet<int8_t> {};
struct dnnS : zyn::FixedMultiLayerNet<int16_t> {};

struct nnC {
    using Weight = float;

    uint16_t layerSizes[3];  // inputs with the bias input, hidden units, outputs
    uint8_t spareByte;
    uint32_t weightCount;
    float* weights;

    std::span<float> weightSpan() const { return zyn::spanOf(weights, weightCount); }
};

struct dnnF {
    using Weight = float;

    uint16_t layerCount;  // the input layer included
    uint32_t weightCount;
    uint16_t* layerSizes;  // bias units included
    uint8_t* layerFlags;   // an ACT_ value, and LAYER_BIAS
    float* weights;

    std::span<uint16_t> sizeSpan() const { return zyn::spanOf(layerSizes, layerCount); }
    std::span<uint8_t> flagSpan() const { return zyn::spanOf(layerFlags, layerCount); }
    std::span<float> weightSpan() const { return zyn::spanOf(weights, weightCount); }
};

namespace zyn {

// The entries of a two-layer net's layerSizes.
enum TwoLayerIndex { kInputLayer, kHiddenLayer, kOutputLayer };

template <>
inline constexpr const char* kTypeName<cnnC> = "nn/cnnC";
template <>
inline constexpr const char* kTypeName<innC> = "nn/innC";
template <>
inline constexpr const char* kTypeName<nnC> = "nn/nnC";
template <>
inline constexpr const char* kTypeName<dnnC> = "dnn/cC";
template <>
inline constexpr const char* kTypeName<dnnS> = "dnn/sC";
template <>
inline constexpr const char* kTypeName<dnnF> = "dnn/fC";

}  // namespace zyn
