/*
 * Finds the model that owns a score slot, and copies searches.
 */
#include "search/record/compiled_search.h"

namespace zyn {

uint16_t findNamesIndex(std::span<const uint16_t> namesOffsets, uint16_t slot) {
    // A slot equal to an offset belongs to that model: with offsets 0, 100 and 250, slot 100 gives
    // 1.
    uint16_t index = 0;
    while (index + 1u < namesOffsets.size() && namesOffsets[index + 1] <= slot) ++index;
    return index;
}

Owned<searchfC16> cloneSearch(const searchfC16& search) {
    Owned<searchfC16> copy = cloneRecord(search);
    copy->backTableSize = 0;
    return copy;
}

void copySearch(searchfC16& destination, const searchfC16& source) {
    destination = releaseContents(cloneSearch(source));
}

}  // namespace zyn
