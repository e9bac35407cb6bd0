// The evaluator of a multi-layer net of any weight kind. It borrows or owns its net, and allocates nothing after it is
// made. The activations stay between calls, so the outputs can be read again in another form.
#pragma once

#include "acoustic/net/net_view.h"
#include "runtime/objects/owned.h"

struct dnn {
    virtual ~dnn() = default;

    // DNN_INT8, DNN_FLOAT or DNN_INT16.
    virtual int kind() const = 0;
    virtual zyn::NetShape shape() const = 0;

    // A dnnC, dnnF or dnnS; zyn::visitNet knows which.
    virtual void* net() const = 0;
    virtual bool ownsNet() const = 0;

    // From now on the net is the caller's to free.
    virtual void disownNet() = 0;

    // False for a mode that does not exist in that direction; nothing is written then.
    virtual bool setInput(const netIo& input) = 0;
    virtual bool getOutput(const netIo& output) const = 0;

    virtual void forward(zyn::OutputMask mask) = 0;

    // The three in one, from shape().featureCount() Q12 features to shape().outputCount() scores.
    void score(const int16_t* features, int16_t* scores, zyn::OutputMask mask = {});
};

namespace zyn {

// Each is null for a net that is not sound. `Record` is dnnC, dnnS or dnnF.

template <class Record>
HeapPtr<dnn> dnnCreate(Record& net);

// An evaluator that owns the net. Accepts null.
template <class Record>
HeapPtr<dnn> dnnAdopt(Owned<Record> net);

// Evaluators that share the arrays of a two-layer net.
HeapPtr<dnn> dnnCreateFromCnn(cnnC& net);
HeapPtr<dnn> dnnCreateFromNn(nnC& net);

HeapPtr<dnn> dnnClone(const dnn& evaluator);

// Calls `visit` with the evaluator's net as the record that it is.
template <class Visit>
decltype(auto) visitNet(const dnn& evaluator, Visit visit) {
    if (evaluator.kind() == DNN_INT8) return visit(*static_cast<dnnC*>(evaluator.net()));
    if (evaluator.kind() == DNN_INT16) return visit(*static_cast<dnnS*>(evaluator.net()));
    return visit(*static_cast<dnnF*>(evaluator.net()));
}

template <class Record>
inline constexpr int kDnnKind = std::is_same_v<Record, dnnC>   ? DNN_INT8
                                : std::is_same_v<Record, dnnS> ? DNN_INT16
                                                               : DNN_FLOAT;

// The evaluator's net if it is of this kind; otherwise null.
template <class Record>
Record* netAs(const dnn& evaluator) {
    return evaluator.kind() == kDnnKind<Record> ? static_cast<Record*>(evaluator.net()) : nullptr;
}

// Likewise, but takes it from an evaluator that owns it.
template <class Record>
Owned<Record> takeNet(HeapPtr<dnn> evaluator) {
    Owned<Record> net(evaluator && evaluator->ownsNet() ? netAs<Record>(*evaluator) : nullptr);
    if (net) evaluator->disownNet();
    return net;
}

// Calls `visit` with both nets, which must be of one kind.
template <class Visit>
decltype(auto) visitNets(const dnn& first, const dnn& second, Visit visit) {
    return visitNet(first, [&]<class Record>(Record& net) { return visit(net, *static_cast<Record*>(second.net())); });
}

// Names on the standard error stream each scale that a reader of signed values would take for negative.
void reportHugeScales(std::span<const uint16_t> scales);

}  // namespace zyn
