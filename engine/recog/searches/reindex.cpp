/*
 * Renumbers the model slots in a search's state records by going from the old slot to the state's
 * name and from the name to the new slot, then updates the checksum and output count to match.
 */
#include "recog/searches/reindex.h"

#include "acoustic/names/names.h"

namespace zyn {
namespace {

std::optional<uint16_t> slotNamed(const Names& names, std::string_view name) {
    const std::optional<uint16_t> state = findState(names, name, names.firstMaxModelState());
    if (!state) return std::nullopt;
    // Slots leave out the tied states. With 200 tied states and extra states from 1000 on, state
    // 1005 has slot 805, while a state below 1000 is first resolved by untiedState.
    return *state < names.firstExtraState() ? untiedState(names, *state) : *state - names.tiedCount;
}

}  // namespace

void reindexSearchNames(searchfC16& search, const Names& oldNames, const Names& newNames) {
    if (!search.namesCrcSpan().empty()) search.namesCrcs[0] = namesCrc(newNames);
    const auto outputs = static_cast<uint16_t>(newNames.realCount + newNames.extraCount);
    for (amodel2& record : search.stateRecordSpan()) {
        const char* name = stateName(oldNames, stateOfSlot(oldNames, record.model));
        record.model = slotNamed(newNames, name).value_or(record.model);
        // A speaker net's slots lie behind the acoustic ones and move with their end.
        const bool hasSpeakerSlot = record.svModel >= search.numOutputs;
        // With 500 outputs before and 420 after, speaker slot 503 becomes 423. A record without
        // such a slot repeats its acoustic one, which has just been changed.
        record.svModel = hasSpeakerSlot ? record.svModel - search.numOutputs + outputs : record.model;
    }
    // Set last, because the loop needs the old count to recognise speaker slots.
    search.numOutputs = outputs;
}

}  // namespace zyn
