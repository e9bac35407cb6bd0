/*
 * Times sample rate conversion as a stream: one converter, made before the timing starts, takes
 * the same piece of noise fifty times per iteration and keeps its state throughout.
 */
#include <benchmark/benchmark.h>

#include "support/signals.h"
#include "tools/resample/sample_converter.h"

namespace zyn {
namespace {

// One second of audio to 16 kHz, in pieces of 20 ms.
void resampleOneSecond(benchmark::State& state) {
    const auto inputRate = static_cast<uint32_t>(state.range(0));
    const auto converter = SampleConvertState::create(inputRate, test::kSamplesPerSecond);
    const test::Samples piece = test::noise(inputRate / 50, 3000);
    test::Samples output;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            // The output is sized for this piece before converting; at 44100 Hz a piece is 882
            // samples.
            output.resize(converter->pending(piece.size()));
            converter->convert(piece, output);
            benchmark::DoNotOptimize(output.data());
        }
    }
}
BENCHMARK(resampleOneSecond)->Arg(8000)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zyn
