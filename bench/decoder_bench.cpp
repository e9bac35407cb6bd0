// Decoding alone: the frame step and the spot decision, on scores that are ready. An iteration is one second of audio.
#include <benchmark/benchmark.h>

#include <random>

#include "recog/decoder/fast_search.h"
#include "recog/decoder/nbest_search.h"
#include "support/decoding.h"
#include "support/names.h"
#include "support/search_sketch.h"

namespace zyn {
namespace {

// Since 1000 / 15 is about 66.7, the count is rounded up, and one iteration decodes 1005 ms.
constexpr int kFramesPerSecond = 67;  // of 15 ms
constexpr uint16_t kOutputs = 128;
constexpr size_t kStatesPerPhrase = 24;  // eight phones

// The fixed seed gives the same phrases on every run. Slots are drawn phrase by phrase, so a list
// of 10 is the beginning of a list of 100 and differs from it in size alone.
test::SearchSketch phraseList(int64_t count, bool spotting) {
    std::mt19937 random(1);
    test::SearchSketch sketch{.spotting = spotting, .outputs = kOutputs};
    sketch.frameMs = 15;
    if (spotting) sketch.flags |= kSearchHasSpotParams;
    for (int64_t phrase = 0; phrase < count; ++phrase) {
        std::vector<uint16_t> slots(kStatesPerPhrase);
        // The remainder keeps every phrase state below the last kFillerSlots outputs.
        for (uint16_t& slot : slots) slot = random() % (kOutputs - kFillerSlots);
        sketch.addPhrase(std::to_string(phrase), slots,
                         {.minFrames = 2, .maxFrames = 12, .penalty = -58, .startScore = -500});
    }
    return sketch;
}

// Like speech that is none of the phrases: every few frames another slot is likely, and the rest drift.
std::vector<std::vector<int16_t>> babble(int frames) {
    std::mt19937 random(2);
    std::vector<std::vector<int16_t>> scores;
    std::vector<int16_t> frame(kOutputs);
    for (int index = 0; index < frames; ++index) {
        // Frames 0, 4, 8 and so on draw new scores and then raise one output to -200; the three
        // frames after each repeat it unchanged, because `frame` outlives the loop body.
        if (index % 4 == 0) {
            for (int16_t& score : frame) score = static_cast<int16_t>(test::kMissScore + random() % 8000);
            frame[random() % kOutputs] = -200;
        }
        scores.push_back(frame);
    }
    return scores;
}

template <class Step>
void run(benchmark::State& state, Decoder& decoder, Step step) {
    // The 2010 frames are drawn before the timed loop and used in a circle. `next` and the
    // decoder's state carry over from one iteration to the next, so successive iterations hear
    // different seconds.
    const auto scores = babble(30 * kFramesPerSecond);
    size_t next = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerSecond; ++frame, next = (next + 1) % scores.size()) {
            // The step searches whatever the score vector holds, so the copy has to come first.
            // Its time is part of the measurement.
            std::copy(scores[next].begin(), scores[next].end(), decoder.scoreVector().begin());
            step();
        }
    }
}

void spotPhrases(benchmark::State& state) {
    const auto search = phraseList(state.range(0), true).build();
    const auto delayMs = static_cast<uint16_t>(state.range(1));
    const auto decoder =
        initFastSearch(*search, {}, {.beam = 500, .absoluteBeam = 500, .shortPenalty = 0.001f, .endDelayMs = delayMs});
    run(state, *decoder, [&] {
        decoder->searchFrame();
        benchmark::DoNotOptimize(decoder->checkSpotResult({}));
    });
    const auto processed = static_cast<double>(decoder->statistics().activeSum);
    state.counters["activeStates"] = processed / static_cast<double>(decoder->absoluteFrame());
    // A rate divides the count by the processor time, and the inversion turns that into seconds
    // per active state: 1,000,000 states in 0.01 s read as 10 ns.
    state.counters["perState"] = {processed, benchmark::Counter::kIsRate | benchmark::Counter::kInvert};
}
BENCHMARK(spotPhrases)
    ->ArgNames({"phrases", "delayMs"})
    ->ArgsProduct({{10, 100, 1000}, {kDelayAsap, 200}})
    ->Unit(benchmark::kMillisecond);

void listHypotheses(benchmark::State& state) {
    const auto names = test::makeNames();
    const Names* const list[] = {names.get()};
    auto sketch = phraseList(state.range(0), false);
    // The sketch and the list hold plain pointers to the names, which are declared first and so
    // are destroyed after the search and the decoder.
    sketch.names = names.get();
    const auto search = sketch.build();
    const auto decoder =
        createNbestState(*search, list, {.shortPenalty = 0.001f, .longPenalty = 0.05f, .nbest = MAXBEST});
    run(state, *decoder, [&] {
        // The check stands before the search step, so the decoder starts afresh when its frame
        // count reaches 201, three seconds in, and the hypotheses don't span the whole run.
        if (decoder->frame() == 3 * kFramesPerSecond) decoder->restart();
        decoder->nbestSearchFrame();
    });
}
BENCHMARK(listHypotheses)->ArgName("phrases")->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zyn
