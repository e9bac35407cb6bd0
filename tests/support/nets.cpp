#include "support/nets.h"

#include "acoustic/net/net_draft.h"
#include "runtime/base/random.h"

namespace zyn::test {
namespace {

// From -limit to limit.
int drawWithin(ranState& random, int limit) { return static_cast<int>(ran_arr_next(random) % (2 * limit + 1)) - limit; }

double activate(uint8_t activation, double sum) {
    switch (activation) {
        case ACT_SIGMOID:
            return 1 / (1 + std::exp(-sum));
        case ACT_LOG_SIGMOID:
            return -std::log1p(std::exp(-sum));
        case ACT_RELU:
            return std::max(sum, 0.0);
        default:
            return sum;
    }
}

}  // namespace

template <class Record>
Owned<Record> randomNet(const std::vector<LayerRecipe>& layers, int32_t seed) {
    using Weight = typename Record::Weight;
    constexpr int kLimit = sizeof(Weight) == 1 ? 127 : 4096;
    constexpr double kStep = std::is_integral_v<Weight> ? 1 : 0.5 / kLimit;
    const HeapPtr<ranState> random = ran_start(seed);

    NetDraft<Weight> draft;
    for (const LayerRecipe& layer : layers) draft.addLayer(layer.size, layer.flags);
    for (size_t layer = 1; layer < layers.size(); ++layer) {
        for (size_t unit = 0; unit < draft.shape().unitCount(layer); ++unit) {
            const auto scale = static_cast<uint16_t>(224 + drawWithin(*random, 32));
            for (Weight& weight : draft.addRow(layers[layer - 1].size, scale)) {
                weight = static_cast<Weight>(drawWithin(*random, kLimit) * kStep);
            }
        }
    }
    return draft.template finish<Record>();
}

template Owned<cnnC> randomNet(const std::vector<LayerRecipe>&, int32_t);
template Owned<innC> randomNet(const std::vector<LayerRecipe>&, int32_t);
template Owned<nnC> randomNet(const std::vector<LayerRecipe>&, int32_t);
template Owned<dnnC> randomNet(const std::vector<LayerRecipe>&, int32_t);
template Owned<dnnS> randomNet(const std::vector<LayerRecipe>&, int32_t);
template Owned<dnnF> randomNet(const std::vector<LayerRecipe>&, int32_t);

std::vector<int16_t> randomFeatures(size_t count, int32_t seed) {
    const HeapPtr<ranState> random = ran_start(seed);
    std::vector<int16_t> features(count);
    for (int16_t& feature : features) feature = wrap16(drawWithin(*random, kOneQ12));
    return features;
}

std::vector<int16_t> scoresOf(const cnnC& net, const std::vector<int16_t>& features, OutputMask mask) {
    const HeapPtr<cnnEval> evaluator = cnnInit(net);
    const std::span<const int16_t> scores = cnnForward(*evaluator, features.data(), mask);
    return {scores.begin(), scores.end()};
}

std::vector<int16_t> scoresOf(dnn& evaluator, const std::vector<int16_t>& features, OutputMask mask) {
    std::vector<int16_t> scores(evaluator.shape().outputCount());
    evaluator.score(features.data(), scores.data(), mask);
    return scores;
}

template <class Weight>
ReferenceNet::ReferenceNet(const NetView<Weight>& net) {
    constexpr double kDivisor = sizeof(Weight) == 1 ? 512.0 * 128 : 512.0 * 4096;
    size_t nextWeight = 0, nextScale = 0;
    for (size_t layer = 1; layer < net.sizes.size(); ++layer) {
        layers.push_back({(net.flags[layer - 1] & LAYER_BIAS) != 0, static_cast<uint8_t>(net.flags[layer] & 7), {}});
        layers.back().rows.resize(net.sizes[layer] - (net.flags[layer] & LAYER_BIAS ? 1 : 0));
        for (std::vector<double>& row : layers.back().rows) {
            const double factor = std::is_integral_v<Weight> ? net.scales[nextScale++] / kDivisor : 1;
            while (row.size() < net.sizes[layer - 1]) row.push_back(net.weights[nextWeight++] * factor);
        }
    }
}

template ReferenceNet::ReferenceNet(const NetView<int8_t>&);
template ReferenceNet::ReferenceNet(const NetView<int16_t>&);
template ReferenceNet::ReferenceNet(const NetView<float>&);

std::vector<double> ReferenceNet::outputs(const std::vector<int16_t>& features) const {
    std::vector<double> values;
    for (const int16_t feature : features) values.push_back(feature / 4096.0);
    for (const Layer& layer : layers) {
        std::vector<double> units;
        for (const std::vector<double>& row : layer.rows) {
            double sum = layer.biasBelow && !row.empty() ? row.back() : 0;
            for (size_t i = 0; i + layer.biasBelow < row.size(); ++i) sum += row[i] * values[i];
            units.push_back(activate(layer.activation, sum));
        }
        values = units;
    }
    return values;
}

}  // namespace zyn::test
