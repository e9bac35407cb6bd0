// From a list of phrases (see phrase_syntax.h) to a search that spots them with the session's main recogniser.
//
// A phrase that cannot be normalised or pronounced, or whose paramA is out of range, is logged and left out. The search
// is the caller's until it is started. While "/sdcard/ZYN.srch" exists, each build turns the session's debug mode on,
// and writes the search there and its grammar beside it.
#pragma once

#include "jni/session/session.h"

// A null phrase is skipped. `substitutions` is null or runs parallel to the phrases, and names the texts to report for
// them where it is not null. Null on failure.
ZYN_API zynSearch* TQRCreateSubstitutionSearchFromPhraseList(TQRSession* session, const char* const* phrases,
                                                             int phraseCount, const char* const* substitutions);

// Without substitutions. A list that fails is cut to the longest part of its start that compiles.
ZYN_API zynSearch* TQRCreateSearchFromPhraseList(TQRSession* session, const char* const* phrases, int phraseCount);
