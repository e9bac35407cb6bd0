// Compiles a dictionary and letter rules into a letter-to-sound model.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/objects/owned.h"
#include "runtime/records/pronunx.h"

namespace zyn::demo {

// Each word's pronunciations, the commonest first. A pronunciation is phone names between blanks.
using WordList = std::map<std::string, std::vector<std::string>>;

// "#[kn]o" sounds the letters in brackets where the others stand around them; '#' is a word's boundary.
struct LetterRule {
    std::string spelling;
    std::string phones;  // none for silent letters
};

struct LetterToSoundSource {
    std::vector<std::string> phones;  // without the word boundary "."
    WordList words;
    std::vector<LetterRule> letterRules;  // a longer spelling wins, and among equals the earlier
};

// The alphabet is the letters of the words and rules. Throws std::runtime_error for what a model cannot hold.
Owned<PronunModel> compileLetterToSound(const LetterToSoundSource& source);

}  // namespace zyn::demo
