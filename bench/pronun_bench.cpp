// The English pronunciation model: loading it, and pronouncing phrases as the service does.
#include <benchmark/benchmark.h>

#include "support/pronun_models.h"
#include "support/session.h"

namespace zyn {
namespace {

test::PronunsPtr loadEnglish(benchmark::State& state, zynSession_t* session) {
    test::PronunsPtr pronuns(zynPronunCreateFromFile(session, test::englishPronunPath(), 0));
    if (!pronuns) state.SkipWithError(zynGetLastError(session));
    return pronuns;
}

void pronun_load_ms(benchmark::State& state) {
    const test::Session session;
    // The model is a temporary that is released within the iteration, so the time covers freeing
    // it as well as loading it.
    for (auto _ : state) benchmark::DoNotOptimize(loadEnglish(state, session));
}
BENCHMARK(pronun_load_ms)->Unit(benchmark::kMillisecond);

void pronounce_1000_ms(benchmark::State& state) {
    const test::Session session;
    // Loaded once, outside the timing. If that fails, the benchmark is already marked as skipped
    // and the loop below runs no iteration, so the null model is never used.
    const test::PronunsPtr pronuns = loadEnglish(state, session);
    const std::vector<std::string> phrases = test::threeWordPhrases(1000, "_");
    for (auto _ : state) {
        // One iteration covers the whole list, so a reading of 4 ms means 4 µs per phrase.
        for (const std::string& phrase : phrases) {
            benchmark::DoNotOptimize(zynPronunCompute(session, pronuns.get(), phrase.c_str(), 3, nullptr, nullptr));
        }
    }
}
BENCHMARK(pronounce_1000_ms)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zyn
