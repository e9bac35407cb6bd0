#include "runtime/base/random.h"

#include <algorithm>

namespace zyn {
namespace {

constexpr int kLongLag = ranState::kLongLag;
constexpr int kShortLag = 37;
constexpr int kSeedingRounds = 70;
constexpr int kWarmUpBatches = 10;

// Seeding raises z to a power modulo z^100 + z^37 + 1. This has room for a square before its reduction.
using Polynomial = std::array<uint32_t, 2 * kLongLag - 1>;

uint32_t modDiff(uint32_t x, uint32_t y) { return (x - y) & (kRandomModulus - 1); }

Polynomial bootstrap(uint32_t seed) {
    Polynomial terms{};
    uint32_t term = (seed + 2) & (kRandomModulus - 2);
    for (int j = 0; j < kLongLag; ++j) {
        terms[j] = term;
        term *= 2;
        if (term >= kRandomModulus) term -= kRandomModulus - 2;
    }
    ++terms[1];
    return terms;
}

void square(Polynomial& terms) {
    for (int j = kLongLag - 1; j > 0; --j) {
        terms[2 * j] = terms[j];
        terms[2 * j - 1] = 0;
    }
    for (int j = 2 * kLongLag - 2; j >= kLongLag; --j) {
        terms[j - (kLongLag - kShortLag)] = modDiff(terms[j - (kLongLag - kShortLag)], terms[j]);
        terms[j - kLongLag] = modDiff(terms[j - kLongLag], terms[j]);
    }
}

void multiplyByZ(Polynomial& terms) {
    std::copy_backward(terms.begin(), terms.begin() + kLongLag, terms.begin() + kLongLag + 1);
    terms[0] = terms[kLongLag];
    terms[kShortLag] = modDiff(terms[kShortLag], terms[kLongLag]);
}

}  // namespace

HeapPtr<ranState> ran_start(int32_t seed) {
    Polynomial terms = bootstrap(static_cast<uint32_t>(seed));
    for (uint32_t bits = static_cast<uint32_t>(seed) % kRandomModulus; bits != 0; bits >>= 1) {
        square(terms);
        if (bits & 1) multiplyByZ(terms);
    }
    for (int round = 1; round < kSeedingRounds; ++round) square(terms);

    auto state = makeHeap<ranState>();
    std::rotate_copy(terms.begin(), terms.begin() + kShortLag, terms.begin() + kLongLag, state->lagState.begin());
    for (int batch = 0; batch < kWarmUpBatches; ++batch) ran_array(*state, terms);
    state->nextIndex = kLongLag;
    return state;
}

uint32_t ran_arr_next(ranState& state) {
    if (state.nextIndex >= kLongLag) {
        ran_array(state, state.batch);
        state.nextIndex = 0;
    }
    return state.batch[state.nextIndex++];
}

void ran_array(ranState& state, std::span<uint32_t> output) {
    auto& lags = state.lagState;
    std::ranges::copy(lags, output.begin());
    size_t j = kLongLag;
    for (; j < output.size(); ++j) output[j] = modDiff(output[j - kLongLag], output[j - kShortLag]);
    for (size_t i = 0; i < kLongLag; ++i, ++j) {
        lags[i] = modDiff(output[j - kLongLag], i < kShortLag ? output[j - kShortLag] : lags[i - kShortLag]);
    }
}

}  // namespace zyn
