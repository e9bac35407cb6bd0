// Rates a spot by its rhythm: whether its phones share the time as the acoustic model expects, at whatever tempo.
#pragma once

#include "recog/decoder/word_graph.h"
#include "runtime/records/names.h"

namespace zyn {

inline constexpr int32_t kWorstDurationScore = -8191;

// 0 for a perfect fit, less for a worse one, and the worst when there is nothing to go by. The segments' label ids are
// phone ids of the names object.
int32_t durationScore(const wordGraph& phones, const Names* names, int32_t frameMs);

}  // namespace zyn
