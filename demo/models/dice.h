// Random choices that a seed repeats with every compiler, which the standard distributions do not promise.
#pragma once

#include <cmath>
#include <iterator>

#include "runtime/base/random.h"

namespace zyn::demo {

// Every draw advances the one state, so the order of calls decides the values as much as the seed
// does.
class Dice {
public:
    explicit Dice(size_t seed) : state_(ran_start(static_cast<int32_t>(seed))) {}

    // The limit must not be zero, since it is a divisor.
    size_t below(size_t limit) { return ran_arr_next(*state_) % limit; }
    double between(double low, double high) { return low + (high - low) * ran_arr_next(*state_) / kRandomModulus; }
    // Even on a logarithmic scale: between 0.5 and 2, half the draws fall below 1. Both bounds
    // must be positive.
    double factorBetween(double low, double high) { return low * std::pow(high / low, between(0, 1)); }
    bool chance(double probability) { return between(0, 1) < probability; }

    template <class List>
    const auto& pick(const List& list) {
        // Returns a reference into the list, which must not be empty.
        return list[below(std::size(list))];
    }

    template <class List>
    void shuffle(List& list) {
        for (size_t rest = list.size(); rest > 1; --rest) std::swap(list[rest - 1], list[below(rest)]);
    }

private:
    HeapPtr<ranState> state_;
};

}  // namespace zyn::demo
