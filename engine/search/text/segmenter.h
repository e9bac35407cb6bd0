// Finds the words of a script that is written without blanks, from the costs of pairs of code points.
#pragma once

#include "runtime/records/textnorm.h"

namespace zyn {

// Whether every run of pairs lies within the table. The calls below rely on it.
bool isWellFormed(const BigramTable& table);

// Minus what it costs for `second` to follow `first`.
int32_t bigramScore(int32_t first, int32_t second, const BigramTable& table);

// Inserts a blank wherever that is cheaper than going on without one. A text that gains a blank also loses the bytes
// that are not UTF-8. One that would outgrow kMaxTextLength stays as it is.
void segmentTextByBigrams(HeapString& text, const BigramTable& table);

}  // namespace zyn
