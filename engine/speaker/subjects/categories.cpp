/*
 * Maps phone names to flags over the real states of a names object. categoriesOfPhones collects
 * the states of each matching phone record and sends its side and context states through
 * resolveModel, which follows ties.
 */
#include "speaker/subjects/categories.h"

#include "speaker/subjects/refusal.h"

namespace zyn {

bool checkNames(const Names& names) { return isSound(names) || refuse("Error: the names object is damaged\n"); }

std::optional<uint16_t> resolveModel(uint16_t state, const Names& names) {
    // Tested before the ranges, so that an unused entry yields no value without a line in the log.
    if (state == kNoState) return std::nullopt;
    if (state < names.realCount) return state;
    if (state >= names.firstExtraState()) {
        return refuseValue("ERROR in resolveModel: %d - %d >= %d\n", state, names.realCount, names.tiedCount);
    }
    const uint16_t target = untiedState(names, state);
    // The target is checked again because callers use the result as an index into arrays of
    // realCount entries.
    if (target >= names.realCount) return refuseValue("ERROR in resolveModel: %d >= %d\n", target, names.realCount);
    return target;
}

HeapVector<uint8_t> categoriesOfPhones(const Names& names, std::span<const std::string_view> phones) {
    HeapVector<uint8_t> flags(names.realCount);
    const auto flag = [&](std::span<const uint16_t> states) {
        for (const uint16_t state : states) {
            if (const std::optional<uint16_t> category = resolveModel(state, names)) flags[*category] = 1;
        }
    };

    // Several records may share a name, so the walk goes through all of them.
    for (size_t index = 0; index < names.phoneSpan().size(); ++index) {
        if (std::ranges::find(phones, std::string_view(phoneName(names, index))) == phones.end()) continue;
        const Triphone& phone = names.phones[index];
        flag(phone.leftSpan());
        if (phone.centreState < names.realCount) flags[phone.centreState] = 1;
        flag(phone.rightSpan());
        if (phone.positionCount > 0) flag(phone.contextSpan());
    }
    return flags;
}

}  // namespace zyn
