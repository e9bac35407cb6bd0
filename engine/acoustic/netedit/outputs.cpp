/*
 * Edits a net by listing which of its old outputs the new output layer holds, and in what order.
 * Each such edit makes a list of output numbers, by position or by state name, and withOutputs
 * builds a new net from it, with the layers below copied unchanged. A number may occur more than
 * once, and its row is then copied again. Most edits leave the source alone, but
 * dnnAppendOutputUnits swaps the new net into the given one, and dnnMaskWeights writes to the
 * weights in place.
 */
#include "acoustic/netedit/outputs.h"

#include "acoustic/net/net_draft.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

using OutputList = HeapVector<uint16_t>;

OutputList outputRange(size_t first, size_t count) {
    OutputList outputs(count);
    for (size_t i = 0; i < count; ++i) outputs[i] = static_cast<uint16_t>(first + i);
    return outputs;
}

OutputList firstHalf(const NetShape& net) { return outputRange(0, net.outputCount() / 2); }
// With an odd count the last output is in neither half: of 5 outputs, the first half is 0 and 1
// and the second is 2 and 3.
OutputList secondHalf(const NetShape& net) { return outputRange(net.outputCount() / 2, net.outputCount() / 2); }

// `further` holds numbers of existing outputs, so 3 outputs and a further 1 give the list 0, 1, 2,
// 1.
OutputList allAnd(const NetShape& net, std::span<const uint16_t> further) {
    OutputList outputs = outputRange(0, net.outputCount());
    outputs.insert(outputs.end(), further.begin(), further.end());
    return outputs;
}

OutputList allTwice(const NetShape& net) { return allAnd(net, outputRange(0, net.outputCount())); }

OutputList outputsFollowing(const Names& names, const Names& newNames) {
    // Entry i is the place in `names` of the new state i. A name that is not found gives
    // names.realCount, one past the last output, which areOutputsOf refuses as long as realCount
    // equals the net's output count.
    OutputList outputs(newNames.realCount);
    for (size_t state = 0; state < outputs.size(); ++state) {
        outputs[state] = findRealStateByName(names, stateName(newNames, state));
    }
    return outputs;
}

// An empty list passes.
bool areOutputsOf(const NetShape& net, std::span<const uint16_t> outputs) {
    return std::ranges::all_of(outputs, [&](uint16_t output) { return output < net.outputCount(); });
}

// The one edit beneath all the others. A multi-layer net keeps the weights that no layer uses.
template <class Record>
Owned<Record> withOutputs(const Record& record, std::span<const uint16_t> outputs) {
    const auto net = viewOf(record);
    if (!net.isSound() || net.layerCount() < 2 || !areOutputsOf(net, outputs)) return nullptr;
    const size_t last = net.lastLayer();

    NetDraft<typename Record::Weight> draft;
    draft.addLayersOf(net, last);
    // The list names real outputs only, so a bias unit in the output layer is added to the size
    // separately.
    draft.addLayer(outputs.size() + net.hasBias(last), net.flags[last]);
    for (size_t layer = 1; layer < last; ++layer) draft.copyRows(net.layer(layer));
    const auto outputLayer = net.layer(last);
    for (const uint16_t output : outputs) draft.copyRow(outputLayer, output);

    if constexpr (kIsMultiLayer<Record>) draft.addSurplus(net.surplus());
    return draft.finishLike(record);
}

HeapPtr<dnn> withOutputs(const dnn& evaluator, std::span<const uint16_t> outputs) {
    return visitNet(evaluator, [&](const auto& net) { return dnnAdopt(withOutputs(net, outputs)); });
}

template <class Record>
Owned<Record> remapOutputs(const Record& net, const Names& names, const Names& newNames) {
    // The counts must be equal for the "not found" value to lie outside the net's outputs and be
    // caught below.
    if (names.realCount != net.layerSizes[kOutputLayer]) return nullptr;
    const OutputList outputs = outputsFollowing(names, newNames);
    if (areOutputsOf(viewOf(net), outputs)) return withOutputs(net, outputs);
    logError("Category not found\n");
    return nullptr;
}

}  // namespace

