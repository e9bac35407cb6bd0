// One iteration is one second of audio, so the times read as CPU per second of audio.
#include <benchmark/benchmark.h>

#include "acoustic/detect/speech_detector.h"
#include "acoustic/frontend/feature_extractor.h"
#include "support/front_ends.h"
#include "support/nets.h"
#include "support/signals.h"

namespace zyn::test {
namespace {

constexpr size_t kSeconds = 30;  // too many for the branch predictor to learn by heart
constexpr size_t kBufferSamples = kSamplesPerSecond / 10;

// Feeds the audio in buffers, as the service does, and hands each batch of rows and energies to `use`.
template <class Use>
void listen(benchmark::State& state, featureExtractor& extractor, Use use) {
    const size_t length = kSeconds * kSamplesPerSecond;
    const Samples audio = mixed(noise(length, 300), tone(length, 440, 2000));
    const uint32_t capacity = kBufferSamples / kFrameShift + 1 + extractor.contextFrames;
    FrameBlock frames = extractor.allocFrames(capacity);
    HeapVector<int16_t> energies = extractor.allocEnergy(capacity);

    size_t position = 0;
    for (auto _ : state) {
        for (size_t fed = 0; fed < kSamplesPerSecond; fed += kBufferSamples) {
            uint32_t count = 0;
            extractor.process(nullptr, false, std::span(audio).subspan(position, kBufferSamples), frames.rows(),
                              energies, count);
            use(frames.rows().first(count), std::span(energies).first(count));
            position = (position + kBufferSamples) % length;
        }
    }
}

void discard(FeatureRows rows, std::span<const int16_t>) { benchmark::DoNotOptimize(rows); }

void mfcc(benchmark::State& state, uint16_t flags) {
    featureExtractor extractor;
    featureExtractorInitMfcc(extractor, nullptr, makeMfccConfig(flags));
    listen(state, extractor, discard);
}
BENCHMARK_CAPTURE(mfcc, usual, kMfccFlags)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mfcc, noFlags, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mfcc, log512, kMfccFlags | MFCC_LOG512)->Unit(benchmark::kMillisecond);

void filterBank(benchmark::State& state) {
    featureExtractor extractor;
    featureExtractorInitFbank(extractor, nullptr, makeFbankConfig(), kFbankContext, kFbankContext);
    listen(state, extractor, discard);
}
BENCHMARK(filterBank)->Unit(benchmark::kMillisecond);

// What a quiet room costs: no row reaches the net.
void mfccAndDetector(benchmark::State& state) {
    featureExtractor extractor;
    featureExtractorInitMfcc(extractor, nullptr, makeMfccConfig());
    const auto detector = sdetCreate(extractor.framePeriodMs, kSdetDefaults, extractor.featureDim);
    listen(state, extractor, [&](FeatureRows rows, std::span<const int16_t> energies) {
        SpeechRuns runs;
        if (sdetProcess(*detector, energies, rows, runs) >= SDET_END) sdetReset(*detector, false, true);
    });
}
BENCHMARK(mfccAndDetector)->Unit(benchmark::kMillisecond);

// What speech costs before the decoder: every row is scored, for every output.
void mfccAndNet(benchmark::State& state) {
    featureExtractor extractor;
    featureExtractorInitMfcc(extractor, nullptr, makeMfccConfig());
    const auto net = randomTwoLayerNet(kMfccFeatureDim + 1, 256, 121);
    const auto evaluator = cnnInit(*net);
    listen(state, extractor, [&](FeatureRows rows, std::span<const int16_t>) {
        for (uint32_t i = 0; i < rows.count; ++i) benchmark::DoNotOptimize(cnnForward(*evaluator, rows[i].data()));
    });
}
BENCHMARK(mfccAndNet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zyn::test
