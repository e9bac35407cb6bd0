/*
 * Stores frames of other voices by category in parallel arrays and looks them up by a category and
 * its neighbours. An added entry is appended first, then its category gets a slot that names the
 * first and last entry, so the entries of a slot must lie one after the other. A lookup checks the
 * store, replaces a tied category, tests for exclusion, finds the slot and then gathers entries in
 * passes of falling strictness. The ranges are plain indices into the arrays, so nothing may read
 * entries from an unknown store before checkAntiData has passed.
 */
#include "speaker/impostors/anti_data.h"

#include "runtime/base/fixed_point.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/refusal.h"
#include "speaker/subjects/subjects.h"
#include "zyn/speaker_impostors.h"

namespace zyn {
namespace {

constexpr int32_t kNoVector = -1;
constexpr int16_t kLeftSide = -1;
constexpr int16_t kRightSide = 1;

// The last slot reaches to the end of the entries whatever its stored end says. With 5 entries and
// slots that start at 0 and 3, slot 0 ends at its stored 2 and slot 1 at 4.
int32_t lastEntryOf(const speakerAntiData& store, size_t slot) {
    return slot + 1 == store.numCategories ? store.numAntiEntries - 1 : store.catLastEntry[slot];
}

// The range test comes first because the category is then used as an index into the list of
// answers for all categories.
bool belongsToPhones(int16_t category, const Names& names, std::span<const char* const> phones) {
    if (phones.empty() || category < 0 || category >= names.realCount) return false;
    return categoriesOfPhones(names, HeapVector<std::string_view>(phones.begin(), phones.end()))[category];
}

// Creates the store on first use, so callers need not test for it. The checksum comes from the
// names of that first call; later calls leave it alone.
speakerAntiData& storeOf(Speaker& speaker, const Names& names) {
    if (!speaker.antiData) {
        replaceOptional(speaker.antiData, speaker.numAntiData, makeRecord<speakerAntiData>());
        speaker.antiData->antiCrc = descript2Crc(names);
    }
    return *speaker.antiData;
}

// A new category closes the range of the one before it. Its own end stays 0 until then, and files hold it so.
void addToStore(speakerAntiData& store, const AntiEntry& entry) {
    // The entry goes in first, as its index is both the start of a new slot and, less one, the end
    // of the slot before. If entries 0 to 2 belong to category 7, the first entry of category 9
    // gets index 3, closes slot 0 at 2 and opens slot 1 at 3.
    const int32_t index = appendEntry(store, entry);
    if (slotOf(store, entry.states.centre)) return;
    if (store.numCategories > 0) store.catLastEntry[store.numCategories - 1] = index - 1;
    appendSlot(store, entry.states.centre, index, 0);
}

// The lack of a context matches nothing, not even an entry that lacks it too.
bool isSameContext(int16_t stored, int16_t wanted) { return wanted >= 0 && stored == wanted; }

// For one context, the entry's own side decides which neighbour has to fit: -1 the left one, 1 the
// right one. An entry with another side fails that pass and can still be taken in the last one.
bool matches(const AntiEntry& entry, Triplet wanted, Pass pass) {
    const bool leftFits = isSameContext(entry.states.left, wanted.left);
    const bool rightFits = isSameContext(entry.states.right, wanted.right);
    if (pass == Pass::kBothContexts) return leftFits && rightFits;
    if (pass == Pass::kOneContext) return entry.side == kLeftSide ? leftFits : entry.side == kRightSide && rightFits;
    return true;
}

// An entry that fits several passes is taken in each, which weights close matches. Say E1 fits
// both contexts and has side -1, while E2 fits neither: four wanted runs come out as E1, E1, E1,
// E2.
std::optional<FrameRuns> collectEntries(const speakerAntiData& store, size_t slot, Triplet states, uint32_t wanted,
                                        uint16_t dimension) {
    const HeapVector<AntiEntry> entries = entriesOfSlot(store, slot);
    FrameRuns found(dimension);
    for (const Pass pass : {Pass::kBothContexts, Pass::kOneContext, Pass::kAnyContext}) {
        if (pass == Pass::kOneContext && store.compressed) continue;
        for (const AntiEntry& entry : entries) {
            if (entry.frames.empty() || !matches(entry, states, pass)) continue;
            // Zero is refused only once an entry fits. The count is 1 after the first run, so the
            // equality test below could not stop at 0.
            if (wanted == 0) return refuseValue("ERROR: bFrIdx = %u, want = %u\n", 0u, wanted);
            // Asked before the run is opened, so that a refusal leaves no half-filled run behind.
            if (!found.hasRoomFor(entry.frames.size())) return std::nullopt;
            found.startRun();
            for (const speakerAntiVec& frame : entry.frames) found.addRow(valuesOf(frame));
            if (found.runCount() == wanted) return found;
        }
    }
    // Fewer runs than wanted, or none, still count as a result; only a refusal gives no value.
    return found;
}

}  // namespace

// Both loops stop at the first bad range. Summing the lengths catches overlaps that the bounds
// alone would let through: with 10 vectors, two entries that both span 0 to 9 add up to 20 and are
// refused.
bool checkAntiData(const speakerAntiData& store) {
    bool sound = store.numAntiEntries >= 0;
    int64_t vectorsUsed = 0;  // entries that shared their vectors would multiply in every copy
    for (int32_t entry = 0; sound && entry < store.numAntiEntries; ++entry) {
        const int32_t first = store.entryFirstVec[entry], last = store.entryLastVec[entry];
        if (first == kNoVector) continue;
        // Widened before the subtraction, since unchecked values could overflow 32 bits here.
        vectorsUsed += int64_t{last} - first + 1;
        sound = 0 <= first && first <= last && last < store.numVecs && vectorsUsed <= store.numVecs;
    }
    for (size_t slot = 0; sound && slot < store.numCategories; ++slot) {
        // A first entry beyond the last passes, because entriesOfSlot then simply yields nothing.
        sound = store.catFirstEntry[slot] >= 0 && lastEntryOf(store, slot) < store.numAntiEntries;
    }
    return sound || refuse("Error: the anti-speaker data are damaged\n");
}

AntiEntry entryAt(const speakerAntiData& store, int32_t index) {
    AntiEntry entry = {
        {store.entryLeft[index], store.entryCat[index], store.entryRight[index]}, store.entrySide[index], {}};
    if (const int32_t first = store.entryFirstVec[index]; first != kNoVector) {
        // The stored last vector is inclusive, hence the 1: first 4 and last 6 give three frames.
        // The span points into the store's own array, so don't keep it across an append to the
        // same store.
        entry.frames = {store.vecs + first, store.vecs + store.entryLastVec[index] + 1};
    }
    return entry;
}

// A linear search; if a category had two slots, the first would win.
std::optional<size_t> slotOf(const speakerAntiData& store, int16_t category) {
    const std::span<const int16_t> categories = spanOf(store.catIds, store.numCategories);
    const auto place = std::ranges::find(categories, category);
    return place == categories.end() ? std::nullopt : std::optional<size_t>(place - categories.begin());
}

HeapVector<AntiEntry> entriesOfSlot(const speakerAntiData& store, size_t slot) {
    HeapVector<AntiEntry> entries;
    for (int32_t index = store.catFirstEntry[slot]; index <= lastEntryOf(store, slot); ++index) {
        entries.push_back(entryAt(store, index));
    }
    return entries;
}

// The first tie that fits wins, and a category without one comes back unchanged. With ties 5 to 8
// and 8 to 9, category 5 gives 8.
int16_t untiedCategory(const speakerAntiData& store, int16_t category) {
    for (size_t tie = 0; tie < store.numTies; ++tie) {
        if (store.tieFrom[tie] == category) return store.tieTo[tie];
    }
    return category;
}

bool isExcluded(const speakerAntiData& store, int16_t category) {
    return std::ranges::count(spanOf(store.excludedCats, store.numExcluded), category) > 0;
}

void excludeCategory(speakerAntiData& store, int16_t category) {
    if (!isExcluded(store, category)) appendAt(store.excludedCats, store.numExcluded++, category);
}

int32_t appendEntry(speakerAntiData& store, const AntiEntry& entry) {
    // The old count is kept as the first new vector. After the resize numVecs includes the new
    // frames: with 4 stored and 3 added, the entry spans 4 to 6.
    const int32_t firstVector = store.numVecs;
    resizeArray(store.vecs, store.numVecs, firstVector + entry.frames.size());
    speakerAntiVec* vector = store.vecs + firstVector;
    // The values go into arrays of their own, so the caller may drop its frames afterwards.
    for (const speakerAntiVec& frame : entry.frames) *vector++ = {frame.vecDim, newArrayFrom(valuesOf(frame))};

    const int32_t index = store.numAntiEntries++;
    appendAt(store.entryCat, index, entry.states.centre);
    appendAt(store.entrySide, index, entry.side);
    appendAt(store.entryLeft, index, entry.states.left);
    appendAt(store.entryRight, index, entry.states.right);
    // An entry without frames is still stored, with the mark in both places, which checkAntiData
    // and entryAt test on the first one.
    appendAt(store.entryFirstVec, index, entry.frames.empty() ? kNoVector : firstVector);
    appendAt(store.entryLastVec, index, entry.frames.empty() ? kNoVector : store.numVecs - 1);
    return index;
}

void appendSlot(speakerAntiData& store, int16_t category, int32_t firstEntry, int32_t lastEntry) {
    const size_t slot = store.numCategories++;
    appendAt(store.catIds, slot, category);
    appendAt(store.catFirstEntry, slot, firstEntry);
    appendAt(store.catLastEntry, slot, lastEntry);
}

std::optional<FrameRuns> findAntiData(Speaker& speaker, Triplet states, uint32_t wanted) {
    if (!speaker.antiData) return refuseValue("Error: Speaker_findAntiData called with NULL antiData object\n");
    speakerAntiData& store = *speaker.antiData;
    // An empty store must be turned away before the line below that indexes with the count less
    // one.
    if (store.numCategories == 0) return refuseValue("Error: no categories in anti-data\n");
    if (!checkAntiData(store)) return std::nullopt;
    // Writes the open end of the last slot into the store, so a lookup changes the speaker. It
    // comes after the check, which vouches for the entry count.
    store.catLastEntry[store.numCategories - 1] = store.numAntiEntries - 1;

    const int16_t category = untiedCategory(store, states.centre);
    // Exclusion is tested on the tie's target, not on the category asked for. The width of 0 tells
    // an excluded category from one that merely yielded no runs.
    if (isExcluded(store, category)) return FrameRuns(0);
    const std::optional<size_t> slot = slotOf(store, category);
    if (!slot) return refuseValue("Error: can't find category %d in anti-speaker data\n", category);
    return collectEntries(store, *slot, states, wanted, speaker.featDim);
}

}  // namespace zyn

