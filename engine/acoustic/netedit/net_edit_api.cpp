// The public calls of zyn/net_edit.h.
#include "acoustic/netedit/conversions.h"
#include "acoustic/netedit/joining.h"
#include "acoustic/netedit/outputs.h"
#include "acoustic/netedit/statistics.h"

using namespace zyn;

namespace {

// Ownership passes to the caller on success only. After any other code `*result` is as the caller
// left it.
int handOut(int code, HeapPtr<dnn>& edited, dnn** result) {
    if (code == DNN_EDIT_OK) *result = edited.release();
    return code;
}

}  // namespace

dnnF* dnnCreateRandom(uint32_t layerCount, const uint32_t* sizes, const uint32_t* activations, const int32_t* biases,
                      int32_t seed) {
    if (layerCount > UINT16_MAX || !sizes || !activations || !biases) return nullptr;
    HeapVector<uint16_t> layerSizes;
    HeapVector<uint8_t> layerFlags;
    for (size_t layer = 0; layer < layerCount; ++layer) {
        // Tested before the casts, which would otherwise cut the values short: a size of 65537
        // would become 1.
        if (sizes[layer] > UINT16_MAX || activations[layer] > ACT_LOG_SOFTMAX) return nullptr;
        layerSizes.push_back(static_cast<uint16_t>(sizes[layer]));
        // The activation and the bias flag share one byte, and any nonzero bias value sets the
        // flag.
        layerFlags.push_back(static_cast<uint8_t>(activations[layer] | (biases[layer] ? LAYER_BIAS : 0)));
    }
    // The braced shape selects the zyn function of the same name. It views the two local vectors,
    // which live until the call returns.
    return dnnCreateRandom({layerSizes, layerFlags}, seed).release();
}

// The pattern of the one-line calls below: test for null, let the reference select the zyn
// function of the same name, and release the result to the caller, who then owns it. A null result
// can thus mean a null argument or a net that was refused.
dnn* dnnConvert(const dnn* evaluator, int kind) { return evaluator ? dnnConvert(*evaluator, kind).release() : nullptr; }
dnnC* dnnQuantize8(const dnnF* net) { return net ? dnnQuantize8(*net).release() : nullptr; }

nnC* cnnToNnFloat(const cnnC* net) { return net ? cnnToNnFloat(*net).release() : nullptr; }
nnC* innToNnFloat(const innC* net) { return net ? innToNnFloat(*net).release() : nullptr; }
cnnC* nnFloatToCnn(const nnC* net) { return net ? nnFloatToCnn(*net).release() : nullptr; }
innC* nnFloatToInn(const nnC* net) { return net ? nnFloatToInn(*net).release() : nullptr; }
cnnC* innToCnn(const innC* net) { return net ? innToCnn(*net).release() : nullptr; }

dnnC* cnnToDnn(const cnnC* net) { return net ? cnnToDnn(*net).release() : nullptr; }
dnnF* nnFloatToDnn(const nnC* net) { return net ? nnFloatToDnn(*net).release() : nullptr; }

nnC* dnnToNnFloat(const dnn* evaluator) { return evaluator ? dnnToNnFloat(*evaluator).release() : nullptr; }
cnnC* dnnToCnn(const dnn* evaluator) { return evaluator ? dnnToCnn(*evaluator).release() : nullptr; }
cnnC* dnnDowngradeToCnn(const dnnC* net) { return net ? dnnDowngradeToCnn(*net).release() : nullptr; }

cnnC* cnnCopy(const cnnC* net) { return net ? cnnCopy(*net).release() : nullptr; }

cnnC* cnnKeepFirstHalfOutputs(const cnnC* net) { return net ? cnnKeepFirstHalfOutputs(*net).release() : nullptr; }
cnnC* cnnKeepSecondHalfOutputs(const cnnC* net) { return net ? cnnKeepSecondHalfOutputs(*net).release() : nullptr; }
cnnC* cnnDoubleOutputs(const cnnC* net) { return net ? cnnDoubleOutputs(*net).release() : nullptr; }

dnn* dnnKeepFirstHalfOutputs(const dnn* evaluator) {
    return evaluator ? dnnKeepFirstHalfOutputs(*evaluator).release() : nullptr;
}
dnn* dnnKeepSecondHalfOutputs(const dnn* evaluator) {
    return evaluator ? dnnKeepSecondHalfOutputs(*evaluator).release() : nullptr;
}
dnn* dnnDoubleOutputs(const dnn* evaluator) { return evaluator ? dnnDoubleOutputs(*evaluator).release() : nullptr; }

