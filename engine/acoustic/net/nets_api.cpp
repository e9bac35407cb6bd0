// The public calls of zyn/nets.h.
#include "acoustic/net/cnn.h"
#include "acoustic/net/cpu_features.h"
#include "acoustic/net/dnn.h"
#include "acoustic/net/nn_float.h"

using namespace zyn;

namespace {

template <class Record>
uint32_t layeredWeightCount(const Record* net) {
    return net && viewOf(*net).NetShape::isSound() ? saturate<uint32_t>(viewOf(*net).weightCount()) : 0;
}

template <class Record>
int reportTwoLayerShape(const void* record, const uint16_t** sizes) {
    const auto& net = *static_cast<const Record*>(record);
    if (!viewOf(net).hasTwoLayerShape()) return 0;
    if (sizes) *sizes = net.layerSizes;
    return 1;
}

template <class T>
int reportPerLayer(std::span<const T> entries, const T** out) {
    if (out) *out = entries.data();
    return static_cast<int>(entries.size());
}

}  // namespace

const char* zynGetAccelerated(void) { return accelerationText(); }

void cnnFree(cnnC* net) { RecordDeleter()(net); }
void innFree(innC* net) { RecordDeleter()(net); }
void nnCFree(nnC* net) { RecordDeleter()(net); }
void dnnCFree(dnnC* net) { RecordDeleter()(net); }
void dnnSFree(dnnS* net) { RecordDeleter()(net); }
void dnnFFree(dnnF* net) { RecordDeleter()(net); }

dnnC* dnnCCopy(const dnnC* net) { return net ? cloneRecord(*net).release() : nullptr; }
dnnS* dnnSCopy(const dnnS* net) { return net ? cloneRecord(*net).release() : nullptr; }
dnnF* dnnFCopy(const dnnF* net) { return net ? cloneRecord(*net).release() : nullptr; }

uint32_t dnnWeightCount(const dnnF* net) { return layeredWeightCount(net); }
uint32_t dnnWeightCountC(const dnnC* net) { return layeredWeightCount(net); }
uint32_t dnnWeightCountS(const dnnS* net) { return layeredWeightCount(net); }

cnnEval* cnnInit(const cnnC* net) { return net ? cnnInit(*net).release() : nullptr; }
void cnnEvalFree(cnnEval* evaluator) { heapDelete(evaluator); }

int cnnForward(cnnEval* evaluator, const int16_t* features, int16_t* scores, const uint8_t* mask) {
    if (!evaluator || !features) return -1;
    const std::span<const int16_t> result = cnnForward(*evaluator, features, spanOf(mask, evaluator->scores().size()));
    if (!scores) return static_cast<int>(result.size());
    std::ranges::copy(result, scores);
    return 0;
}

nnCEval* nnCEvalCreate(const nnC* net) { return net ? nnCEvalCreate(*net).release() : nullptr; }
void nnCEvalFree(nnCEval* evaluator) { heapDelete(evaluator); }

float* nnCForward(nnCEval* evaluator, const float* input, float* output, const uint8_t* mask) {
    if (!evaluator || !input) return nullptr;
    const std::span<const float> result = nnCForward(*evaluator, input, spanOf(mask, evaluator->outputs.size()));
    if (output) std::ranges::copy(result, output);
    return output;
}

dnn* dnnCreate(dnnC* int8Net, dnnS* int16Net, dnnF* floatNet) {
    if (int8Net) return dnnCreate(*int8Net).release();
    if (int16Net) return dnnCreate(*int16Net).release();
    return floatNet ? dnnCreate(*floatNet).release() : nullptr;
}

dnn* dnnCreateFromCnn(cnnC* net) { return net ? dnnCreateFromCnn(*net).release() : nullptr; }
dnn* dnnCreateFromNn(nnC* net) { return net ? dnnCreateFromNn(*net).release() : nullptr; }
dnn* dnnClone(const dnn* evaluator) { return evaluator ? dnnClone(*evaluator).release() : nullptr; }

int dnnDestroy(dnn* evaluator) {
    heapDelete(evaluator);
    return 0;
}

int dnnEvaluate(dnn* evaluator, const netIo* input, const netIo* output, const uint8_t* mask) {
    if (!evaluator || !input || !input->data || (output && !output->data)) return 1;
    if (!evaluator->setInput(*input)) return 1;
    evaluator->forward(spanOf(mask, evaluator->shape().outputCount()));
    return output && !evaluator->getOutput(*output) ? 1 : 0;
}

void* dnnGetC(dnn* evaluator, int detach) {
    if (!evaluator || (detach && !evaluator->ownsNet())) return nullptr;
    if (detach) evaluator->disownNet();
    return evaluator->net();
}

int dnnGetType(const dnn* evaluator) { return evaluator ? evaluator->kind() : 0; }
int dnnGetInputSize(const dnn* evaluator) { return evaluator ? evaluator->shape().sizes.front() : 0; }
int dnnGetOutputSize(const dnn* evaluator) {
    return evaluator ? static_cast<int>(evaluator->shape().outputCount()) : 0;
}

int dnnGetLayerSizes(const dnn* evaluator, const uint16_t** sizes) {
    return evaluator ? reportPerLayer(evaluator->shape().sizes, sizes) : 0;
}

int dnnGetLayerFlags(const dnn* evaluator, const uint8_t** flags) {
    return evaluator ? reportPerLayer(evaluator->shape().flags, flags) : 0;
}

int dnnGetWorkSize(const dnn* evaluator) {
    constexpr size_t kHeaderBytes = 4;  // the same in every build
    if (!evaluator) return 0;
    const size_t valueBytes = evaluator->kind() == DNN_FLOAT ? sizeof(float) : sizeof(int16_t);
    return static_cast<int>(kHeaderBytes + valueBytes * evaluator->shape().activationCount());
}

int dnnIsTwoLayerShape(int kind, const void* net, const uint16_t** sizes) {
    if (net && kind == DNN_INT8) return reportTwoLayerShape<dnnC>(net, sizes);
    return net && kind == DNN_FLOAT ? reportTwoLayerShape<dnnF>(net, sizes) : 0;
}
