/*
 * Works out which states must be computed for a wanted state, and later fills in the scores of the
 * states that depend on others. Both steps resolve ties through untiedState and read max-model
 * lists through forEachMaxModel, so marking and expansion follow the same dependencies.
 */
#include "acoustic/names/derived_states.h"

namespace zyn {

uint16_t namesMarkState(uint16_t state, const Names& names, std::span<uint8_t> used) {
    // With an empty `used` no state counts as unmarked, so the call changes nothing and answers
    // the state itself.
    const auto isUnmarked = [&](uint16_t candidate) { return candidate < used.size() && !used[candidate]; };
    const auto markWithTarget = [&](uint16_t marked) { used[marked] = used[untiedState(names, marked)] = 1; };

    if (!isUnmarked(state)) return state;
    markWithTarget(state);
    if (state >= names.firstMaxModelState()) {
        forEachMaxModel(names, [&](uint16_t maxModel, std::span<const uint16_t> members) {
            if (maxModel != state) return;
            for (const uint16_t member : members) {
                if (isUnmarked(member)) markWithTarget(member);
            }
        });
    }
    return untiedState(names, state);
}

void namesExpandScores(std::span<float> scores, const Names& names, std::span<const uint8_t> mask,
                       std::span<const float> extraScores, float fill) {
    const auto isWanted = [&](size_t state) { return mask.empty() || mask[state] != 0; };
    const auto stateCount = static_cast<uint16_t>(scores.size());

    for (uint16_t state = names.realCount; state < stateCount; ++state) {
        if (state < names.firstExtraState()) {
            if (isWanted(state)) scores[state] = scores[untiedState(names, state)];
        } else {
            // With two extra scores, the third extra state has `extra` 2 and gets `fill`.
            const size_t extra = state - names.firstExtraState();
            scores[state] = extra < extraScores.size() ? extraScores[extra] : fill;
        }
    }
    if (scores.size() <= names.firstMaxModelState()) return;

    // Comes after the loop above because a member may be a tied state that has only now received
    // its score. The maximum starts from the value already in the max model's own slot.
    forEachMaxModel(names, [&](uint16_t maxModel, std::span<const uint16_t> members) {
        if (maxModel >= scores.size() || !isWanted(maxModel)) return;
        for (const uint16_t member : members) {
            if (member < scores.size()) scores[maxModel] = std::max(scores[maxModel], scores[member]);
        }
    });
}

}  // namespace zyn
