/*
 * Runs the stages that turn grammar text into a compiled search, each handing its graph to the
 * next: words, phones, states, search. Growth is checked against node limits between costly steps,
 * since expansion, rules and determinizing can each enlarge a graph. The status carries the first
 * failure through, so a caller may chain the stages and test the last result. A shorter path goes
 * straight from words to states for a single model.
 */
#include "search/compile/pipeline.h"

#include "search/compile/spot_settings.h"
#include "search/compile/word_ids.h"
#include "search/graph/allowance.h"
#include "search/graph/optimize.h"
#include "search/graph/state_attributes.h"
#include "search/phones/word_expansion.h"
#include "search/phonology/apply_rules.h"
#include "search/states/acoustic_expansion.h"
#include "search/states/boundary_pauses.h"
#include "search/states/state_durations.h"
#include "search/states/state_skips.h"

namespace zyn {
namespace {

// Whether the graph keeps to what its grammar may describe. If not, the status says that the grammar is too large.
bool keepsToSize(const Graph& graph, NodeIndex mostNodes, errorStatus& status) {
    // Exactly `mostNodes` nodes still pass. Beyond that the answer is that of grammarTooLarge,
    // which sets the status and gives false.
    return graph.nodeCount() <= mostNodes || grammarTooLarge(status);
}

// Each of these calls clears the status first, so it is tested after every one.
bool applyRulesOfModel(Graph& phones, phonRulesInstance& rules, const phonologyList* phonology, const Names& names,
                       uint16_t model, NodeIndex mostNodes, errorStatus& status) {
    // The settings go into the rule instance before the names are attached and the rules run, so
    // they change the caller's instance and not only this graph.
    if (phonology) phonRulesApplySettings(&rules, *phonology, status);
    if (!status.failed()) attachNames(&rules, &names, status);
    if (!status.failed()) applyPhonRules(phones, &rules, model, status, mostNodes);
    // The status is tested first, so that a failure of the rules isn't overwritten by a complaint
    // about size.
    return !status.failed() && keepsToSize(phones, mostNodes, status);
}

}  // namespace

std::optional<Graph> parseGrammarGraph(std::string_view text, const GrammarOptions& options, bool determinize,
                                       errorStatus& status) {
    if (status.failed()) return std::nullopt;
    std::optional<Graph> words = compileGrammar(text, options, status);
    // The limit grows with the length of the text, so a short grammar can't unfold into a huge
    // graph.
    if (words && determinize && !determinizeAndMinimize(*words, mostGrammarNodes(text.size()))) {
        grammarTooLarge(status);
        return std::nullopt;
    }
    return words;
}

std::optional<Graph> searchFromNets(const Graph& words, std::span<const Graph* const> phoneGraphs, NamesList models,
                                    const PhoneStageOptions& options, errorStatus& status) {
    if (status.failed()) return std::nullopt;
    // Later steps use the model index of a node to index `models` without a check. With one model,
    // a node of model 1 is refused here.
    if (std::ranges::any_of(words.nodes, [&](const Node& word) { return word.modelIndex >= models.size(); })) {
        statusSetText(status, kStatusTooFewNets, "Not enough nets supplied for search");
        return std::nullopt;
    }
    std::optional<Graph> phones = expandWordsToPhones(words, phoneGraphs, status);
    if (!phones || !keepsToSize(*phones, options.mostNodes, status)) return std::nullopt;

    // Vowels are counted before the rules run, so the syllable estimate rests on the
    // pronunciations as expanded and not on what the rules make of them.
    setSpotParamsBySyllables(*phones, models, options.spotTuning);
    // Rules are paired with models by position, so there must be no more entries here than models.
    for (size_t model = 0; model < options.rules.size(); ++model) {
        phonRulesInstance* rules = options.rules[model];
        if (rules && !applyRulesOfModel(*phones, *rules, options.phonology, *models[model],
                                        static_cast<uint16_t>(model), options.mostNodes, status)) {
            return std::nullopt;
        }
    }
    return phones;
}

std::optional<Graph> searchAddDurationModels(Graph graph, NamesList models, const StateStageOptions& options,
                                             errorStatus& status) {
    if (status.failed()) return std::nullopt;
    // The pauses stand at the boundaries only while the acoustic model is applied, so that it
    // finds a neighbour there. The same option must govern their removal, or they would stay in
    // the graph.
    if (options.boundaryPauses) addBoundaryPauses(graph, models);
    if (!applyAcousticModel(graph, models, status)) return std::nullopt;
    if (options.boundaryPauses) removeBoundaryPauses(graph, models);
    if (options.stateSkips && !addStateSkips(graph, models)) {
        grammarTooLarge(status);
        return std::nullopt;
    }

    // Durations belong to states, so this has to follow the acoustic model.
    for (size_t model = 0; model < options.durations.size(); ++model) {
        const durmodel* durations = options.durations[model];
        if (!durations) continue;
        // The checksum ties the durations to the names they were made for; with other names the
        // state numbers would pick the wrong entries.
        if (durations->namesChecksum != namesCrc(*models[model])) {
            statusSetText(status, kStatusForeignDurationModel, "incompatible duration model");
            return std::nullopt;
        }
        applyDurationModel(graph, *models[model], static_cast<uint16_t>(model), *durations);
    }
    return graph;
}

Owned<searchfC16> searchApplyWidOrder(Graph states, NamesList models, const SearchStageOptions& options,
                                      errorStatus& status) {
    if (status.failed()) return nullptr;
    // A copy, because the options are constant and flags are added below.
    CompileOptions compile = options.compile;
    if (options.attributeWords) {
        if (!applyWordGraphAttributes(states, *options.attributeWords)) {
            grammarTooLarge(status);
            return nullptr;
        }
        // Must be set before compiling: with this flag, ownPenaltyOf takes a spotting state's
        // penalty straight from paramA instead of working it out from paramB.
        compile.flags |= kSearchJoinedGraph;
    }
    // Either a prior or statistics other than the default ones ask for confidence, so callers
    // needn't set the flag.
    if (compile.confidenceStats != CompileOptions{}.confidenceStats || compile.prior != 0) {
        compile.flags |= kSearchHasConfidence;
    }

    Owned<searchfC16> search = compileSearch(states, models, compile, status);
    // Renumbering works on the finished search, so it comes after compiling; if it fails, the
    // search is dropped.
    if (search && options.widOrder && !renumberWords(*search, *options.widOrder, status)) return nullptr;
    return search;
}

std::optional<Graph> expandWordsToStates(const Graph& words, std::span<const Graph* const> phoneGraphs,
                                         const Names& names, const phonRulesInstance* rules, errorStatus& status,
                                         NodeIndex mostNodes) {
    std::optional<Graph> phones = expandWordsToPhones(words, phoneGraphs, status);
    if (!phones || !keepsToSize(*phones, mostNodes, status)) return std::nullopt;
    // The rules are used as they stand, for model 0, without new settings or names; this is why
    // they must be bound beforehand.
    if (rules) applyPhonRules(*phones, rules, 0, status, mostNodes);
    if (!status.failed() && !keepsToSize(*phones, mostNodes, status)) return std::nullopt;
    const Names* const models[] = {&names};
    // The empty options leave out pauses, skips and duration models.
    return searchAddDurationModels(std::move(*phones), models, {}, status);
}

}  // namespace zyn
