/*
 * Marks, in one NamesUsage per names object, the states that the searches refer to, and then lets
 * each usage build its reduced object. Marking is all or nothing: one search that does not fit
 * makes the whole call answer an empty array, while an object that fails later, in prune(), leaves
 * a null in its place. The order of marking matters, because tied states are resolved in the
 * middle of it and states marked afterwards take no part in that.
 */
#include "tools/derive/pruning.h"

#include "recog/decoder/search_check.h"
#include "runtime/base/log.h"
#include "search/record/compiled_search.h"
#include "tools/derive/names_usage.h"
#include "tools/derive/older_searches.h"

namespace zyn {
namespace {

struct ModelState {
    uint16_t model;
    uint16_t state;
};

// A slot below its model's first comes out as a state that does not exist.
ModelState stateOfSlot(const searchfC16& search, uint16_t slot) {
    // For a model whose offset is 100, slot 130 comes out as state 30.
    const uint16_t model = findNamesIndex(search.namesOffsetSpan(), slot);
    return {model,
            slot >= search.namesOffset[model] ? static_cast<uint16_t>(slot - search.namesOffset[model]) : kNoState};
}

// Where states of two models meet, each model must keep the context that the other's phone gives it.
void markCrossModelContext(std::span<NamesUsage> usages, ModelState one, ModelState other) {
    if (one.model == other.model) return;
    NamesUsage &first = usages[one.model], &second = usages[other.model];
    const std::optional<uint16_t> firstPhone = findPhoneOfState(first.names(), one.state);
    const std::optional<uint16_t> secondPhone = findPhoneOfState(second.names(), other.state);
    if (!firstPhone || !secondPhone) return;
    // A phone index belongs to one names object, so each phone is translated into the other
    // object's numbering before it is marked there.
    first.markPhone(mapPhoneToNames(second.names(), *secondPhone, first.names()));
    second.markPhone(mapPhoneToNames(first.names(), *firstPhone, second.names()));
}

bool markSearch(std::span<NamesUsage> usages, const searchfC16* search) {
    if (!search || search->numModels == 0 || !isSoundSearch(*search)) return false;
    // Each record is checked here, whether or not a state uses it. The cross-model pass below
    // relies on this when it indexes usages by model.
    for (const amodel2& record : search->stateRecordSpan()) {
        const ModelState used = stateOfSlot(*search, record.model);
        if (used.model >= usages.size() || !usages[used.model].markState(used.state)) return false;
    }

    const auto modelStateOf = [&](uint32_t state) { return stateOfSlot(*search, stateRecordOf(*search, state).model); };
    for (uint32_t state = 0; state < search->numStates; ++state) {
        for (const StateArcs& arcs : {predecessorsOf(*search, state), successorsOf(*search, state)}) {
            for (const uint32_t arc : arcs) {
                if (isStateArc(*search, arc)) markCrossModelContext(usages, modelStateOf(state), modelStateOf(arc));
            }
        }
    }
    return true;
}

template <class Search>
bool markOlder(NamesUsage& usage, std::span<const Search* const> searches) {
    // A null search, a list that could not be read and a state that does not exist all count as
    // failure. An empty set of searches passes.
    return std::ranges::all_of(searches, [&](const Search* search) {
        const StateList states = search ? statesOf(*search) : std::nullopt;
        return states && std::ranges::all_of(*states, [&](uint16_t state) { return usage.markState(state); });
    });
}

bool markAll(std::span<NamesUsage> usages, std::span<const searchfC16* const> searches, const OlderSearches& older) {
    if (!std::ranges::all_of(searches, [&](const searchfC16* search) { return markSearch(usages, search); })) {
        return false;
    }
    if (!markOlder(usages.front(), older.runs) || !markOlder(usages.front(), older.layered)) return false;
    // Tied states follow their targets only for the kinds above.
    for (NamesUsage& usage : usages) usage.markTiedToMarkedStates();
    return markOlder(usages.front(), older.plain) && markOlder(usages.front(), older.coded);
}

}  // namespace

HeapVector<Owned<Names>> pruneNames(std::span<const Names* const> names, std::span<const searchfC16* const> searches,
                                    const OlderSearches& older) {
    HeapVector<NamesUsage> usages;
    for (const Names* object : names) {
        if (object && isSound(*object)) usages.emplace_back(*object);
    }
    HeapVector<Owned<Names>> pruned;
    // Null and unsound objects were left out above, so a shorter list of usages reveals them. The
    // test for an empty list comes first, as markAll takes the front usage.
    if (usages.empty() || usages.size() < names.size() || !markAll(usages, searches, older)) {
        logError("damaged names structure (already pruned?)\n");
        return pruned;
    }
    for (NamesUsage& usage : usages) {
        // A null result is kept too, so that the results stay at the positions of their objects.
        pruned.push_back(usage.prune());
        if (!pruned.back()) logError("ERROR!\n");
    }
    return pruned;
}

Owned<Names> pruneNames(const Names& names, const searchfC16& search) {
    const Names* const objects[] = {&names};
    const searchfC16* const searches[] = {&search};
    HeapVector<Owned<Names>> pruned = pruneNames(objects, searches);
    return pruned.empty() ? nullptr : std::move(pruned.front());
}

}  // namespace zyn
