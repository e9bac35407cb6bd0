// Writing a list of phrases in the engine's grammar language.
//
//     g0 = hello_there;
//     g1 = turn_on%lights_on;
//     grammar = $g0 | $g1;
//     paramA: $g0 -500;
//     ...
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "jni/session/session.h"

namespace halvenmoor {

// One phrase, which the grammar treats as a single word.
struct GrammarEntry {
    std::string word;          // from asGrammarWord
    std::string substitution;  // from asGrammarTag; reported in place of the word, unless it is empty
    std::string pronunciation;
    PhraseAttributes attributes;
};

// Both put '_' for each character that means something to the grammar. Escapes would stay in the results.
std::string asGrammarWord(std::string_view text);
std::string asGrammarTag(std::string_view text);

std::string writeGrammar(std::span<const GrammarEntry> entries, LogFunction log);

}  // namespace halvenmoor

// Logs the lines of a grammar with their numbers, and leaves the text cut at the end of each.
ZYN_API void dumpAndCorruptGrammar(TQRSession* session, char* grammar);
