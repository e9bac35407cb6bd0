// N-best searches for one word out of a list.
#include "recog/searches/building.h"
#include "search/compile/pipeline.h"
#include "search/compile/word_list.h"
#include "search/phones/phone_graph.h"
#include "search/states/state_durations.h"
#include "zyn/search_build.h"

namespace zyn {
namespace {

constexpr const char* kCall = "zynSearchCreateFromList";

// Completes the vocabulary on the way.
bool compilePhoneGraphs(zynSession_t* session, const zynRecog& recog, pronuns_t& pronun, Vocabulary& vocabulary,
                        HeapVector<Graph>& graphs) {
    // Works entry by entry and stops at the first failure. Entries are completed in place, so
    // their order and number stay those of the caller's list.
    for (VocabularyEntry& entry : vocabulary) {
        // The span of one entry limits the work to this word. A pronunciation that the caller gave
        // is left as it is.
        if (!checkPronounced(session, kCall, pronounceMissing({&entry, 1}, pronun, kClosingPause))) return false;
        // The token is the same underscored form that compileWordList writes into the grammar. The
        // two must agree, or the grammar's words would not match these graphs.
        auto graph = compilePronunciation(session, kCall, recog, entry.word->c_str(), underscored(*entry.word),
                                          entry.pronunciation->c_str());
        if (!graph) return false;
        graphs.push_back(std::move(*graph));
    }
    // The filler words follow the caller's words whether or not the list mentions them, so that a
    // grammar can refer to them.
    for (const FillerWord& filler : kFillerWords) {
        errorStatus status;
        auto graph = pronunToPhoneGraph(filler.pronunciation, filler.word, *recog.model.names, 0, status);
        if (!graph) return fail(session, kCall, " failed:  on buildWord for *any, *sil or *nota");
        graphs.push_back(std::move(*graph));
    }
    return true;
}

// `given` holds the pronunciations as the caller gave them, before the missing ones were computed.
zynSearch* compileWordList(zynSession_t* session, const zynRecog& recog, const Vocabulary& vocabulary,
                           const Vocabulary& given, const PhoneGraphIndex& phoneGraphs, const phonRulesInstance* rules,
                           uint16_t nbest) {
    const recogRom& model = recog.model;
    // Collects the state graphs of the single words, each expanded on its own, into the one graph
    // that is compiled at the end.
    StateGraphJoiner joiner;
    errorStatus status;
    // The same index must mean the same word in both lists. This holds because `vocabulary` began
    // as a copy of `given` and only its pronunciations were filled in.
    for (size_t index = 0; index < vocabulary.size(); ++index) {
        const VocabularyEntry& entry = vocabulary[index];
        // The grammar is written from the pronunciation as given, which may be absent, and not
        // from the computed one. The computed one comes in through the phone graphs.
        const auto words =
            compileGrammar(wordListGrammar(underscored(*entry.word), given[index].pronunciation), {}, status);
        if (!words) return failWithStatus(session, status, "zynSearchCreateFromList failed: When compiling grammar. ");

        std::optional<Graph> states =
            expandWordsToStates(*words, phoneGraphs.graphsFor(*words), *model.names, rules, status);
        if (!states) return failWithStatus(session, status);
        // Durations are applied to each word's states before they are joined. A model without a
        // duration table skips this step.
        if (model.durations) applyDurationModel(*states, *model.names, 0, *model.durations);
        joiner.add(*states);
    }
    // nbest matters only here. The expansion of the words above does not depend on it.
    return compileNbestSearch(session, joiner.finish(), recog, nbest);
}

}  // namespace
}  // namespace zyn

using namespace zyn;

zynSearch* zynSearchCreateFromList(zynSession_t* session, zynRecog* recog, pronuns_t* pronun, const char* const* words,
                                   const char* const* pronunciations, uint16_t wordCount, uint16_t nbest) {
    if (!session || !checkBuilders(session, kCall, recog, pronun)) return nullptr;
    if (recog->isHybrid()) {
        return fail(session, kCall, " failed: hybrid recogs not supported; Use zynSearchCreateFromGrammar instead");
    }
    if (recog->model.predefined.words || recog->model.predefined.pronunciations) {
        return fail(session, kCall,
                    " failed: The task-specific acoustic model is not supported by zynSearchCreateFromList(); Use "
                    "zynSearchCreateFromGrammar() instead.");
    }
    if (!checkNbest(session, kCall, nbest)) return nullptr;

    const Vocabulary given = vocabularyOf(words, pronunciations, wordCount);
    // A copy is completed so that `given` still shows which words came without a pronunciation.
    // Such a word has none in `given` but a computed one in `vocabulary`.
    Vocabulary vocabulary = given;
    HeapVector<Graph> phoneGraphs;
    // Must come before compileWordList, which needs the completed vocabulary and a phone graph for
    // each word.
    if (!compilePhoneGraphs(session, *recog, *pronun, vocabulary, phoneGraphs)) return nullptr;
    const std::optional<const phonRulesInstance*> rules = boundRulesOf(session, kCall, *pronun, *recog->model.names);
    if (!rules) return nullptr;
    // The index is made only once all phone graphs are in place, and it lives until
    // compileWordList has returned.
    return compileWordList(session, *recog, vocabulary, given, PhoneGraphIndex(phoneGraphs), *rules, nbest);
}
