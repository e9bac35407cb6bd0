// The states that have no net output of their own: which real states they need, and what they score.
#pragma once

#include "acoustic/names/names.h"

namespace zyn {

// Calls visit(state, members) for each context list that ends in a max-model state. Members may be missing.
template <class Visit>
void forEachMaxModel(const Names& names, Visit visit) {
    for (const Triphone& phone : names.phoneSpan()) {
        for (const std::span<const uint16_t> list : {phone.leftSpan(), phone.rightSpan()}) {
            if (list.size() > names.phoneCount) visit(list[names.phoneCount], list.first(names.phoneCount));
        }
    }
}

// Flags the state and those that it is scored from; `used` has a byte per state, or none. Answers the target of a tied
// state that was not flagged before, and otherwise the state.
uint16_t namesMarkState(uint16_t state, const Names& names, std::span<uint8_t> used);

// Completes `scores`, one per state, from those of the real states. `mask` and `extraScores` may be empty.
void namesExpandScores(std::span<float> scores, const Names& names, std::span<const uint8_t> mask,
                       std::span<const float> extraScores, float fill);

}  // namespace zyn
