// Figures that are measured once and have names of their own, such as rates of error. scripts/bench prints them.
#pragma once

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace zyn::test {

using Figures = benchmark::UserCounters;

template <Figures (*measure)()>
void reportFigures(benchmark::State& state) {
    try {
        for (auto _ : state) state.counters = measure();
    } catch (const std::runtime_error& error) {
        state.SkipWithError(error.what());
    }
}

}  // namespace zyn::test

// Registers a function that measures once and returns its figures: {{"spot_rate", 0.97}, {"wrong_rate", 0.01}}.
#define FIGURES(measure) BENCHMARK(zyn::test::reportFigures<measure>)->Name(#measure)->Iterations(1)
