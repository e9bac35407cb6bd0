// Respells a text by an orthographic lexicon: each letter is looked up together with its neighbours.
#pragma once

#include "runtime/records/pronunx.h"

namespace zyn {

// Whether every key fits its context and every value lies in the output pool. ortnormApply relies on it.
bool isWellFormed(const OrtLexicon& lexicon);

// Whatever the lexicon does not know is dropped.
HeapString ortnormApply(const OrtLexicon& lexicon, std::string_view text);

}  // namespace zyn
