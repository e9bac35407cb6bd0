#include "jni/phrases/entry_list.h"

#include <set>

#include "zyn/search_build.h"

namespace halvenmoor {
namespace {

constexpr uint16_t kPronunciationsPerWord = 3;
constexpr uint8_t kPhraseSpotting = 1;
constexpr int32_t kDecoderFloor = -16000;  // PS_ABSBEAM of a new search, as a score

// One start score at or below the floor makes the engine refuse all audio, and one beyond 16 bits wraps around.
bool isUsableStartScore(int32_t paramA) { return paramA == kUnset || (paramA > kDecoderFloor && paramA <= INT16_MAX); }

// Word boundaries alone are what is left of a text without a letter that the model knows.
bool hasPhones(std::string_view pronunciation) {
    return pronunciation.find_first_not_of(" .(|)") != pronunciation.npos;
}

}  // namespace

void EntryList::addPhrase(const char* phrase, const char* substitution) {
    const ParsedPhrase parsed = parsePhrase(phrase, defaults_);
    if (parsed.setsDefaults()) {
        defaults_ = parsed.attributes;
        return;
    }
    if (!parsed.pronunciation.empty()) session_.explicitPronunciation = true;

    const std::string text(parsed.text);
    if (!isUsableStartScore(parsed.attributes.paramA)) {
        session_.log("%EparamA %d is out of range for \"%s\"", parsed.attributes.paramA, text.c_str());
        return;
    }
    const std::optional<std::string> normalised = parsed.isSpecial() ? text : normalise(text);
    if (!normalised || normalised->empty()) {
        session_.log("%ENormalization failed for \"%s\"", text.c_str());
        return;
    }
    std::string_view reported = parsed.substitution;
    if (reported.empty() && substitution) reported = substitution;
    if (reported.empty() && *normalised != text) reported = text;

    const GrammarEntry& entry = entries_.emplace_back(GrammarEntry{
        asGrammarWord(*normalised), asGrammarTag(reported), std::string(parsed.pronunciation), parsed.attributes});
    if (!session_.debug) return;
    if (!entry.pronunciation.empty()) {
        session_.log("Explicit Pronunciation for \"%s\" => \"%s\"", text.c_str(), entry.pronunciation.c_str());
    }
    session_.log("Read \"%s\" => \"%s\"", text.c_str(), entry.word.c_str());
}

std::optional<std::string> EntryList::normalise(const std::string& text) const {
    const EngineText normalised(zynTextNormalize(session_.engine.get(), session_.pronun.get(), text.c_str(),
                                                 static_cast<uint16_t>(session_.textNormCondition)));
    if (normalised) return normalised.get();
    session_.logEngineError("%EzynTextNormalize failed: %s");
    return std::nullopt;
}

// Also where the compiler is to pronounce the words itself, for it would fail the list on the first that it cannot.
void EntryList::pronounce() {
    const bool isExplicit = session_.explicitPronunciation;
    if (session_.debug && isExplicit) session_.log("Generating pronunciations");

    std::vector<GrammarEntry> pronounced;
    for (GrammarEntry& entry : entries_) {
        if (!(entry.pronunciation.empty() ? computePronunciation(entry) : checkPronunciation(entry))) continue;
        if (session_.debug) {
            session_.log(isExplicit ? "Pronunciation for \"%s\" => \"%s\"" : "Pronunciation for \"%s\"",
                         entry.word.c_str(), entry.pronunciation.c_str());
        }
        pronounced.push_back(std::move(entry));
    }
    entries_ = std::move(pronounced);
    if (session_.debug) session_.log(isExplicit ? "%DExplicit pronounciation" : "%DDefault pronounciation");
}

bool EntryList::computePronunciation(GrammarEntry& entry) const {
    const char* phones = zynPronunCompute(session_.engine.get(), session_.pronun.get(), entry.word.c_str(),
                                          kPronunciationsPerWord, nullptr, nullptr);
    if (!phones || !hasPhones(phones)) {
        session_.log("%EzynPronunCompute failed: %s for %s", phones ? "no phones" : session_.lastError(),
                     entry.word.c_str());
        return false;
    }
    entry.pronunciation = phones;
    return true;
}

// A pronunciation from outside may hold anything, and only the compiler knows what the model can make of it.
bool EntryList::checkPronunciation(const GrammarEntry& entry) const {
    const char* word = "trial";
    const char* pronunciation = entry.pronunciation.c_str();
    const SearchPtr trial(zynSearchCreateFromGrammar(session_.engine.get(), session_.mainRecog.get(),
                                                     session_.pronun.get(), "grammar = trial;", &word, &pronunciation,
                                                     /*wordCount=*/1, /*nbest=*/1, kPhraseSpotting));
    if (!trial) session_.log("%EExplicit pronunciation refused: %s for %s", session_.lastError(), entry.word.c_str());
    return trial != nullptr;
}

SearchPtr EntryList::compile(const std::string& grammar) const {
    // The compiler takes each word once. Of two phrases that are one word, the first gives the pronunciation.
    std::set<std::string_view> listed;
    std::vector<const char*> words, pronunciations;
    for (const GrammarEntry& entry : entries_) {
        if (!listed.insert(entry.word).second) continue;
        words.push_back(entry.word.c_str());
        pronunciations.push_back(entry.pronunciation.c_str());
    }
    return SearchPtr(zynSearchCreateFromGrammar(
        session_.engine.get(), session_.mainRecog.get(), session_.pronun.get(), grammar.c_str(), words.data(),
        session_.explicitPronunciation ? pronunciations.data() : nullptr, static_cast<uint16_t>(words.size()),
        static_cast<uint16_t>(session_.nbest), kPhraseSpotting));
}

}  // namespace halvenmoor
