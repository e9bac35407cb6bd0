// What the whole engine costs with the English model: processor time, allocations and memory, and compiling phrases.
#include <ctime>

#include "figures.h"
#include "phrases.h"
#include "support/allocation_meter.h"
#include "support/english.h"
#include "support/front_ends.h"

namespace zyn::test {
namespace {

constexpr size_t kPhraseCount = 10;

// Without a pause, and without any of the commands.
Samples unbrokenSpeech() {
    constexpr const char* kText =
        "when the ferry finally left the harbour most of the passengers were already asleep below deck and only a few "
        "children stayed outside to watch the gulls that followed the ship until the coast had sunk behind the waves";
    Samples audio;
    for (const char* voice : kVoices) {
        const Room room = {.noiseSigma = 250, .quietBeforeMs = 0, .quietAfterMs = 0};
        audio = joined({audio, synthesise(kText, {voice}, room).samples});
    }
    audio.resize(audio.size() / kBufferSamples * kBufferSamples);
    return audio;
}

// Built by another recogniser, so that the pronunciation model and the compiler stay out of the measurements.
void saveSpotter(const std::string& path) {
    EnglishRecognizer builder;
    const SearchPtr spotter = builder.spotterFor({kCommands.begin(), kCommands.begin() + kPhraseCount});
    builder.checked(zynSearchSaveToFile(builder.session(), spotter.get(), path.c_str()));
}

void decode(EnglishRecognizer& english, const Samples& audio) {
    for (size_t fed = 0; fed < audio.size(); fed += kBufferSamples) {
        zynRecogStatus_t status = RECOG_SILENCE;
        english.checked(
            zynRecogPipe(english.session(), english.recog(), kBufferSamples, &audio[fed], RECOG_PIPE_DECODE, &status));
    }
}

Figures listening() {
    constexpr size_t kRounds = 20;
    const Samples audio = unbrokenSpeech();
    const TempFolder folder;
    const std::string searchPath = folder.file("commands.search");
    saveSpotter(searchPath);

    const AllocationMeter heap;
    EnglishRecognizer english;
    english.attach(english.owned(zynSearchCreateFromFile(english.session(), english.recog(), searchPath.c_str(), 1)));
    decode(english, audio);

    const int64_t allocationsWhenWarm = heap.allocations();
    const std::clock_t start = std::clock();
    for (size_t round = 0; round < kRounds; ++round) decode(english, audio);
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;

    const auto samples = static_cast<double>(kRounds * audio.size());
    return {{"cpu_ms_per_audio_s", cpuMs / (samples / kSamplesPerSecond)},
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
