// The shared records that say what each state of a compiled search scores, for how long, and at what penalty.
#pragma once

#include "acoustic/names/names.h"
#include "search/graph/graph.h"
#include "search/graph/status.h"
#include "search/record/compiled_search.h"

namespace zyn {

struct FrameRange {
    uint8_t shortest;
    uint8_t longest;
};

// A node's durations in whole frames: at least one, at most 255, and never upside down.
FrameRange frameRangeOf(const NodeAttributes& node, float frameMs);

// The two directions between a spotting state's paramB and its penalty. They are not inverse: stored thresholds rely on
// the first, and edited searches on the second.
int32_t spottingPenaltyOf(int16_t paramB);
int16_t paramBOfPenalty(int16_t penalty);

// Fills the search's stateRecords, given its flags, frame length and score slots, and answers each node's record.
// The word-end penalty is in natural-log units.
std::optional<HeapVector<uint16_t>> buildStateRecords(searchfC16& search, const Graph& graph, NamesList models,
                                                      float wordEndPenalty, bool spotting, errorStatus& status);

// Sets the speaker-net flag as `flags` has it, and every record's speaker slot: without that flag its own slot; with it
// one behind the score vector, which is the state's own for a negative mode and else shared by all.
void changeStatusTwoSVNets(searchfC16& search, uint16_t flags, int16_t svMode);

}  // namespace zyn
