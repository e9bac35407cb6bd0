// How speaker verification refers to a search's words.
//
// A word is marked when it ends a phrase. The marked words are numbered in word order, which gives their user index;
// those whose last state is scored by a speaker net are numbered again, which gives their net index.
#pragma once

#include "runtime/records/search.h"

namespace zyn {

inline constexpr int kNoSuchWord = -2;

// Both return 0, or log a line and return -1 for a missing search or one without words.

// Leaves `userIndex` alone unless a marked word has this text.
int mapWordStrToWordIDuser(const searchfC16* search, std::string_view word, int& userIndex);

// `netIndex` becomes -1 for a word without a net, and kNoSuchWord when no word has the user index.
int mapWordToNnsvIdx(const searchfC16* search, int userIndex, int16_t& netIndex);

}  // namespace zyn
