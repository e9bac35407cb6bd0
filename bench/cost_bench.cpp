// What the whole engine costs with the English model: processor time, allocations and memory, and compiling phrases.
#include "figures.h"
#include "listening.h"
#include "phrases.h"
#include "support/allocation_meter.h"
#include "support/front_ends.h"

namespace zyn::test {
namespace {

Figures listening() {
    constexpr size_t kRounds = 20;
    const Samples audio = unbrokenSpeech();
    const TempFolder folder;
    const std::string searchPath = folder.file("commands.search");
    saveSpotter(searchPath);

    const AllocationMeter heap;
    EnglishRecognizer english;
    attachSpotter(english, searchPath);
    decode(english, audio);

    const int64_t allocationsWhenWarm = heap.allocations();
    const double cpuMs = cpuMsPerAudioSecond(english, audio, kRounds);

    const auto samples = static_cast<double>(kRounds * audio.size());
    return {{"cpu_ms_per_audio_s", cpuMs},
            {"allocations_per_frame",
             static_cast<double>(heap.allocations() - allocationsWhenWarm) / (samples / kFrameShift)},
            {"engine_peak_kib", static_cast<double>(heap.peakBytes()) / 1024}};
}
FIGURES(listening);

// From the phrases' texts to the search, with the pronunciation model already loaded.
void compile_1000_ms(benchmark::State& state) {
    const std::vector<std::string> phrases = threeWordPhrases(1000, " ");
    EnglishRecognizer english;
    english.pronuns();
    for (auto _ : state) benchmark::DoNotOptimize(english.spotterFor(phrases));
}
BENCHMARK(compile_1000_ms)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zyn::test
