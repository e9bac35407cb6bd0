// What the shape of a compiled search says about the paths through it.
#pragma once

#include "recog/decoder/back_table.h"
#include "runtime/records/search.h"

namespace zyn {

// The most segments that one path can have on a level, counting a spotter's root as a word. 0 for a search with loop
// states, whose paths have no bound.
uint32_t maxPathWords(const searchfC16& search, Level level);

// Per state, what a path there can still hope to make up, for comparing it with a phrase that is complete: the part of
// its start score that falls on the states ahead, less a handicap while it has hardly begun.
HeapVector<int16_t> lengthBiasOf(const searchfC16& search, std::span<const int16_t> startScores);

}  // namespace zyn
