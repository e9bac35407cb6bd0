// Knuth's lagged-Fibonacci generator (lags 100 and 37, modulo 2^30) with its 2002 seeding.
// The state is a value: each user seeds its own, so a seed always gives the same sequence.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "runtime/base/heap.h"

namespace zyn {

inline constexpr uint32_t kRandomModulus = 1u << 30;

struct ranState {
    static constexpr int kLongLag = 100;
    static constexpr int kBatchSize = 1009;  // of which only the first kLongLag are handed out

    int32_t nextIndex;
    std::array<uint32_t, kLongLag> lagState;
    std::array<uint32_t, kBatchSize> batch;
};

HeapPtr<ranState> ran_start(int32_t seed);

// The next value, below kRandomModulus.
uint32_t ran_arr_next(ranState& state);

// Fills `output`, which has room for kLongLag values or more, and advances the state past them.
void ran_array(ranState& state, std::span<uint32_t> output);

// Frees a state before its owner would.
inline void ran_free(HeapPtr<ranState>& state) { state.reset(); }

}  // namespace zyn
