#include "recog/decoder/search_check.h"

#include <cmath>

#include "acoustic/names/names.h"
#include "search/record/compiled_search.h"

namespace zyn {
namespace {

// A fixed traceback store is allocated at once and swept in every frame. No real search needs one near this size.
constexpr int32_t kMaxBackTableSize = 1 << 20;

template <class T>
bool allBelow(std::span<T> values, uint64_t limit) {
    return std::all_of(values.begin(), values.end(), [limit](uint64_t value) { return value < limit; });
}

bool hasAllArrays(const searchfC16& search) {
    const auto required = [](const void* array, uint32_t count) { return array || count == 0; };
    const auto optional = [](const void* array, uint32_t count, uint32_t wanted) { return !array || count == wanted; };
    return required(search.namesOffset, search.numModels) && required(search.namesCrcs, search.numModels) &&
           required(search.stateRecords, search.numStateRecords) && required(search.labelOffsets, search.numLabels) &&
           required(search.labelPool, search.labelPoolSize) && required(search.stateRecordIndex, search.numStates) &&
           required(search.succCount, search.numStates) && required(search.predCount, search.numStates) &&
           required(search.arcStart, search.numStates) && required(search.arcs, search.numArcs) &&
           required(search.entryStates, search.numEntries) && required(search.exitStates, search.numExits) &&
           optional(search.entryValues, search.numEntryValues, search.numEntries) &&
           optional(search.exitValues, search.numExitValues, search.numExits) &&
           optional(search.stateValues, search.stateValueCount, search.numStates) &&
           optional(search.notaMap, search.numNotaMap, search.numWords);
}

bool hasSoundScalars(const searchfC16& search) {
    return search.frameMs > 0 && std::isfinite(search.frameMs) && search.numOutputs >= kFillerSlots &&
           search.numStates <= kArcIndexMask && search.numLoopStates <= search.numStates &&
           search.numWords <= search.numLabels && search.backTableSize >= 0 &&
           search.backTableSize <= kMaxBackTableSize;
}

bool hasSoundSlots(const searchfC16& search) {
    const auto records = search.stateRecordSpan();
    return allBelow(search.namesOffsetSpan(), search.numOutputs) &&
           std::all_of(records.begin(), records.end(),
                       [&](const amodel2& record) { return record.model < search.numOutputs; });
}

bool hasSoundLabels(const searchfC16& search) {
    const size_t lastEnd = std::string_view(search.labelPool, search.labelPoolSize).rfind('\0');
    return allBelow(search.labelOffsetSpan(), lastEnd == std::string_view::npos ? 0 : lastEnd + 1) &&
           allBelow(search.notaMapSpan(), search.numWords);
}

bool hasSoundArcs(const searchfC16& search, uint32_t state) {
    const uint32_t stored = storedArcCount(search.predCount[state]) + storedArcCount(search.succCount[state]);
    if ((search.arcStart[state] & kArcIndexMask) + stored > search.numArcs) return false;
    if (search.succCount[state] == kChainArc && state == 0) return false;

    for (const uint32_t predecessor : predecessorsOf(search, state)) {
        // The decoders sweep upwards and update in place all but the loop states.
        const bool alreadyUpdated = predecessor >= search.numLoopStates && predecessor <= state;
        if (predecessor >= search.numStates || alreadyUpdated) return false;
    }
    return allBelow(storedSuccessors(search, state), search.numStates + search.numLabels);
}

bool hasSoundStates(const searchfC16& search) {
    for (uint32_t state = 0; state < search.numStates; ++state) {
        if (!hasSoundArcs(search, state)) return false;
    }
    return allBelow(search.stateRecordIndexSpan(), search.numStateRecords) &&
           allBelow(search.entryStateSpan(), search.numStates) && allBelow(search.exitStateSpan(), search.numStates);
}

}  // namespace

bool matchesNames(const searchfC16& search, NamesList names) {
    if (names.size() < search.numModels) return false;
    for (size_t model = 0; model < search.numModels; ++model) {
        if (!names[model] || namesCrc(*names[model]) != search.namesCrcs[model]) return false;
    }
    return true;
}

bool isSoundSearch(const searchfC16& search) {
    return hasAllArrays(search) && hasSoundScalars(search) && hasSoundSlots(search) && hasSoundLabels(search) &&
           hasSoundStates(search);
}

}  // namespace zyn