using namespace zyn;

int Speaker_addToAntiDataModel(Speaker* speaker, const descript3* names, int16_t category, int16_t side,
                               int16_t leftContext, int16_t rightContext, const char* const* ignorePhones,
                               uint16_t ignoreCount, int16_t* const* frames, uint16_t frameCount, uint16_t dimension) {
    if (!speaker) return refuse("Error: Speaker_addToAntiDataModel called with NULL spkr object\n");
    if (!names) {
        refuse("Error: Speaker_addToAntiDataModel() trying to ignore phonemes, ");
        return refuse("but 'names' is NULL\n");
    }
    if (!checkNames(*names)) return 0;
    if (!frames && frameCount > 0) return refuse("Error: Speaker_addToAntiDataModel called with NULL frames\n");

    // Fetched before the phones are tested, because an exclusion is recorded in the store too. An
    // excluded category adds no entry but still counts as success.
    speakerAntiData& store = storeOf(*speaker, *names);
    if (belongsToPhones(category, *names, spanOf(ignorePhones, ignoreCount))) {
        excludeCategory(store, category);
        return 1;
    }
    HeapVector<speakerAntiVec> vectors;
    // These only point at the caller's rows; appendEntry makes the copies.
    for (int16_t* frame : spanOf(frames, frameCount)) vectors.push_back({dimension, frame});
    addToStore(store, {{leftContext, category, rightContext}, side, vectors});
    return 1;
}

