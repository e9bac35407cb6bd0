// Nets with some of their outputs dropped, repeated or reordered. An output keeps its row and scale, and so its score.
// zyn/net_edit.h describes each call; all fail for an unsound net.
#pragma once

#include "acoustic/names/names.h"
#include "acoustic/net/dnn.h"
#include "zyn/net_edit.h"

namespace zyn {

Owned<cnnC> cnnCopy(const cnnC& net);

Owned<cnnC> cnnKeepFirstHalfOutputs(const cnnC& net);
Owned<cnnC> cnnKeepSecondHalfOutputs(const cnnC& net);
Owned<cnnC> cnnDoubleOutputs(const cnnC& net);
HeapPtr<dnn> dnnKeepFirstHalfOutputs(const dnn& evaluator);
HeapPtr<dnn> dnnKeepSecondHalfOutputs(const dnn& evaluator);
HeapPtr<dnn> dnnDoubleOutputs(const dnn& evaluator);

// realCount, which is no output, when there is none of that name.
uint16_t findRealStateByName(const Names& names, std::string_view name);

Owned<cnnC> cnnRemapOutputs(const cnnC& net, const Names& names, const Names& newNames);
Owned<innC> innRemapOutputs(const innC& net, const Names& names, const Names& newNames);

// Each answers a DNN_EDIT_ code and sets `result` only on success.
int dnnPruneOutputs(const dnn& evaluator, const Names& names, const Names& newNames, HeapPtr<dnn>& result);
int dnnSelectOutputs(const dnn& evaluator, const Names& names, std::span<const uint16_t> outputs, HeapPtr<dnn>& result);

// These two change the net itself, or answer false and leave it alone.
bool dnnAppendOutputUnits(dnnC& net, std::span<const uint16_t> outputs);
bool dnnMaskWeights(dnn& evaluator, std::span<const uint8_t> keep);

}  // namespace zyn
