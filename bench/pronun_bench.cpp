// The English pronunciation model: loading it, and pronouncing phrases as the service does.
#include <benchmark/benchmark.h>

#include <random>

#include "demo/models/english.h"
#include "support/pronun_models.h"
#include "support/session.h"

namespace zyn {
namespace {

test::PronunsPtr loadEnglish(benchmark::State& state, zynSession_t* session) {
    test::PronunsPtr pronuns(zynPronunCreateFromFile(session, test::englishPronunPath(), 0));
    if (!pronuns) state.SkipWithError(zynGetLastError(session));
    return pronuns;
}

std::vector<std::string> threeWordPhrases(size_t count) {
    std::vector<std::string> words;
    for (const auto& entry : demo::readEnglishDictionary(test::englishDictionaryPath())) words.push_back(entry.first);
    std::mt19937 random(1);
    std::vector<std::string> phrases(count);
    for (std::string& phrase : phrases) {
        for (const char* joint : {"", "_", "_"}) phrase += joint + words[random() % words.size()];
    }
    return phrases;
}

void pronun_load_ms(benchmark::State& state) {
    const test::Session session;
    for (auto _ : state) benchmark::DoNotOptimize(loadEnglish(state, session));
}
BENCHMARK(pronun_load_ms)->Unit(benchmark::kMillisecond);

void pronounce_1000_ms(benchmark::State& state) {
    const test::Session session;
    const test::PronunsPtr pronuns = loadEnglish(state, session);
    const std::vector<std::string> phrases = threeWordPhrases(1000);
    for (auto _ : state) {
        for (const std::string& phrase : phrases) {
            benchmark::DoNotOptimize(zynPronunCompute(session, pronuns.get(), phrase.c_str(), 3, nullptr, nullptr));
        }
    }
}
BENCHMARK(pronounce_1000_ms)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zyn