int Speaker_addAntiTies(Speaker* speaker, uint16_t count, const int16_t* from, const int16_t* to) {
    if (!speaker) return refuse("Error: Speaker_addAntiTies called with NULL spkr object\n");
    if (!speaker->antiData) return refuse("Error: Speaker_addAntiTies called with NULL antiData\n");
    if (count > 0 && (!from || !to)) return refuse("Error: Speaker_addAntiTies called with NULL ties\n");
    // Both lists share one count, so from[i] belongs to to[i].
    assignArray(speaker->antiData->tieFrom, speaker->antiData->numTies, spanOf(from, count));
    assignArray(speaker->antiData->tieTo, speaker->antiData->numTies, spanOf(to, count));
    return 1;
}

int Speaker_findAntiData(Speaker* speaker, int, int16_t category, int16_t leftContext, int16_t rightContext,
                         uint32_t wanted, int16_t*** rows, int32_t* rowCount, uint16_t* dimension,
                         int32_t* entryStarts) {
    if (!speaker) return refuse("Error: Speaker_findAntiData called with NULL spkr object\n");
    if (!rows || !rowCount || !dimension) return refuse("Error: Speaker_findAntiData called with a NULL output\n");
    std::optional<FrameRuns> found = findAntiData(*speaker, {leftContext, category, rightContext}, wanted);
    if (!found) return 0;

    // For an excluded category `entryStarts` is left untouched. Otherwise it needs room for
    // `wanted` places: with 4 wanted and two runs of 3 and 5 frames it gets 0, 3, -1, -1.
    const bool excluded = found->rows().width == 0;
    found->handOut(*rows, *rowCount, *dimension, spanOf(entryStarts, excluded ? 0 : wanted));
    return 1;
}

// The copy passes to the caller, who gives it back through freeAntiData.
speakerAntiData* copyAntiData(const speakerAntiData* store) { return store ? cloneRecord(*store).release() : nullptr; }

speakerAntiData* convertAntiData3To2(const speakerAntiData3* earlier) {
    return earlier ? copyAntiData(&earlier->store) : nullptr;
}

void freeAntiData(speakerAntiData* store) { RecordDeleter()(store); }