Owned<cnnC> cnnCopy(const cnnC& net) {
    const NetView<int8_t> source = viewOf(net);
    // The clone takes the whole record, and whatever lies beyond the rows in use is then cleared.
    // A net without scales has all its weights cleared. Soundness is tested first because subspan
    // needs an offset that lies within the span.
    const bool hasRows = !source.scales.empty();
    if (hasRows && !source.isSound()) return nullptr;

    Owned<cnnC> copy = cloneRecord(net);
    std::ranges::fill(copy->weightSpan().subspan(hasRows ? static_cast<size_t>(source.weightCount()) : 0), 0);
    std::ranges::fill(copy->scaleSpan().subspan(hasRows ? source.rowCount() : 0), 0);
    return copy;
}

Owned<cnnC> cnnKeepFirstHalfOutputs(const cnnC& net) { return withOutputs(net, firstHalf(viewOf(net))); }
Owned<cnnC> cnnKeepSecondHalfOutputs(const cnnC& net) { return withOutputs(net, secondHalf(viewOf(net))); }
Owned<cnnC> cnnDoubleOutputs(const cnnC& net) { return withOutputs(net, allTwice(viewOf(net))); }

HeapPtr<dnn> dnnKeepFirstHalfOutputs(const dnn& evaluator) {
    return withOutputs(evaluator, firstHalf(evaluator.shape()));
}
HeapPtr<dnn> dnnKeepSecondHalfOutputs(const dnn& evaluator) {
    return withOutputs(evaluator, secondHalf(evaluator.shape()));
}
HeapPtr<dnn> dnnDoubleOutputs(const dnn& evaluator) { return withOutputs(evaluator, allTwice(evaluator.shape())); }

uint16_t findRealStateByName(const Names& names, std::string_view name) {
    // Only the first realCount names are searched, so a match among later states counts as not
    // found.
    return findState(names, name, names.realCount).value_or(names.realCount);
}

Owned<cnnC> cnnRemapOutputs(const cnnC& net, const Names& names, const Names& newNames) {
    return remapOutputs(net, names, newNames);
}

Owned<innC> innRemapOutputs(const innC& net, const Names& names, const Names& newNames) {
    return remapOutputs(net, names, newNames);
}

int dnnPruneOutputs(const dnn& evaluator, const Names& names, const Names& newNames, HeapPtr<dnn>& result) {
    // A new state whose name is unknown comes back from the call as DNN_EDIT_NO_SUCH_OUTPUT, once
    // the sizes have passed.
    return dnnSelectOutputs(evaluator, names, outputsFollowing(names, newNames), result);
}

int dnnSelectOutputs(const dnn& evaluator, const Names& names, std::span<const uint16_t> outputs,
                     HeapPtr<dnn>& result) {
    const NetShape shape = evaluator.shape();
    // The list may not be longer than the present outputs, though it may repeat some of them.
    if (shape.layerCount() < 2 || names.realCount != shape.outputCount() || outputs.size() > names.realCount) {
        return DNN_EDIT_SIZE_MISMATCH;
    }
    if (!areOutputsOf(shape, outputs)) return DNN_EDIT_NO_SUCH_OUTPUT;
    result = withOutputs(evaluator, outputs);
    return DNN_EDIT_OK;
}

bool dnnAppendOutputUnits(dnnC& net, std::span<const uint16_t> outputs) {
    if (outputs.empty()) return true;
    const Owned<dnnC> grown = viewOf(net).isSound() ? withOutputs(net, allAnd(viewOf(net), outputs)) : nullptr;
    // The net object stays at its address while its contents are replaced, and the old contents go
    // when `grown` does. Views taken of the net earlier have to be taken again.
    if (grown) std::swap(net, *grown);
    return grown != nullptr;
}

bool dnnMaskWeights(dnn& evaluator, std::span<const uint8_t> keep) {
    const NetShape shape = evaluator.shape();
    // The weights are changed in place, so an evaluator that only borrows its net is refused.
    if (!evaluator.ownsNet() || keep.size() < shape.featureCount()) return false;
    const size_t rowCount = shape.layerCount() > 1 ? shape.unitCount(1) : 0;
    visitNet(evaluator, [&](auto& net) {
        for (size_t row = 0; row < rowCount; ++row) {
            for (size_t input = 0; input < shape.featureCount(); ++input) {
                // A row is sizes[0] weights long, bias included, while the loop ends before the
                // bias, whose weight is kept. With 3 features and a bias, input 1 of row 2 is
                // weight 2 * 4 + 1 = 9. Row scales are not touched, so the remaining weights keep
                // their real values.
                if (!keep[input]) net.weights[row * shape.sizes[0] + input] = 0;
            }
        }
    });
    return true;
}

}  // namespace zyn
