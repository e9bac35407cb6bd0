// Editing the texts that a compiled search reports.
#pragma once

#include "search/graph/status.h"
#include "search/record/compiled_search.h"

namespace zyn {

// Adds a label behind all others. There must be room for it in numLabels.
void appendPrefixedWord(searchfC16& search, std::string_view text, std::string_view prefix);

// A clone that reports this one text for every phrase, and no words on the way.
Owned<searchfC16> cloneSearchOneWord(const searchfC16& search, std::string_view text);

enum class RenamingLog { kOff, kOn };

// The name with the suffix, as often as it takes to be no phone label of the search. Empty if either of the two is.
HeapString makeUniquePhonemeName(std::string_view name, std::string_view suffix, const searchfC16& search,
                                 RenamingLog log = RenamingLog::kOff);

// Gives the phone or map whose name offset this is the new name, if it has the old one and that is neither the pause
// nor a filler. `modified` has a mark per byte that the names' pool had before the first renaming, so that no name
// changes twice.
bool renameNamesPhoneme(Names& names, uint32_t& nameOffset, const HeapString& oldName, const HeapString& newName,
                        HeapVector<bool>& modified, RenamingLog log = RenamingLog::kOff);

// Before `second` is joined to `first`: renames its phone labels that `first` has too, and those phones in its own
// names object. The pause and the fillers are common to both and keep their names. Answers 0, also without a first
// search, or with the status set -1 when `second` or `names` is null and -2 for a null or empty suffix.
int appendPhonemeSuffix(const searchfC16* first, searchfC16* second, Names* names, const char* suffix,
                        errorStatus& status);

}  // namespace zyn
