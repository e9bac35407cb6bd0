// Turns the words of one language into phone strings: by the model's dictionary where it has the word, else by its
// rules.
#pragma once

#include "runtime/records/pronunx.h"
#include "search/text/regexp_matcher.h"

namespace zyn {

// Whether every offset and index stays within the model's arrays. A pronouncer relies on it.
bool isWellFormed(const PronunModel& model);

struct PronounceOptions {
    std::string_view tag;               // a part of speech, such as "verb"
    uint8_t maxAlternatives = 0;        // per word of a phrase; 0 keeps all
    bool reportUnknownLetters = false;  // fail the word instead of skipping the letter
    uint16_t* contextTotal = nullptr;   // grows by the context length of each letter rule that is used
};

// Why a word could not be read.
struct LetterError {
    enum Kind : uint16_t { kNone, kInvalidUtf8, kUnknownLetter };

    Kind kind = kNone;
    HeapString text;  // the rest of the word, or the letter
};

class pronouncer {
public:
    // Borrows all three. The rules and the lexicon, which respell a phrase before it is pronounced, may be null.
    pronouncer(const PronunModel& model, const RegexpRules* rules, const OrtLexicon* lexicon);

    // The words' pronunciations in a row, a word with several as "(a | b)". Nothing if there is no word or one fails.
    std::optional<HeapString> pronouncePhrase(std::string_view text, const PronounceOptions& options);

    // The word's pronunciations; none if it fails.
    HeapVector<HeapString> pronounceWord(std::string_view word, const PronounceOptions& options);

    // The parts of speech under which the dictionary lists the word, always with class 0: four bits each, the last one
    // found lowest, and their number in bits 28 to 31. 0 if it does not list the word, and -1 if the word fails.
    int32_t wordTagClasses(std::string_view word, bool reportUnknownLetters);

    const LetterError& lastError() const { return lastError_; }

private:
    std::optional<HeapString> respell(std::string_view text);
    std::optional<HeapVector<uint8_t>> lettersToIndices(std::string_view word, bool reportUnknownLetters);
    std::optional<HeapString> lettersToPhones(std::span<const uint8_t> letters, uint16_t* contextTotal) const;

    const PronunModel& model_;
    std::optional<regexpMatcher> matcher_;
    const OrtLexicon* lexicon_;
    bool marksStress_;
    LetterError lastError_;
};

}  // namespace zyn
