// Smaller stores of anti-speaker data: with one frame per entry, or with only the categories of one search.
#include "acoustic/names/names.h"
#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "runtime/records/search.h"
#include "speaker/impostors/anti_data.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/refusal.h"
#include "zyn/speaker_impostors.h"

using namespace zyn;

namespace {

constexpr uint16_t kUsualDimension = 39;

// A changed checksum is only reported. The new one is returned, so the result belongs to the names
// given now.
uint32_t checksumFor(const Names& names, uint32_t oldChecksum) {
    const uint32_t checksum = descript2Crc(names);
    if (checksum != oldChecksum) {
        logInfo("\n!!!!!!!!!!!!!!!!!!!! WARNING !!!!!!!!!!!!!!!!\n");
        logInfo("names CRC has changed; old value is %u\n", oldChecksum);
        logInfo("new value is %u\n", checksum);
        logInfo("\n");
    }
    return checksum;
}

// Negative values come out one higher, as they have in all compressed stores: a half is added, then cut towards zero.
HeapVector<int16_t> middleFrameOf(const AntiEntry& entry, uint16_t dimension) {
    HeapVector<int16_t> frame;
    // Takes the earlier of two middle frames: index 1 of 4, index 2 of 5. The entry must have a
    // frame, since 0 - 1 would wrap around; compressAntiData turns empty entries away first.
    for (const int16_t value : valuesOf(entry.frames[(entry.frames.size() - 1) / 2])) {
        // So 3 becomes 3.5 and then 3, while -3 becomes -2.5 and then -2.
        frame.push_back(wrap16(truncateToInt(addHalfAndTruncate(static_cast<double>(value)))));
    }
    // Brings a frame of another length to the common dimension, cut or filled up with zeros.
    frame.resize(dimension);
    return frame;
}

void appendCompressed(speakerAntiData& store, const AntiEntry& entry, uint16_t dimension) {
    HeapVector<int16_t> values = middleFrameOf(entry, dimension);
    // Points into the local values, which works because appendEntry copies them before this
    // function returns.
    const speakerAntiVec frame = {dimension, values.data()};
    const int32_t index = appendEntry(store, {entry.states, entry.side, {&frame, 1}});
    if (const std::optional<size_t> slot = slotOf(store, entry.states.centre)) {
        // Unlike in addToStore, the end of a slot is kept up to date with each entry, so no slot
        // is ever left open.
        store.catLastEntry[*slot] = index;
    } else {
        appendSlot(store, entry.states.centre, index, index);
    }
}

// In the order of their first appearance.
HeapVector<int16_t> categoriesOf(const searchfC16& search) {
    HeapVector<int16_t> categories;
    for (const amodel2& record : search.stateRecordSpan()) {
        // This order becomes the order of the slots in the subset.
        if (std::ranges::count(categories, wrap16(record.model)) == 0) categories.push_back(wrap16(record.model));
    }
    return categories;
}

// In a subset, entryCat holds the place of the entry's slot and not its category. No lookup reads it.
void appendSubsetSlot(speakerAntiData& subset, int16_t category, std::span<const AntiEntry> entries,
                      std::span<const int16_t> keptCategories) {
    // A neighbour that the search doesn't use could never be asked for, so it is replaced by the
    // mark that matches nothing.
    const auto kept = [&](int16_t context) {
        return std::ranges::count(keptCategories, context) ? context : kNoContext;
    };
    const int32_t firstEntry = subset.numAntiEntries;
    for (const AntiEntry& entry : entries) {
        // The count is the place this slot will get, as appendSlot raises it only after the loop.
        const Triplet states = {kept(entry.states.left), wrap16(subset.numCategories), kept(entry.states.right)};
        appendEntry(subset, {states, entry.side, entry.frames});
    }
    // Without entries the end falls one before the start, which reads as an empty range.
    appendSlot(subset, category, firstEntry, subset.numAntiEntries - 1);
}

}  // namespace

speakerAntiData* compressAntiData(const speakerAntiData* store, const descript3* names) {
    if (!store) return refuse("Error: compressAntiData called with NULL antiData object\n");
    if (store->compressed) return refuse("Error: compressAntiData called with compressed antiData object\n");
    if (store->numVecs <= 0) return refuse("Error: compressAntiData called with object with no data\n");
    if (!checkAntiData(*store) || (names && !checkNames(*names))) return nullptr;
    // The first vector sets the dimension for all entries of the result.
    const uint16_t dimension = store->vecs[0].vecDim;
    if (dimension != kUsualDimension) {
        logInfo("Warning: compressAntiData called with unexpected dimension: %u\n", dimension);
    }

    auto result = makeRecord<speakerAntiData>();  // its `compressed` stays 0, so one-sided lookups still work
    result->antiCrc = names ? checksumFor(*names, store->antiCrc) : store->antiCrc;
    for (int32_t index = 0; index < store->numAntiEntries; ++index) {
        const AntiEntry entry = entryAt(*store, index);
        // middleFrameOf needs a frame, so a single empty entry makes the whole compression fail;
        // the unfinished result is freed on return.
        if (entry.frames.empty()) return refuse("Error compressAntiData(): no data at location %u\n", index);
        appendCompressed(*result, entry, dimension);
    }
    // Category numbers don't change here, so ties and exclusions carry over as they are.
    assignArray(result->tieFrom, result->numTies, spanOf(store->tieFrom, store->numTies));
    assignArray(result->tieTo, result->numTies, spanOf(store->tieTo, store->numTies));
    assignArray(result->excludedCats, result->numExcluded, spanOf(store->excludedCats, store->numExcluded));
    return result.release();
}

// Ties are resolved on the way: a tied category gets its target's entries or exclusion.
speakerAntiData* subsetAntiData(const speakerAntiData* store, const searchfC16* search) {
    if (!store || !search) return refuse("Error: subsetAntiData called with a NULL object\n");
    if (!checkAntiData(*store)) return nullptr;

    auto subset = makeRecord<speakerAntiData>();
    subset->antiCrc = store->antiCrc;
    subset->compressed = store->compressed;
    const HeapVector<int16_t> categories = categoriesOf(*search);
    for (const int16_t category : categories) {
        const int16_t source = untiedCategory(*store, category);
        // Filed under the category the search uses, not under the tie's target, since the subset
        // carries no ties. With a tie from 5 to 8, the entries of 8 land in a slot labelled 5.
        if (isExcluded(*store, source)) excludeCategory(*subset, category);
        // A category without data gets no slot and no message here; unless it is excluded, a later
        // findAntiData on the subset refuses it.
        if (const std::optional<size_t> slot = slotOf(*store, source)) {
            appendSubsetSlot(*subset, category, entriesOfSlot(*store, *slot), categories);
        }
    }
    return subset.release();
}
