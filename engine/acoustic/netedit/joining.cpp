/*
 * Joins two nets of equal depth into one that gives both sets of outputs. Join lays out the joined
 * shape when it is built, can test whether the two nets fit it, and then writes the rows: a shared
 * layer once, and in each layer above a's rows before b's. concatCnnC uses it for two-layer nets
 * and dnnConcat for deeper ones, while dnnSharedLayerMask finds how many low layers two nets have
 * in common, in the form that dnnConcat takes.
 */
#include "acoustic/netedit/joining.h"

#include <bit>

#include "acoustic/net/net_draft.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr size_t kMaskBits = 8;

// Two nets of equal depth whose lowest layers are shared. In each other layer stand a's units, b's units and the bias.
template <class Weight>
class Join {
public:
    // `sharedLayers` counts from the input layer, so 1 shares the inputs only and 0 puts even the
    // inputs side by side. The loop indexes b by a's layers, so callers must make sure the depths
    // are equal.
    Join(const NetView<Weight>& a, const NetView<Weight>& b, size_t sharedLayers)
        : a_(a), b_(b), sharedLayers_(sharedLayers) {
        draft_.addLayersOf(a, sharedLayers);
        for (size_t layer = sharedLayers; layer < a.layerCount(); ++layer) {
            // The joined layer has one bias unit for both nets: 3 units and a bias beside 4 units
            // and a bias make 3 + 4 + 1 = 8.
            const bool hasBias = a.hasBias(layer) || b.hasBias(layer);
            draft_.addLayer(a.unitCount(layer) + b.unitCount(layer) + hasBias, a.flags[layer]);
        }
    }

    // Shared layers are left out, since their activations are simply taken from a.
    bool activationsAgree() const {
        for (size_t layer = sharedLayers_; layer < a_.layerCount(); ++layer) {
            if (a_.activation(layer) != b_.activation(layer)) return false;
        }
        return true;
    }

    // They do not when only one net has a bias unit in some layer, or the top shared layer has two sizes.
    bool rowsLineUp() const {
        // Adds up what addRows is about to write and compares it with the joined shape, before any
        // row is written. Suppose a has 10 units and a bias below, and b has 20 and no bias: a's
        // rows take 11 + 20 = 31 columns, as the joined layer does, but b's take 10 + 20 = 30, and
        // the join is refused.
        const NetShape joined = draft_.shape();
        size_t rows = 0;
        uint64_t weights = 0;
        bool lengthsAgree = true;
        for (size_t layer = 1; layer < joined.layerCount(); ++layer) {
            const size_t below = layer - 1;
            const size_t aLength = a_.sizes[below] + unitsOfB(below), bLength = firstColumnOfB(below) + b_.sizes[below];
            rows += a_.unitCount(layer) + unitsOfB(layer);
            weights += uint64_t{aLength} * a_.unitCount(layer) + uint64_t{bLength} * unitsOfB(layer);
            // In a shared layer b adds no rows, so its row length does not count there. In the
            // first layer above, it must equal a's, because both nets then read the same units.
            lengthsAgree &= aLength == joined.sizes[below] && (isShared(layer) || bLength == aLength);
        }
        if (NetView<Weight>::kScaled && rows != joined.rowCount()) {
            logInfo("Internal error concatenating scales\n");
            return false;
        }
        if (weights != joined.weightCount() || !lengthsAgree) {
            logInfo("Internal error concatenating weights : %d != %d\n", saturate32(weights),
                    saturate32(joined.weightCount()));
            return false;
        }
        return true;
    }

    // `sharedSource` is the net whose weights the shared layers take.
    NetDraft<Weight>& addRows(const NetView<Weight>& sharedSource) {
        for (size_t layer = 1; layer < a_.layerCount(); ++layer) {
            if (isShared(layer)) {
                draft_.copyRows(sharedSource.layer(layer));
            } else {
                addRowsOfA(layer);
                addRowsOfB(layer);
            }
        }
        // This refers to a member, so the Join has to outlive the caller's use of the draft.
        return draft_;
    }

private:
    bool isShared(size_t layer) const { return layer < sharedLayers_; }
    size_t unitsOfB(size_t layer) const { return isShared(layer) ? 0 : b_.unitCount(layer); }
    size_t firstColumnOfB(size_t layer) const { return isShared(layer) ? 0 : a_.unitCount(layer); }

    void addRowsOfA(size_t index) {
        const LayerView<Weight> layer = a_.layer(index);
        for (size_t unit = 0; unit < layer.rowCount; ++unit) {
            // With 3 units and a bias in a, and 5 units in b, the row has 4 + 5 = 9 columns: 0 to
            // 2 come from a, and a's bias weight moves from column 3 to column 8, as the bias
            // stays last. Columns 3 to 7 belong to b's units and are not written, so the join
            // relies on addRow to give zeros.
            const std::span<Weight> row = draft_.addRow(layer.rowLength + unitsOfB(index - 1), layer.scale(unit));
            std::copy_n(layer.row(unit).begin(), a_.unitCount(index - 1), row.begin());
            if (a_.hasBias(index - 1)) row.back() = layer.row(unit).back();
        }
    }