uint16_t findRealStateByName(uint16_t state, const descript3* names, const descript3* otherNames) {
    // realCount means "not found", also when there is no name to look for: with 40 real states the
    // answer is 40. Without `names` there is no count to give, and the result is 0.
    if (!names) return 0;
    if (!otherNames || state >= otherNames->stateCount) return names->realCount;
    return findRealStateByName(*names, stateName(*otherNames, state));
}

cnnC* cnnRemapOutputs(const cnnC* net, const descript3* names, const descript3* newNames) {
    return net && names && newNames ? cnnRemapOutputs(*net, *names, *newNames).release() : nullptr;
}

innC* innRemapOutputs(const innC* net, const descript3* names, const descript3* newNames) {
    return net && names && newNames ? innRemapOutputs(*net, *names, *newNames).release() : nullptr;
}

int dnnPruneOutputs(const dnn* evaluator, const descript3* names, const descript3* newNames, dnn** result) {
    if (!evaluator || !names || !newNames || !result) return DNN_EDIT_NULL_ARGUMENT;
    HeapPtr<dnn> pruned;
    // handOut takes `pruned` by reference and reads it only after the inner call has filled it, so
    // the order in which the arguments are evaluated does not matter.
    return handOut(dnnPruneOutputs(*evaluator, *names, *newNames, pruned), pruned, result);
}

int dnnSelectOutputs(const dnn* evaluator, const descript3* names, const uint16_t* outputs, uint16_t count,
                     dnn** result) {
    // A null `outputs` is refused even when `count` is 0.
    if (!evaluator || !names || !outputs || !result) return DNN_EDIT_NULL_ARGUMENT;
    HeapPtr<dnn> selected;
    return handOut(dnnSelectOutputs(*evaluator, *names, spanOf(outputs, count), selected), selected, result);
}

int dnnAppendOutputUnits(dnnC* net, const uint16_t* outputs, uint16_t count) {
    // The caller's net itself grows. On failure it keeps its old outputs.
    return net && dnnAppendOutputUnits(*net, spanOf(outputs, count)) ? 0 : -1;
}

int dnnMaskWeights(dnn* evaluator, const uint8_t* keep) {
    // The number of bytes read from `keep` comes from the net: one for each input except the bias.
    return evaluator && dnnMaskWeights(*evaluator, spanOf(keep, evaluator->shape().featureCount())) ? 0 : -1;
}

cnnC* concatCnnC(const cnnC* a, const cnnC* b, int mode) {
    if (a && b) return concatCnnC(*a, *b, mode).release();
    const cnnC* only = a ? a : b;
    // With one net missing, a join that shares the hidden layer comes down to a copy of the other
    // net, but a side-by-side join gives null.
    return only && sharesHiddenLayer(mode) ? cloneRecord(*only).release() : nullptr;
}

int dnnSharedLayerMask(const dnn* a, const dnn* b, uint16_t* mask) {
    // Cleared first, so that the mask is defined on each return below.
    if (!mask) return -1;
    *mask = 0;
    // One missing net is no error and leaves the mask at 0; two missing nets are.
    if (!a || !b) return a || b ? 0 : -1;
    const std::optional<uint16_t> found = dnnSharedLayerMask(*a, *b);
    *mask = found.value_or(0);
    // A mask of 0 can come with success as well, so only the return code tells a mismatch apart.
    return found ? 0 : -1;
}

dnn* dnnConcat(const dnn* a, const dnn* b, uint16_t sharedLayerMask) {
    // With one net missing, the result is a clone of the other and the mask is not looked at.
    return a && b ? dnnConcat(*a, *b, sharedLayerMask).release() : dnnClone(a ? a : b);
}

cnnC* cnnAverage(const cnnC* const* nets, uint16_t count) { return cnnAverage(spanOf(nets, count)).release(); }

int cnnCompare(const cnnC* a, const cnnC* b, int* widerScales, float* rowCorrelation, float* firstInputsCorrelation) {
    // Without both nets, the values of a default NetComparison are handed out, verdict included,
    // so the caller's variables are set in either case. The last argument asks for the first
    // inputs' correlation only if the caller has a place for it.
    const NetComparison result = a && b ? cnnCompare(*a, *b, firstInputsCorrelation != nullptr) : NetComparison();
    if (widerScales) *widerScales = result.widerScales;
    if (rowCorrelation) *rowCorrelation = result.rowCorrelation;
    if (firstInputsCorrelation) *firstInputsCorrelation = result.firstInputsCorrelation;
    return result.verdict;
}

double pearsonCorrelation(int count, const float* x, const float* y) {
    return x && y ? pearsonCorrelation(spanOf(x, count), spanOf(y, count)) : 0;
}
