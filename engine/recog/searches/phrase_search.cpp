// Spotting searches for a list of phrases. They are built from a grammar that is written here.
#include "recog/searches/grammar_search.h"
#include "runtime/base/formatted.h"
#include "search/compile/spot_settings.h"
#include "search/record/size_limit.h"
#include "search/text/tokens.h"
#include "zyn/search_build.h"

namespace zyn {
namespace {

constexpr const char* kCall = "zynPhrasespotCreateFromList";

using Phrases = std::span<const char* const>;

// The phrases "call home" and "stop" give "w1 = call home;" and "w2 = stop;", then the root "g =
// $w1 | $w2;", then a paramA and a paramB line for each phrase. The three parts grow side by side
// in one loop and are joined at the end.
HeapString grammarOfPhrases(Phrases phrases) {
    HeapString definitions;
    HeapString root = "g = ";
    HeapString attributes;
    int number = 0;
    for (const char* phrase : phrases) {
        // The number is raised here, before the other lines use it, so that it starts at 1 and is
        // the same in all the lines of a phrase.
        definitions += formatted("w%i = %s;\n", ++number, phrase);
        // Only the last phrase, whose number equals the count, closes the root with a semicolon.
        // The others are followed by a bar.
        root += formatted(number < std::ssize(phrases) ? "$w%i | " : "$w%i;\n", number);
        attributes += formatted("paramA: $w%i %i;\n", number, kSpotMarkerParamA);
        attributes += formatted("paramB: $w%i %i;\n", number, kFirstGroupParamB);
    }
    return definitions + root + attributes + "\n";
}

// Words keep the order of their first appearance: "call home" and "call work" give call, home,
// work.
Vocabulary distinctWordsOf(Phrases phrases) {
    Vocabulary vocabulary;
    // The views point into the caller's phrases, which outlast this function. The vocabulary gets
    // copies of its own.
    HeapSet<std::string_view> seen;
    for (const char* phrase : phrases) {
        for (const std::string_view word : splitAt(phrase, ' ')) {
            if (seen.insert(word).second) vocabulary.push_back({HeapString(word), std::nullopt});
        }
    }
    return vocabulary;
}

zynSearch* spotPhrases(zynSession_t* session, const zynRecog& recog, pronuns_t& pronun, Phrases phrases,
                       const WordList& words, uint16_t tuning) {
    // nbest keeps its default, since it applies only without phrase spotting.
    return searchCreateFromGrammarCore(session, recog, &pronun, grammarOfPhrases(phrases), words,
                                       {.phraseSpotting = true, .spotTuning = tuning});
}

zynSearch* pronounceAndSpotPhrases(zynSession_t* session, const zynRecog& recog, pronuns_t& pronun, Phrases phrases,
                                   uint16_t tuning) {
    Vocabulary vocabulary = distinctWordsOf(phrases);
    // Checked before the words are pronounced and before their count is narrowed to 16 bits for
    // the word list.
    if (errorStatus status; vocabulary.size() > kMaxSearchCount) {
        refuseOversizedSearch(status);
        return failWithStatus(session, status);
    }
    // The loop below reads each pronunciation without a test and relies on this check for it.
    if (!checkPronounced(session, kCall, pronounceMissing(vocabulary, pronun))) return nullptr;

    // The pointers lead into the strings of `vocabulary`, which must not change until the search
    // has been built.
    HeapVector<const char*> words;
    HeapVector<const char*> pronunciations;
    for (const VocabularyEntry& entry : vocabulary) {
        words.push_back(entry.word->c_str());
        pronunciations.push_back(entry.pronunciation->c_str());
    }
    const WordList list{words.data(), pronunciations.data(), static_cast<uint16_t>(words.size())};
    return spotPhrases(session, recog, pronun, phrases, list, tuning);
}

}  // namespace
}  // namespace zyn

using namespace zyn;

zynSearch* zynPhrasespotCreateFromList(zynSession_t* session, zynRecog* recog, pronuns_t* pronun,
                                       const char* const* phrases, uint16_t phraseCount, const char* const* words,
                                       const char* const* pronunciations, uint16_t wordCount, uint16_t tuning) {
    if (!session || !checkBuilders(session, kCall, recog, pronun)) return nullptr;
    const Phrases list = spanOf(phrases, phraseCount);
    // One null phrase refuses the whole list, since grammarOfPhrases and distinctWordsOf read each
    // phrase without a test.
    if (list.empty() || std::ranges::count(list, nullptr) > 0) {
        return fail(session, kCall, " failed: must provide phrases. phraseCount cannot be zero");
    }
    // The negations reduce both pointers to booleans, so this catches exactly the case in which
    // one array is given without the other.
    if (!words != !pronunciations) return fail(session, kCall, " failed: word/pronun mismatch");

    // The caller's words are used as given, with no pronunciations filled in. Without them
    // wordCount is ignored and the words are collected from the phrases.
    return words ? spotPhrases(session, *recog, *pronun, list, {words, pronunciations, wordCount}, tuning)
                 : pronounceAndSpotPhrases(session, *recog, *pronun, list, tuning);
}
