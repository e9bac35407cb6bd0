// The C header that goes with an exported search. It declares the two arrays, and a constant for every word with the id
// that the target's decoder reports.
#pragma once

#include <span>
#include <string_view>

#include "runtime/base/heap.h"
#include "tools/export/output_file.h"

namespace zyn {

enum class LetterCase { kKeep, kUpper };

// For the names of arrays: letters, digits, '-' and '_' stay, and any other byte becomes 'X'.
HeapString makeCIdentifier(std::string_view text, LetterCase letterCase);

// The words get the ids 1, 2, ..., and "nota" the next.
void writeVocabularyHeader(OutputFile& header, const char* banner, const char* grammarArrayName,
                           const char* netArrayName, std::span<const std::string_view> words);

}  // namespace zyn
