/*
 * Marks compiled states by score slot: the slots of the named phones are gathered into a set, then
 * each state's record is looked up in it. A state that shares its slot with a listed phone
 * therefore counts as inside, whichever phone it came from.
 */
#include "search/compile/phone_subset.h"

#include "runtime/base/heap_map.h"
#include "search/text/tokens.h"

namespace zyn {
namespace {

void addSlotsOf(const Triphone& phone, const Names& names, HeapSet<uint16_t>& slots) {
    const auto add = [&](std::span<const uint16_t> states) {
        for (const uint16_t state : states) {
            // Extra states are left out, so they end up marked as outside.
            if (state < names.firstExtraState()) slots.insert(untiedState(names, state));
        }
    };
    // A table may hold more entries than its rows of contexts, which are all that belong to the phone.
    const auto table = phone.contextSpan();
    // With 40 phones a position has 1600 contexts, so 3 positions use at most the first 4800
    // entries.
    const size_t rowLength = size_t{names.phoneCount} * names.phoneCount;
    if (phone.positionCount > 0) return add(table.first(std::min(table.size(), phone.positionCount * rowLength)));
    add(phone.leftSpan());
    add({&phone.centreState, 1});
    add(phone.rightSpan());
}

}  // namespace

void markPhonemeSubset(searchfC16& search, const Names& names, std::string_view phones) {
    HeapSet<uint16_t> slots;
    for (const std::string_view name : splitAt(phones, ' ')) {
        const auto phone = findPhone(names, name);
        if (phone && *phone < names.phoneCount) addSlotsOf(names.phones[*phone], names, slots);
    }

    search.flags |= kSearchHasSubsetMarks;
    for (uint32_t state = 0; state < search.numStates; ++state) {
        // Clearing first lets a later call with other phones replace the earlier marks.
        search.arcStart[state] &= ~kMarkOutsideSubset;
        if (!slots.contains(stateRecordOf(search, state).model)) search.arcStart[state] |= kMarkOutsideSubset;
    }
}

}  // namespace zyn
