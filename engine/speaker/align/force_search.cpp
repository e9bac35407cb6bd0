#include "speaker/align/force_search.h"

#include "runtime/base/formatted.h"
#include "runtime/base/log.h"
#include "search/compile/pipeline.h"
#include "search/phones/phone_graph.h"
#include "search/phones/word_expansion.h"
#include "speaker/subjects/refusal.h"

namespace zyn {
namespace {

constexpr uint16_t kUntilTheEndMs = 0xFFF0;

Owned<searchfC16> compile(const char* word, const char* pronunciation, const ForceRecipe& recipe, errorStatus& status) {
    const HeapString grammar = formatted("force = %s ; prior: $force 0; garbage: $force %d; durW: $force %d;", word,
                                         recipe.garbage, recipe.durationWeight);
    const std::optional<Graph> words = compileGrammar(grammar, {}, status);
    if (!words) return nullptr;
    const std::optional<Graph> wordPhones = pronunToPhoneGraph(pronunciation, word, *recipe.names, 0, status);
    if (!wordPhones) return refuse("Error when compiling word '%s', pronun '%s'\n", word, pronunciation);

    const Graph* const phoneGraphs[] = {&*wordPhones};
    std::optional<Graph> phones = expandWordsToPhones(*words, phoneGraphs, status);
    if (!phones) return nullptr;
    const NamesList models(&recipe.names, 1);
    const auto states = searchAddDurationModels(std::move(*phones), models, {.stateSkips = recipe.stateSkips}, status);
    if (!states) return nullptr;
    return compileSearch(*states, models, {.frameMs = recipe.framePeriodMs, .entryOffset = 0}, status);
}

}  // namespace

Owned<searchfC16> compileForceSearch(const char* word, const char* pronunciation, const ForceRecipe& recipe) {
    errorStatus status;
    Owned<searchfC16> search = compile(word, pronunciation, recipe, status);
    if (!search) logInfo("Error message = '%s'\n", status.message);
    return search;
}

HeapPtr<FastSearch> makeForceDecoder(const searchfC16& search, const ForceRecipe& recipe) {
    HeapPtr<FastSearch> decoder = initFastSearch(search, {&recipe.names, 1},
                                                 {.shortPenalty = recipe.shortPenalty,
                                                  .longPenalty = recipe.longPenalty,
                                                  .levelFlags = kAlignmentLevels,
                                                  .endDelayMs = kUntilTheEndMs});
    if (!decoder) logInfo("Error in init fast search\n");
    return decoder;
}

}  // namespace zyn
