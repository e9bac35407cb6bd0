// The demo's English: its words, its spelling rules and its normalisation, in the phones of phone_set.h.
#pragma once

#include "demo/models/pronun_file.h"

namespace zyn::demo {

// Reads a dictionary with lines like ("close" v (((k l ow z) 1))), and adds a few words that are younger than it.
// Throws std::runtime_error if it cannot.
WordList readEnglishDictionary(const std::string& path);

// These words, and rules for all others.
LetterToSoundSource englishSource(WordList words);

// Lower-cases, spells out digits, and leaves nothing but words of a-z and the apostrophe, with one blank between them.
std::vector<TextRule> englishNormalisation();

}  // namespace zyn::demo
