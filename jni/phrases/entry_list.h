// Turns phrases into grammar entries, and keeps out those that would make the whole grammar fail.
#pragma once

#include <optional>
#include <vector>

#include "jni/phrases/grammar_text.h"
#include "jni/phrases/phrase_syntax.h"

namespace halvenmoor {

class EntryList {
public:
    explicit EntryList(TQRSession& session) : session_(session), defaults_(session.phraseDefaults) {}

    // The substitution may be null.
    void addPhrase(const char* phrase, const char* substitution);

    // Once all phrases are in: gives each entry its pronunciation, and drops those for which there is none.
    void pronounce();

    std::span<const GrammarEntry> entries() const { return entries_; }

    // Compiles the grammar of the entries. A failure leaves its reason in the engine session.
    SearchPtr compile(const std::string& grammar) const;

private:
    std::optional<std::string> normalise(const std::string& text) const;
    bool computePronunciation(GrammarEntry& entry) const;
    bool checkPronunciation(const GrammarEntry& entry) const;

    TQRSession& session_;
    PhraseAttributes defaults_;
    std::vector<GrammarEntry> entries_;
};

}  // namespace halvenmoor
