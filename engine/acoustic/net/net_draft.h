// A net in the making, of any weight kind: rows are appended in stored order, and the result becomes any of the
// records.
#pragma once

#include "acoustic/net/activations.h"
#include "acoustic/net/net_view.h"
#include "runtime/objects/owned.h"

namespace zyn {

template <class Record>
inline constexpr bool kIsMultiLayer = std::is_pointer_v<decltype(Record::layerSizes)>;

template <class Record>
inline constexpr bool kHasTables = !kIsMultiLayer<Record> && std::is_integral_v<typename Record::Weight>;

template <class Weight>
class NetDraft {
public:
    NetDraft() = default;

    // Everything that the net stores, whether its layers use it or not.
    explicit NetDraft(const NetView<Weight>& net)
        : sizes_(net.sizes.begin(), net.sizes.end()),
          flags_(net.flags.begin(), net.flags.end()),
          scales_(net.scales.begin(), net.scales.end()),
          weights_(net.weights.begin(), net.weights.end()) {}

    // A size that 16 bits cannot hold makes finish() fail.
    void addLayer(size_t size, uint8_t flags) {
        overflowed_ |= size > UINT16_MAX;
        sizes_.push_back(saturate<uint16_t>(size));
        flags_.push_back(flags);
    }

    void addLayersOf(const NetShape& shape, size_t count) {
        for (size_t layer = 0; layer < count; ++layer) addLayer(shape.sizes[layer], shape.flags[layer]);
    }

    // Changes the last layer's activation if it is `from`.
    void switchOutputActivation(uint8_t from, uint8_t to) {
        if ((flags_.back() & kActivationBits) == from) flags_.back() = (flags_.back() & ~kActivationBits) | to;
    }

    // A zero-filled row, valid until the next is added. Float nets ignore the scale.
    std::span<Weight> addRow(size_t length, uint16_t scale) {
        if constexpr (NetView<Weight>::kScaled) scales_.push_back(scale);
        return addWeights(length);
    }

    void copyRow(const LayerView<Weight>& layer, size_t unit) {
        std::ranges::copy(layer.row(unit), addRow(layer.rowLength, layer.scale(unit)).begin());
    }

    void copyRows(const LayerView<Weight>& layer) {
        for (size_t unit = 0; unit < layer.rowCount; ++unit) copyRow(layer, unit);
    }

    // Zero-filled weights that belong to no row.
    std::span<Weight> addWeights(size_t count) {
        weights_.resize(weights_.size() + count);
        return std::span(weights_).last(count);
    }

    void addSurplus(std::span<const Weight> surplus) { std::ranges::copy(surplus, addWeights(surplus.size()).begin()); }

    NetShape shape() const { return {sizes_, flags_}; }

    // Null when a count does not fit into the record. A two-layer record takes no flags and gets the standard tables.
    template <class Record>
    Owned<Record> finish() const {
        if (overflowed_ || sizes_.size() > UINT16_MAX || scales_.size() > UINT16_MAX) return nullptr;
        auto net = makeRecord<Record>();
        if constexpr (kIsMultiLayer<Record>) {
            assignArray(net->layerSizes, net->layerCount, sizes_);
            assignArray(net->layerFlags, net->layerCount, flags_);
        } else {
            std::copy_n(sizes_.begin(), std::size(net->layerSizes), net->layerSizes);
        }
        if constexpr (kHasTables<Record>) {
            assignArray(net->sigmoidTable, net->tableLength, dnnSigmoidTable());
            assignArray(net->logSigmoidTable, net->tableLength, dnnLogSigmoidTable());
        }
        if constexpr (NetView<Weight>::kScaled) assignArray(net->scales, net->scaleCount, scales_);
        assignArray(net->weights, net->weightCount, weights_);
        return net;
    }

    // The same, but with the tables of `model`.
    template <class Record>
    Owned<Record> finishLike(const Record& model) const {
        Owned<Record> net = finish<Record>();
        if constexpr (kHasTables<Record>) {
            if (net) assignArray(net->sigmoidTable, net->tableLength, model.sigmoidSpan());
            if (net) assignArray(net->logSigmoidTable, net->tableLength, model.logSigmoidSpan());
        }
        return net;
    }

private:
    HeapVector<uint16_t> sizes_;
    HeapVector<uint8_t> flags_;
    HeapVector<uint16_t> scales_;
    HeapVector<Weight> weights_;
    bool overflowed_ = false;
};

}  // namespace zyn
