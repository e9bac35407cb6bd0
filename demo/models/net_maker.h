// Trains the net of an acoustic model with the engine's own trainer. The same examples always give the same net.
#pragma once

#include <functional>

#include "demo/models/examples.h"
#include "runtime/records/nets.h"

namespace zyn::demo {

struct NetRecipe {
    uint16_t hiddenUnits;
    size_t epochs;
    float firstRate;
    float lastRate;
    std::function<void(size_t epoch, const nnC& net)> onEpoch;
};

// The net takes the front end's rows as they are.
Owned<nnC> trainNet(const Examples& examples, const NetRecipe& recipe);

// The net with these added to the log-odds of its outputs. It has one more hidden unit.
Owned<nnC> withOutputBiases(const nnC& net, std::span<const float> biases);

}  // namespace zyn::demo