    void addRowsOfB(size_t index) {
        const LayerView<Weight> layer = b_.layer(index);
        for (size_t unit = 0; unit < layer.rowCount; ++unit) {
            // b's row is set against the right end, which puts its bias weight in the last column
            // without a separate step. With the same nets it fills columns 3 to 8 and leaves a's 0
            // to 2 unwritten.
            const std::span<Weight> row = draft_.addRow(firstColumnOfB(index - 1) + layer.rowLength, layer.scale(unit));
            std::ranges::copy(layer.row(unit), row.last(layer.rowLength).begin());
        }
    }

    NetView<Weight> a_, b_;
    size_t sharedLayers_;
    NetDraft<Weight> draft_;
};

template <class Weight>
bool areEqual(const LayerView<Weight>& a, const LayerView<Weight>& b) {
    // Row lengths need no test of their own: equal row counts and equally many weights imply them.
    return a.rowCount == b.rowCount && std::ranges::equal(a.scales, b.scales) &&
           std::ranges::equal(a.weights, b.weights);
}

template <class Weight>
std::optional<uint16_t> sharedLayerMask(const NetView<Weight>& a, const NetView<Weight>& b) {
    if (a.layerCount() < 2 || a.layerCount() != b.layerCount()) return std::nullopt;
    if (a.sizes[0] != b.sizes[0] || a.flags[0] != b.flags[0]) return std::nullopt;

    size_t layer = 1;
    for (;; ++layer) {
        if (a.activation(layer) != b.activation(layer)) return std::nullopt;
        // The last layer never counts as shared, even when it is equal. The walk ends at the first
        // layer that differs, so activations further up are not compared here; dnnConcat compares
        // them.
        if (layer == a.lastLayer() || !areEqual(a.layer(layer), b.layer(layer))) break;
    }
    const size_t topShared = layer - 1;
    // Only the bit of the top shared layer is set. If layers 0 and 1 agree, the mask is 2, which
    // dnnConcat reads as two shared layers. A top shared layer of 8 or more has no bit and gives
    // 0.
    return static_cast<uint16_t>(topShared < kMaskBits ? 1 << topShared : 0);
}

}  // namespace

bool areCompatible(const cnnC& a, const cnnC& b) {
    return a.layerSizes[kInputLayer] == b.layerSizes[kInputLayer] &&
           std::ranges::equal(a.sigmoidSpan(), b.sigmoidSpan()) &&
           std::ranges::equal(a.logSigmoidSpan(), b.logSigmoidSpan());
}

Owned<cnnC> concatCnnC(const cnnC& a, const cnnC& b, int mode) {
    const NetView<int8_t> first = viewOf(a), second = viewOf(b);
    if (!first.isSound() || !second.isSound() || !areCompatible(a, b)) return nullptr;
    const bool sharesHidden = sharesHiddenLayer(mode);
    if (!sharesHidden && mode != CNN_JOIN_SIDE_BY_SIDE) return nullptr;
    if (sharesHidden && a.layerSizes[kHiddenLayer] != b.layerSizes[kHiddenLayer]) return nullptr;

    const size_t topShared = sharesHidden ? kHiddenLayer : kInputLayer;
    Join join(first, second, topShared + 1);
    // The other net's hidden rows are dropped without being compared, so the caller answers for
    // the shared ones suiting both output layers.
    NetDraft<int8_t>& draft = join.addRows(mode == CNN_JOIN_SECOND_HIDDEN ? second : first);
    draft.addSurplus(first.surplus().empty() ? second.surplus() : first.surplus());
    return draft.finishLike(a);
}

std::optional<uint16_t> dnnSharedLayerMask(const dnn& a, const dnn& b) {
    if (a.kind() != b.kind()) return std::nullopt;
    return visitNets(
        a, b, [](const auto& first, const auto& second) { return sharedLayerMask(viewOf(first), viewOf(second)); });
}

HeapPtr<dnn> dnnConcat(const dnn& a, const dnn& b, uint16_t sharedLayerMask) {
    if (a.kind() != b.kind()) {
        logInfo("Error: The dnn's being concatenated do not have the same type.\n");
        return nullptr;
    }
    if (a.shape().layerCount() != b.shape().layerCount()) return nullptr;
    // Only the highest bit counts: masks 4, 5 and 7 all share layers 0 to 2.
    const size_t sharedLayers = std::bit_width(sharedLayerMask);
    // At least the output layer must stay apart, or there would be no second set of outputs.
    if (sharedLayers >= a.shape().layerCount()) {
        logInfo("Error: sharing too many layers\n");
        return nullptr;
    }
    return visitNets(a, b, [&](const auto& first, const auto& second) -> HeapPtr<dnn> {
        Join join(viewOf(first), viewOf(second), sharedLayers);
        if (!join.activationsAgree() || !join.rowsLineUp()) return nullptr;
        // Shared layers take the first net's weights even if the second's differ. Unlike
        // concatCnnC, this carries no surplus weights over.
        return dnnAdopt(join.addRows(viewOf(first)).finishLike(first));
    });
}

}  // namespace zyn
