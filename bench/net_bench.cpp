// The dot kernels, one row through each kind of net, and one training step.
#include <benchmark/benchmark.h>

#include "acoustic/net/kernels.h"
#include "acoustic/train/trainers.h"
#include "support/nets.h"
#include "support/training_data.h"

namespace zyn::test {
namespace {

constexpr uint16_t kInputs = 40, kHidden = 256, kOutputs = 121;
constexpr int kRows = 512;  // too many for the branch predictor to learn by heart

template <class Weight>
void dot(benchmark::State& state, FixedKernel<Weight> kernel) {
    const std::vector<int16_t> activations = randomFeatures(kHidden);
    const std::vector<Weight> weights(activations.begin(), activations.end());
    for (auto _ : state) benchmark::DoNotOptimize(kernel(activations.data(), weights.data(), kHidden, 256));
}
BENCHMARK_CAPTURE(dot, int8Plain, selectDotI16I8(false));
BENCHMARK_CAPTURE(dot, int8Simd, selectDotI16I8(true));
BENCHMARK_CAPTURE(dot, int16Plain, selectDotI16I16(false));
BENCHMARK_CAPTURE(dot, int16Simd, selectDotI16I16(true));

template <class Record>
void multiLayerRow(benchmark::State& state) {
    const HeapPtr<dnn> net = dnnAdopt(randomTwoLayerNet<Record>(kInputs, kHidden, kOutputs));
    const std::vector<int16_t> features = randomFeatures(kInputs + kRows);
    int16_t scores[kOutputs];
    size_t row = 0;
    for (auto _ : state) net->score(&features[row++ % kRows], scores);
}
BENCHMARK_TEMPLATE(multiLayerRow, dnnC)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(multiLayerRow, dnnS)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(multiLayerRow, dnnF)->Unit(benchmark::kMicrosecond);

// The arguments are the sizes of the hidden and the output layer; the second pair is that of a small model.
template <class Record>
void trainingSteps(benchmark::State& state, uint16_t (*train)(Record&, trainingSet&, const TrainOptions&)) {
    const auto hidden = static_cast<uint16_t>(state.range(0)), outputs = static_cast<uint16_t>(state.range(1));
    TrainingData data;
    for (int row = 0; row < kRows; ++row) data.add(randomFeatures(kInputs - 1, row), row % outputs);
    const Owned<Record> net = randomTwoLayerNet<Record>(kInputs, hidden, outputs);
    while (state.KeepRunningBatch(kRows)) train(*net, data.set(), {.rate = 0.05f, .epochs = 1, .updateHidden = true});
}
BENCHMARK_CAPTURE(trainingSteps, inFloat, nnTrainFloat)
    ->Args({kHidden, kOutputs})
    ->Args({128, 41})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(trainingSteps, inFixedPoint, cnnTrainFixed)
    ->Args({kHidden, kOutputs})
    ->Args({128, 41})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zyn::test
