// Two nets as one, which gives the first net's outputs and then the second's. zyn/net_edit.h describes each call.
#pragma once

#include <optional>

#include "acoustic/net/dnn.h"
#include "zyn/net_edit.h"

namespace zyn {

// `mode` is a CNN_JOIN_ value.
Owned<cnnC> concatCnnC(const cnnC& a, const cnnC& b, int mode);
constexpr bool sharesHiddenLayer(int mode) { return mode == CNN_JOIN_FIRST_HIDDEN || mode == CNN_JOIN_SECOND_HIDDEN; }

std::optional<uint16_t> dnnSharedLayerMask(const dnn& a, const dnn& b);
HeapPtr<dnn> dnnConcat(const dnn& a, const dnn& b, uint16_t sharedLayerMask);

// Whether the nets take the same inputs and apply the same tables to them.
bool areCompatible(const cnnC& a, const cnnC& b);

}  // namespace zyn
