// The store of anti-speaker data (zyn/speaker_records.h): reading it, adding to it and looking frames up in it.
#pragma once

#include <optional>

#include "runtime/objects/owned.h"
#include "runtime/records/speaker.h"
#include "speaker/impostors/frame_runs.h"

namespace zyn {

// One entry, gathered from the store's arrays. The frames are borrowed.
struct AntiEntry {
    Triplet states;
    int16_t side;
    std::span<const speakerAntiVec> frames;
};

inline std::span<int16_t> valuesOf(const speakerAntiVec& frame) { return spanOf(frame.vecValues, frame.vecDim); }

// Whether all entry and vector ranges lie within the store. Logs when they do not. What follows needs a sound store.
bool checkAntiData(const speakerAntiData& store);

AntiEntry entryAt(const speakerAntiData& store, int32_t index);

// The place of a category in catIds.
std::optional<size_t> slotOf(const speakerAntiData& store, int16_t category);
HeapVector<AntiEntry> entriesOfSlot(const speakerAntiData& store, size_t slot);

// The category that is looked up in place of this one. Ties are not followed further.
int16_t untiedCategory(const speakerAntiData& store, int16_t category);

bool isExcluded(const speakerAntiData& store, int16_t category);
void excludeCategory(speakerAntiData& store, int16_t category);

// Copies an entry into the store and answers its index. The slots are left to the caller.
int32_t appendEntry(speakerAntiData& store, const AntiEntry& entry);
void appendSlot(speakerAntiData& store, int16_t category, int32_t firstEntry, int32_t lastEntry);

// Up to `wanted` entries from the speaker's store, which it checks; no value, with a line, if that fails.
std::optional<FrameRuns> findAntiData(Speaker& speaker, Triplet states, uint32_t wanted);

}  // namespace zyn
