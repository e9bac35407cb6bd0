// The feature database (zyn/speaker_records.h): files of frames, and an index of their labelled segments.
#pragma once

#include <optional>

#include "acoustic/names/names.h"
#include "runtime/records/speaker.h"
#include "speaker/impostors/frame_runs.h"

namespace zyn {

// As many of the file's frames as its values cover.
FeatureRows framesOf(const speakerDBFeats& file);

// Where a state stands among those of its phone.
struct PlaceInPhone {
    int16_t position;
    int16_t length;
};

// Up to `wanted` segments, as rows of `dimension` values. The names object must be sound. Renews the database's seed.
// No value, with a line, when the database was made for other names, is damaged, or has nothing for the category.
std::optional<FrameRuns> findSegments(speakerFeatsDB& database, const Names& names, Triplet states, PlaceInPhone place,
                                      uint32_t wanted, uint16_t dimension);

}  // namespace zyn
