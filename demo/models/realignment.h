// Cutting every phone into equal thirds is only a first guess at where its states lie. A net that has learnt from that
// guess knows better, and learns sharper states from its own answer.
#pragma once

#include "demo/models/examples.h"
#include "runtime/records/nets.h"

namespace zyn::demo {

// The examples' states in the same order, but with each boundary moved by a few frames to where the net scores best.
std::vector<int16_t> realignedStates(const Examples& examples, const cnnC& net);

}  // namespace zyn::demo
