#include "recog/searches/building.h"

#include "recog/recognizer/refusals.h"
#include "runtime/base/formatted.h"
#include "search/compile/status_text.h"
#include "search/phones/phone_graph.h"
#include "search/record/size_limit.h"

namespace zyn {
namespace {

constexpr float kBeam = 500;  // natural-log units

}  // namespace

Failure failWithStatus(zynSession_t* session, const errorStatus& status, const char* opening) {
    return failFormatted(session, "%s%s", opening, grammarErrorText(status).c_str());
}

bool checkBuilders(zynSession_t* session, const char* call, const zynRecog* recog, const pronuns_t* pronun) {
    if (!recog) return fail(session, call, " failed: ", kNoRecognizerWithPeriod);
    if (!pronun) return fail(session, call, " failed: pronun object not found");
    if (!recog->model.names) return fail(session, call, " failed: undefined Acoustic model state names");
    return true;
}

const VocabularyEntry* pronounceMissing(std::span<VocabularyEntry> vocabulary, pronuns_t& pronun, const char* suffix) {
    HeapString buffer;  // not the session's, into which the caller may still point
    for (VocabularyEntry& entry : vocabulary) {
        if (!entry.word) return &entry;
        if (entry.pronunciation) continue;
        const char* computed = pronounceWords(buffer, pronun, *entry.word, 1, suffix);
        if (!computed) return &entry;
        entry.pronunciation = computed;
    }
    return nullptr;
}

bool checkPronounced(zynSession_t* session, const char* call, const VocabularyEntry* incomplete) {
    if (!incomplete) return true;
    return fail(session, call, " failed:  getting pronunciation for ", quoted(incomplete->word.value_or("").c_str()));
}

bool checkComplete(zynSession_t* session, const char* call, const Vocabulary& vocabulary) {
    for (unsigned index = 0; index < vocabulary.size(); ++index) {
        const auto& [word, pronunciation] = vocabulary[index];
        if (word && pronunciation && !pronunciation->empty()) continue;
        return failFormatted(session, "%s failed:  empty pronunciation for word \"%s\" at index=%u", call,
                             word.value_or("").c_str(), index);
    }
    return true;
}

std::optional<Graph> compilePronunciation(zynSession_t* session, const char* call, const zynRecog& recog,
                                          const char* word, std::string_view token, const char* pronunciation) {
    errorStatus status;
    std::optional<Graph> graph = pronunToPhoneGraph(pronunciation, token, *recog.model.names, 0, status);
    if (!graph) {
        const HeapString opening =
            formatted("%s failed: When compiling pronunciation for word: \"%s\" from pronunciation \"%s\": ", call,
                      word, pronunciation);
        failWithStatus(session, status, opening.c_str());
    }
    return graph;
}

phonRulesInstance* ruleInstanceOf(pronuns_t& pronun, errorStatus& status) {
    if (!pronun.ruleInstance) {
        pronun.ruleInstance = phonRulesCreateForDialect(pronun.phonRules.get(), pronun.dialect, status);
    }
    return pronun.ruleInstance.get();
}

std::optional<const phonRulesInstance*> boundRulesOf(zynSession_t* session, const char* call, pronuns_t& pronun,
                                                     const Names& names) {
    errorStatus status;
    phonRulesInstance* rules = ruleInstanceOf(pronun, status);
    if (status.failed()) {
        failWithStatus(session, status);
        return std::nullopt;
    }
    if (!rules) return nullptr;
    attachNames(rules, &names, status);
    if (status.failed()) {
        fail(session, call, " failed:  unexpected error in attachNames");
        return std::nullopt;
    }
    return rules;
}

CompileOptions compileOptionsFor(const zynRecog& recog, bool phraseSpotting) {
    if (phraseSpotting) return {.frameMs = recog.frontEnd.framePeriodMs, .entryOffset = 0};
    return {.frameMs = recog.frontEnd.framePeriodMs, .wordEndPenalty = recog.model.crossmodel};
}

zynSearch* makeSpottingHandle(zynSession_t* session, Owned<searchfC16> search, const zynRecog& recog) {
    auto handle = newHandle(recog.model, std::move(search));
    handle->fastState = initFastSearch(*handle->ownedSearch, namesListOf(recog),
                                       {.beam = kBeam,
                                        .absoluteBeam = kBeam,
                                        .shortPenalty = recog.model.shortpen,
                                        .levelFlags = recog.settings.wantsPhoneAlignment() ? kLevelPhones : uint16_t{0},
                                        .endDelayMs = recog.settings.delayMs});
    if (handle->fastState) return handle.release();
    if (handle->ownedSearch->numStates <= kMaxSearchCount) return nullptr;

    errorStatus status;
    refuseOversizedSearch(status);
    return failWithStatus(session, status);
}

zynSearch* makeNbestHandle(Owned<searchfC16> search, const zynRecog& recog, uint16_t nbest) {
    auto handle = newHandle(recog.model, std::move(search));
    handle->nbestState = createNbestState(
        *handle->ownedSearch, namesListOf(recog),
        {.beam = kBeam, .shortPenalty = recog.model.shortpen, .longPenalty = recog.model.longpen, .nbest = nbest});
    return handle->nbestState ? handle.release() : nullptr;
}

zynSearch* compileNbestSearch(zynSession_t* session, const Graph& states, const zynRecog& recog, uint16_t nbest) {
    errorStatus status;
    Owned<searchfC16> search = compileSearch(states, namesListOf(recog), compileOptionsFor(recog, false), status);
    if (!search) return failWithStatus(session, status);
    return makeNbestHandle(std::move(search), recog, nbest);
}

}  // namespace zyn
