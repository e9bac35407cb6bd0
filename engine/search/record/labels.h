// Editing the texts that a compiled search reports.
#pragma once

#include "search/graph/status.h"
#include "search/record/compiled_search.h"

namespace zyn {

// Adds a label behind all others. There must be room for it in numLabels.
void appendPrefixedWord(searchfC16& search, std::string_view text, std::string_view prefix);

// A clone that reports this one text for every phrase, and no words on the way.
Owned<searchfC16> cloneSearchOneWord(const searchfC16& search, std::string_view text);

// The name with the suffix, which must not be empty, as often as it takes to be no phone label of the search.
HeapString makeUniquePhonemeName(std::string_view name, std::string_view suffix, const searchfC16& search);

// Before `second` is joined to `first`: renames its phone labels that `first` has too, and those phones in its own
// names object. The pause and the fillers are common to both and keep their names. Answers 0, also without a first
// search, or with the status set -1 when `second` or `names` is null and -2 for a null or empty suffix.
int appendPhonemeSuffix(const searchfC16* first, searchfC16* second, Names* names, const char* suffix,
                        errorStatus& status);

}  // namespace zyn
