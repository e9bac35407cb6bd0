// Random nets for tests, and a plain double-precision pass to judge the engine's by.
#pragma once

#include <vector>

#include "acoustic/net/cnn.h"
#include "acoustic/net/dnn.h"

namespace zyn::test {

struct LayerRecipe {
    uint16_t size;  // a bias unit included
    uint8_t flags;
};

// A net of any of the six records, with weights within ±0.5. The two-layer records take three layers and no flags.
template <class Record>
Owned<Record> randomNet(const std::vector<LayerRecipe>& layers, int32_t seed = 1);

// A net of the two-layer shape; `inputs` includes the bias input.
template <class Record = cnnC>
Owned<Record> randomTwoLayerNet(uint16_t inputs, uint16_t hidden, uint16_t outputs, int32_t seed = 1) {
    const auto& flags = kTwoLayerFlags<typename Record::Weight>;
    return randomNet<Record>({{inputs, flags[0]}, {hidden, flags[1]}, {outputs, flags[2]}}, seed);
}

// A fixed-point net whose scales and weights follow a formula, so that its results can be worked out elsewhere.
template <class Record>
Owned<Record> patternedNet(const std::vector<LayerRecipe>& layers) {
    using Weight = typename Record::Weight;
    constexpr int kLimit = sizeof(Weight) == 1 ? 127 : 4096;
    Owned<Record> net = randomNet<Record>(layers);
    for (int row = 0; row < net->scaleCount; ++row) net->scales[row] = static_cast<uint16_t>(400 + 30 * row);
    for (int i = 0; i < std::ssize(net->weightSpan()); ++i) {
        net->weights[i] = static_cast<Weight>((37 * i * i + 11) % (2 * kLimit + 1) - kLimit);
    }
    return net;
}

// Q12 values within ±1.
std::vector<int16_t> randomFeatures(size_t count, int32_t seed = 1);

// What the engine's evaluators make of a row. The features beyond the net's inputs are ignored.
std::vector<int16_t> scoresOf(const cnnC& net, const std::vector<int16_t>& features, OutputMask mask = {});
std::vector<int16_t> scoresOf(dnn& evaluator, const std::vector<int16_t>& features, OutputMask mask = {});

// A net as nested vectors of the weights that its evaluator applies.
struct ReferenceNet {
    struct Layer {
        bool biasBelow;
        uint8_t activation;  // any but ACT_LOG_SOFTMAX
        std::vector<std::vector<double>> rows;
    };
    std::vector<Layer> layers;

    template <class Weight>
    explicit ReferenceNet(const NetView<Weight>& net);

    // The last layer's values; of a log-sigmoid layer, natural logarithms.
    std::vector<double> outputs(const std::vector<int16_t>& features) const;
};

}  // namespace zyn::test
