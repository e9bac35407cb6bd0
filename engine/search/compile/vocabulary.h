// The words that a search may use, and their phone graphs.
#pragma once

#include <optional>

#include "acoustic/names/names.h"
#include "search/graph/graph.h"
#include "search/graph/status.h"

namespace zyn {

// Callers may leave out either.
struct VocabularyEntry {
    std::optional<HeapString> word;
    std::optional<HeapString> pronunciation;
};
using Vocabulary = HeapVector<VocabularyEntry>;

// A copy of a caller's lists. Either list, and any of their entries, may be null.
Vocabulary vocabularyOf(const char* const* words, const char* const* pronunciations, size_t count);

// The phone graphs of all words, given a vocabulary per model. A word may occur once in each.
std::optional<HeapVector<Graph>> wordPronGraphs(NamesList models, std::span<const Vocabulary> vocabularies,
                                                errorStatus& status);

// The graphs as expandWordsToPhones takes them.
HeapVector<const Graph*> pointersTo(std::span<const Graph> graphs);

}  // namespace zyn
