#include "acoustic/net/forward.h"

#include <algorithm>
#include <cstring>

#include "acoustic/net/kernels.h"

namespace zyn {
namespace {

// Calls compute(layer, activation, inputs, units, mask) for each layer above the input, with the bias unit below it
// set.
template <class Weight, class Value, class Compute>
void forEachLayer(NetView<Weight> net, std::span<Value> activations, Value bias, OutputMask mask, Compute compute) {
    for (; net.layerCount() > 1; net = net.withoutInputLayer()) {
        const std::span<Value> inputs = activations.first(net.sizes[0]);
        activations = activations.subspan(inputs.size());
        if (net.hasBias(0)) inputs.back() = bias;
        if (net.activation(1) > ACT_LOG_SOFTMAX) continue;
        compute(net.layer(1), net.activation(1), inputs.data(), activations.first(net.unitCount(1)),
                net.lastLayer() == 1 ? mask : OutputMask());
    }
}

template <class Weight>
struct FixedKernels {
    FixedKernel<Weight> oneRow;
    FixedRowsKernel<Weight> fourRows;
    FourActivationsKernel fourSigmoids = selectFourSigmoids(true);
    FourActivationsKernel fourLogSigmoids = selectFourLogSigmoids(true);
};

// Calls use(activate, activateFours) with the unit function of the activation, and one for units four at a time, so
// that a layer chooses them once and not per unit.
template <class Weight, class Use>
void withFixedActivation(uint8_t activation, const ActivationTables& tables, const FixedKernels<Weight>& kernels,
                         Use use) {
    const auto withTable = [&](auto activate, FourActivationsKernel four, ActivationTable table) {
        return use(activate,
                   [=](const int32_t* sumsQ12, size_t count, int16_t* units) { four(sumsQ12, count, table, units); });
    };
    const auto unitByUnit = [&](auto activate) {
        return use(activate, [=](const int32_t* sumsQ12, size_t count, int16_t* units) {
            for (size_t unit = 0; unit < count; ++unit) units[unit] = activate(sumsQ12[unit]);
        });
    };
    switch (activation) {
        case ACT_SIGMOID:
            return withTable([&](int32_t sumQ12) { return tableSigmoid(sumQ12, tables.sigmoid); }, kernels.fourSigmoids,
                             tables.sigmoid);
        case ACT_LOG_SIGMOID:
            return withTable([&](int32_t sumQ12) { return tableLogSigmoid(sumQ12, tables.logSigmoid); },
                             kernels.fourLogSigmoids, tables.logSigmoid);
        case ACT_RELU:
            return unitByUnit([](int32_t sumQ12) { return saturate16(std::max(sumQ12, 0)); });
        case ACT_CLAMP:
            return unitByUnit([](int32_t sumQ12) { return saturate16(std::max(sumQ12, -INT16_MAX)); });
        default:
            return unitByUnit([](int32_t sumQ12) { return saturate16(sumQ12); });
    }
}

// The Q12 sums go into a Q11 exponential, so this is the softmax of twice the sums. They are measured from `peak`, the
// largest in any such layer so far. Trained models rely on both.
void finishLogSoftmax(std::span<int16_t> units, OutputMask mask, int32_t& peak) {
    for (const int16_t sum : units) peak = std::max<int32_t>(peak, sum);

    int32_t total = 0;
    for (size_t unit = 0; unit < units.size(); ++unit) {
        units[unit] = isWanted(mask, unit) ? wrap16(fixExp(units[unit] - peak)) : int16_t{0};
        total += units[unit];
    }
    constexpr int kQ13ToScore = 3;
    for (int16_t& unit : units)
        unit = unit > 0 ? wrap16(fixLog(unit * kOneQ13 / total) >> kQ13ToScore) : kLowestNetScoreQ10;
}

// Whether the four units from `unit` on are all wanted, their flags read as one word. Subtracting one from every byte
// sets a top bit that was clear where the lowest zero byte is, and without a zero byte no byte borrows from the next.
bool areFourWanted(OutputMask mask, size_t unit) {
    constexpr uint32_t kOnes = 0x01010101, kTopBits = 0x80808080;
    uint32_t flags;
    std::memcpy(&flags, &mask[unit], sizeof flags);
    return ((flags - kOnes) & ~flags & kTopBits) == 0;
}

// Computes each wanted unit of the layer, in rising order, and gives the others `unwanted`. Where four wanted units
// follow each other, their rows go through the kernel together and their sums through activateFours; without a mask,
// the sums of many such fours go through it at once.
template <class Weight, class Activate, class ActivateFours>
void computeWantedUnits(const LayerView<Weight>& layer, const int16_t* inputs, OutputMask mask, int16_t unwanted,
                        const FixedKernels<Weight>& dot, std::span<int16_t> units, Activate activate,
                        ActivateFours activateFours) {
    constexpr size_t kMostSums = 16 * kRowsAtOnce;
    int32_t sums[kMostSums];
    const auto computeFours = [&](size_t unit, size_t count) {
        for (size_t four = 0; four < count; four += kRowsAtOnce) {
            dot.fourRows(inputs, layer.row(unit + four).data(), layer.rowLength, &layer.scales[unit + four],
                         &sums[four]);
        }
        activateFours(sums, count, &units[unit]);
    };
    const auto computeOne = [&](size_t unit) {
        units[unit] = activate(dot.oneRow(inputs, layer.row(unit).data(), layer.rowLength, layer.scale(unit)));
    };
    const size_t rows = layer.rowCount;
    size_t unit = 0;
    if (mask.empty()) {
        while (rows - unit >= kRowsAtOnce) {
            const size_t count = std::min(kMostSums, (rows - unit) / kRowsAtOnce * kRowsAtOnce);
            computeFours(unit, count);
            unit += count;
        }
        for (; unit < rows; ++unit) computeOne(unit);
        return;
    }
    while (unit < rows) {
        if (unit + kRowsAtOnce <= rows && areFourWanted(mask, unit)) {
            computeFours(unit, kRowsAtOnce);
            unit += kRowsAtOnce;
            continue;
        }
        if (mask[unit] != 0) {
            computeOne(unit);
        } else {
            units[unit] = unwanted;
        }
        ++unit;
    }
}

template <class Weight>
void forwardFixed(const NetView<Weight>& net, std::span<int16_t> activations, OutputMask outputMask,
                  const ActivationTables& tables, const FixedKernels<Weight>& dot) {
    int32_t softmaxPeak = 0;
    const auto compute = [&](const LayerView<Weight>& layer, uint8_t activation, const int16_t* inputs,
                             std::span<int16_t> units, OutputMask mask) {
        const int16_t unwanted = activation == ACT_LOG_SIGMOID ? kLowestNetScoreQ10 : int16_t{0};
        withFixedActivation(activation, tables, dot, [&](auto activate, auto activateFours) {
            computeWantedUnits(layer, inputs, mask, unwanted, dot, units, activate, activateFours);
        });
        if (activation == ACT_LOG_SOFTMAX) finishLogSoftmax(units, mask, softmaxPeak);
    };
    forEachLayer(net, activations, kOneQ12, outputMask, compute);
}

}  // namespace

void dnnForwardInt8(const NetView<int8_t>& net, std::span<int16_t> activations, OutputMask mask,
                    const ActivationTables& tables) {
    static const FixedKernels<int8_t> dot = {selectDotI16I8(true), selectFourRowsI16I8(true)};
    forwardFixed(net, activations, mask, tables, dot);
}

void dnnForwardInt16(const NetView<int16_t>& net, std::span<int16_t> activations, OutputMask mask) {
    static const FixedKernels<int16_t> dot = {selectDotI16I16(true), selectFourRowsI16I16(true)};
    forwardFixed(net, activations, mask, {}, dot);
}

void dnnForwardFloat(const NetView<float>& net, std::span<float> activations, OutputMask outputMask) {
    static const FloatKernel dot = selectDotF32(true);
    const auto compute = [&](const LayerView<float>& layer, uint8_t activation, const float* inputs,
                             std::span<float> units, OutputMask mask) {
        for (size_t unit = 0; unit < units.size(); ++unit) {
            units[unit] = isWanted(mask, unit)
                              ? floatActivation(activation, dot(inputs, layer.row(unit).data(), layer.rowLength))
                              : 0;
        }
        if (activation == ACT_LOG_SOFTMAX) finishFloatSoftmax(units);
    };
    forEachLayer(net, activations, 1.0f, outputMask, compute);
}

float floatActivation(uint8_t activation, double sum) {
    if (activation == ACT_SIGMOID || activation == ACT_LOG_SIGMOID) return dnnSigmoid(sum);
    return static_cast<float>(activation == ACT_RELU ? std::max(sum, 0.0) : sum);
}

void finishFloatSoftmax(std::span<float> units) {
    float peak = 0;
    for (const float sum : units) peak = std::max(peak, sum);
    for (float& unit : units) unit = static_cast<float>(std::exp(double{unit} - peak));
}

}  // namespace zyn
