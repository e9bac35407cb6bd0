// Nets from one weight kind or record to another. zyn/net_edit.h describes each call; all are null for an unsound net.
#pragma once

#include "acoustic/net/dnn.h"

namespace zyn {

// `shape` gives each layer's size and flags. Null when it has more weights than a record can hold.
Owned<dnnF> dnnCreateRandom(const NetShape& shape, int32_t seed);

HeapPtr<dnn> dnnConvert(const dnn& evaluator, int kind);
Owned<dnnC> dnnQuantize8(const dnnF& net);

Owned<nnC> cnnToNnFloat(const cnnC& net);
Owned<nnC> innToNnFloat(const innC& net);
Owned<cnnC> nnFloatToCnn(const nnC& net);
Owned<innC> nnFloatToInn(const nnC& net);
Owned<cnnC> innToCnn(const innC& net);

// The speaker nets' quantiser: a row's bound becomes 128, not 127.
Owned<cnnC> speakerNnToCnn(const nnC& net);

Owned<dnnC> cnnToDnn(const cnnC& net);
Owned<dnnF> nnFloatToDnn(const nnC& net);

Owned<nnC> dnnToNnFloat(const dnn& evaluator);
Owned<cnnC> dnnToCnn(const dnn& evaluator);
Owned<cnnC> dnnDowngradeToCnn(const dnnC& net);

}  // namespace zyn
