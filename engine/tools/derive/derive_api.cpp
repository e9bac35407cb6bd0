// The public calls of zyn/derive.h.
#include "acoustic/netedit/outputs.h"
#include "runtime/base/log.h"
#include "search/record/compiled_search.h"
#include "tools/derive/label_mapping.h"
#include "tools/derive/names_building.h"
#include "tools/derive/names_usage.h"
#include "tools/derive/pruning.h"
#include "tools/derive/task_model.h"

using namespace zyn;

descript3** pruneNames(const descript3* const* names, uint16_t namesCount, const searchC* const* plainSearches,
                       int32_t plainCount, const csearchC* const* codedSearches, int32_t codedCount,
                       const searchfC16* const* searches, int32_t searchCount, const searchcfC2* const* runSearches,
                       int32_t runCount, const lsearchC16* const* layeredSearches, int32_t layeredCount) {
    const OlderSearches older = {spanOf(plainSearches, plainCount), spanOf(codedSearches, codedCount),
                                 spanOf(runSearches, runCount), spanOf(layeredSearches, layeredCount)};
    HeapVector<Owned<Names>> pruned = pruneNames(spanOf(names, namesCount), spanOf(searches, searchCount), older);
    // Releasing the entries hands them to the caller, who then owns the array and the objects in
    // it. The number of entries is not reported.
    descript3** result = newArray<descript3*>(pruned.size());
    for (size_t i = 0; i < pruned.size(); ++i) result[i] = pruned[i].release();
    return result;
}

// The answer is -1 for null names as well as for a state that no phone uses. A real index is 16
// bits without sign, so it cannot be mistaken for that.
int findPhoneOfState(const descript3* names, uint16_t state) {
    const std::optional<uint16_t> phone = names ? findPhoneOfState(*names, state) : std::nullopt;
    return phone ? *phone : -1;
}

descript3* namesFromPhoneLists(const phonrules* const* rules, int32_t ruleCount, const char* const* texts,
                               int32_t textCount) {
    HeapVector<const PhonRules*> records;
    for (const phonrules* handle : spanOf(rules, ruleCount)) {
        // The public handle is taken to point at a PhonRules record. Null handles pass through the
        // cast and are skipped by the function that builds the names.
        records.push_back(reinterpret_cast<const PhonRules*>(handle));
    }
    return namesFromPhoneLists(records, spanOf(texts, textCount)).release();
}

descript3* combineDescriptors(const descript3* a, const descript3* b) {
    // With either argument null nothing is combined, and the result is whatever descriptCopy makes
    // of `b`, even when `a` is the one given.
    return a && b ? combineDescriptors(*a, *b).release() : descriptCopy(b);
}

// Null comes back for a missing argument and also when the parser lacks one of the labels.
// Otherwise the caller owns the new graph.
wordGraph* wordGraphMapLabels(const parserC16* parser, const wordGraph* graph, int32_t /*ignored*/) {
    if (!parser || !graph) return nullptr;
    std::optional<wordGraph> mapped = wordGraphMapLabels(*reinterpret_cast<const WordIdMap*>(parser), *graph);
    return mapped ? makeHeap<wordGraph>(std::move(*mapped)).release() : nullptr;
}

// Works on clones, so the inputs stay as they are. The outputs are written after the last step
// that can fail, so an error code means that none was touched, and the clones made so far are
// freed on return.
int getNewModel(uint16_t verbosity, int16_t derive, const searchfC16* search, const descript3* names,
                const cnnC* twoLayerNet, const dnnC* multiLayerNet, searchfC16** searchOut, descript3** namesOut,
                cnnC** twoLayerOut, dnnC** multiLayerOut, int32_t** mapOut, uint32_t* mapLengthOut) {
    // The rows are in order of precedence, since the loop returns the code of the first that
    // applies. Two nets given with a single net output are reported as two nets, not as a missing
    // output. All conditions are evaluated when the table is built, so they may test pointers but
    // not follow them.
    const struct {
        bool applies;
        int code;
        const char* text;
    } refusals[] = {
        {!search || !names || (!twoLayerNet && !multiLayerNet), NEW_MODEL_BAD_INPUT, "NULL pointer(s) (1)"},
        {!searchOut || !namesOut || (!twoLayerOut && !multiLayerOut), NEW_MODEL_NO_OUTPUT, "NULL pointer(s) (2)"},
        {twoLayerNet && multiLayerNet, NEW_MODEL_TWO_NETS, "two acoustic model inputs"},
        {twoLayerNet && !twoLayerOut, NEW_MODEL_NO_NET_OUTPUT, "NULL cnn acoustic model output"},
        {multiLayerNet && !multiLayerOut, NEW_MODEL_NO_NET_OUTPUT, "NULL dnn acoustic model output"},
        {!mapOut != !mapLengthOut, NEW_MODEL_INCONSISTENT, "conflicting input for modelMap"},
    };
    for (const auto& refusal : refusals) {
        if (!refusal.applies) continue;
        logInfo("called getNewModel() with %s", refusal.text);
        return refusal.code;
    }

    TaskModel model = {cloneSearch(*search), cloneRecord(*names), twoLayerNet ? cnnCopy(*twoLayerNet) : nullptr,
                       multiLayerNet ? cloneRecord(*multiLayerNet) : nullptr};
    // One net is enough here, because the other is null whenever it was not passed in.
    if (!model.search || !model.names || (!model.twoLayerNet && !model.multiLayerNet)) return NEW_MODEL_BAD_INPUT;
    const bool verbose = verbosity > 2;
    if (verbose) logCentreStates(*names);
    // Without `derive` the outputs are plain copies of the inputs.
    if (const int code = derive ? giveStatesOwnOutputs(model, verbose) : 0; code != 0) return code;

    // The map is read from the model's search and must be made before that is released. The last
    // refusal has ensured that the length pointer is present too.
    if (mapOut) {
        *mapOut = newArrayFrom(slotsOfStates(*model.search));
        *mapLengthOut = model.search->numStates;
    }
    *searchOut = model.search.release();
    *namesOut = model.names.release();
    // A caller who offers room for both nets gets null for the kind that was not passed in.
    if (twoLayerOut) *twoLayerOut = model.twoLayerNet.release();
    if (multiLayerOut) *multiLayerOut = model.multiLayerNet.release();
    return 0;
}
