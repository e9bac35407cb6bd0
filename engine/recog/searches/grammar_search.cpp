#include "recog/searches/grammar_search.h"

#include "search/compile/phone_subset.h"
#include "search/compile/pipeline.h"
#include "zyn/search_build.h"

namespace zyn {
namespace {

constexpr const char* kCall = "zynSearchCreateFromGrammar";

// One per model. A single pronunciation object serves all models of a hybrid.
HeapVector<phonRulesInstance*> ruleInstancesOf(pronuns_t* pronun, size_t modelCount, errorStatus& status) {
    HeapVector<phonRulesInstance*> instances;
    for (size_t model = 0; pronun && model < modelCount && !status.failed(); ++model) {
        const size_t member = pronun->memberCount() > 1 ? model : 0;
        if (member < pronun->memberCount()) instances.push_back(ruleInstanceOf(*pronun->member(member), status));
    }
    return instances;
}

// The words of one model, or null when the caller gave some although it brings its own.
const WordList* chooseWordList(zynSession_t* session, const zynRecog& member, const WordList& given) {
    const WordList& own = isComplete(member.model.predefined) ? member.model.predefined : member.task;
    if (!isComplete(own)) return &given;
    if (given.words) {
        return fail(session, kCall,
                    " failed: The task-specific acoustic model uses a pre-defined word list; Do not specify a word "
                    "list.");
    }
    if (given.pronunciations) {
        return fail(session, kCall,
                    " failed: The task-specific acoustic model uses pre-defined pronuciations; Do not specify a "
                    "pronunciation list.");
    }
    return &own;
}

bool collectVocabularies(zynSession_t* session, const zynRecog& recog, pronuns_t* pronun, const WordList& given,
                         HeapVector<Vocabulary>& vocabularies) {
    if (recog.isHybrid() && (given.words || given.pronunciations || given.count > 0)) {
        return fail(session, kCall,
                    " failed: Hybrid acoustic model uses a pre-defined word list; Do not specify a word list.");
    }
    for (const zynRecog* member : recog.members) {
        const WordList* list = chooseWordList(session, *member, given);
        if (!list) return false;
        vocabularies.push_back(vocabularyOf(list->words, list->pronunciations, list->count));
        // A word that stays without a pronunciation is reported when its graph is due.
        if (pronun && !list->pronunciations) pronounceMissing(vocabularies.back(), *pronun);
    }
    return true;
}

}  // namespace

zynSearch* compileGrammarSearch(zynSession_t* session, const ParsedGrammar& grammar, pronuns_t* pronun,
                                const zynRecog& recog, const GrammarSearchOptions& options) {
    errorStatus status;
    const HeapVector<const Names*> models = namesListOf(recog);
    const HeapVector<phonRulesInstance*> rules = ruleInstancesOf(pronun, models.size(), status);
    auto phones = searchFromNets(grammar.words, grammar.phoneGraphs, models,
                                 {rules, &grammar.phonology, options.spotTuning, grammar.mostNodes}, status);
    if (!phones) return failWithStatus(session, status);

    HeapVector<const durmodel*> durations;
    for (const zynRecog* member : recog.members) durations.push_back(member->model.durations);
    auto states = searchAddDurationModels(std::move(*phones), models, {durations}, status);
    if (!states) return failWithStatus(session, status);

    CompileOptions compile = compileOptionsFor(recog, options.phraseSpotting);
    if (options.markObstruents) compile.phoneSubset = kObstruentSubset;
    Owned<searchfC16> search = searchApplyWidOrder(std::move(*states), models, {compile}, status);
    if (!search) return failWithStatus(session, status);

    return options.phraseSpotting ? makeSpottingHandle(session, std::move(search), recog)
                                  : makeNbestHandle(std::move(search), recog, options.nbest);
}

zynSearch* searchCreateFromGrammarCore(zynSession_t* session, const zynRecog& recog, pronuns_t* pronun,
                                       std::string_view grammar, const WordList& given,
                                       const GrammarSearchOptions& options) {
    const HeapVector<const Names*> models = namesListOf(recog);
    if (std::ranges::count(models, nullptr) > 0) return fail(session, kCall, " failed: Acoustic model names undefined");
    HeapVector<Vocabulary> vocabularies;
    if (!collectVocabularies(session, recog, pronun, given, vocabularies)) return nullptr;

    errorStatus status;
    phonologyList phonology;
    const auto words = parseGrammarGraph(grammar, {.phonology = &phonology}, /*determinize=*/true, status);
    if (!words) return failWithStatus(session, status, "zynSearchCreateFromGrammar failed: When compiling grammar. ");
    const auto phoneGraphs = wordPronGraphs(models, vocabularies, status);
    if (!phoneGraphs) return failWithStatus(session, status, "zynSearchCreateFromGrammar failed: When compiling: ");

    return compileGrammarSearch(session,
                                {*words, phonology, pointersTo(*phoneGraphs), mostGrammarNodes(grammar.size())}, pronun,
                                recog, options);
}

}  // namespace zyn

using namespace zyn;

zynSearch* zynSearchCreateFromGrammar(zynSession_t* session, zynRecog* recog, pronuns_t* pronun, const char* grammar,
                                      const char* const* words, const char* const* pronunciations, uint16_t wordCount,
                                      uint16_t nbest, uint8_t phraseSpotting) {
    if (!session) return nullptr;
    if (!recog) return fail(session, kCall, " failed: recog object does not exist");
    if (!checkNbest(session, kCall, nbest)) return nullptr;
    return searchCreateFromGrammarCore(session, *recog, pronun, grammar ? grammar : "",
                                       {words, pronunciations, wordCount},
                                       {.phraseSpotting = phraseSpotting != 0, .nbest = nbest});
}
