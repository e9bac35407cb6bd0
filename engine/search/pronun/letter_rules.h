// Pronounces a word that the dictionary lacks, in three stages: each letter gives phones by its context, stress is
// placed, and rewrite rules adjust the result.
#pragma once

#include "search/pronun/dictionary.h"

namespace zyn {

using PhoneList = HeapVector<uint8_t>;

// Whether the letter rules and rewrite rules lead only to places and phones that exist. The calls below rely on it.
bool hasWellFormedRules(const PronunModel& model);

// The lengths of the contexts that matched are added to `contextTotal`, if it is given.
PhoneList applyLetterRules(const PronunModel& model, LetterString letters, uint16_t* contextTotal);

// Whether any phone's name ends in the digit of primary stress.
bool marksStress(const PronunModel& model);

// Leaves exactly one primary stress, as far as the model has the phones for it.
void placeStress(const PronunModel& model, PhoneList& phones);

// False when a rule keeps growing the list.
[[nodiscard]] bool applyRewriteRules(const PronunModel& model, PhoneList& phones);

}  // namespace zyn
