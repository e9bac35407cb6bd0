// Numbering words as a grammar's "widorder" statement asks, for callers that know words by number.
#pragma once

#include "search/grammar/grammar.h"
#include "search/record/compiled_search.h"

namespace zyn {

// The list must name exactly the search's words. A word without a text is not listed and gets the number 0.
bool renumberWords(searchfC16& search, const widOrderList& order, errorStatus& status);

// For a parser whose words may be written "spoken%id": where each word's id stands in the list, all of whose ids must
// be used. `parserWords` holds the texts of the parser's word graph without its closing entry. Either may be null,
// which fails.
Owned<WordIdMap> mapRightSideWordIds(const HeapVector<HeapString>* parserWords, const widOrderList* order,
                                     errorStatus& status);

}  // namespace zyn
