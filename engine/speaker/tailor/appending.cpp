// Joining a trigger's search and net to those that are in use.
#include "acoustic/netedit/joining.h"
#include "acoustic/netedit/outputs.h"
#include "recog/decoder/fast_search.h"
#include "runtime/base/fixed_point.h"
#include "search/record/concatenation.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/refusal.h"
#include "tools/derive/names_building.h"
#include "tools/derive/pruning.h"
#include "zyn/tailoring.h"

namespace zyn {
namespace {

// ---- The two kinds of net ----

// Null for a net that is missing or not sound. The evaluator is only edited from, so the net stays as it is.
HeapPtr<dnn> evaluatorOf(const dnnC* net) { return net ? dnnCreate(const_cast<dnnC&>(*net)) : nullptr; }

// A null net and a failed remap end in the same refusal, so the caller has only one null to test
// for.
Owned<cnnC> prunedNet(const cnnC* net, const Names& names, const Names& prunedNames) {
    Owned<cnnC> pruned = net ? cnnRemapOutputs(*net, names, prunedNames) : nullptr;
    if (!pruned) return refuse("Error pruning network\n");
    return pruned;
}

// Pruning a deep net takes three steps: an evaluator is built from the record, the pruned outputs
// go into a second evaluator, and takeNet turns that one back into a record. The net passed in is
// not changed.
Owned<dnnC> prunedNet(const dnnC* net, const Names& names, const Names& prunedNames) {
    const HeapPtr<dnn> whole = evaluatorOf(net);
    HeapPtr<dnn> pruned;
    if (!whole || dnnPruneOutputs(*whole, names, prunedNames, pruned) != DNN_EDIT_OK) {
        return refuse("internal error: pruning deep net");
    }
    return takeNet<dnnC>(std::move(pruned));
}

// Only the second net is required. The first may be null, when there is nothing to join to yet,
// and is handed on as it is.
Owned<cnnC> joinNets(const cnnC* first, const cnnC* second, uint16_t mode) {
    Owned<cnnC> joined(second ? ::concatCnnC(first, second, mode) : nullptr);
    if (!joined) return refuse("internal error: concatCnnC failed");
    return joined;
}

Owned<dnnC> joinNets(const dnnC* first, const dnnC* second, uint16_t sharedLayerMask) {
    const HeapPtr<dnn> firstEvaluator = evaluatorOf(first), secondEvaluator = evaluatorOf(second);
    HeapPtr<dnn> joined;
    // A null evaluator means either that no first net was given or that the given one is not
    // sound. Only the former may go on: passing an unsound net on as null would quietly leave it
    // out of the result.
    if (secondEvaluator && (firstEvaluator || !first)) {
        joined.reset(::dnnConcat(firstEvaluator.get(), secondEvaluator.get(), sharedLayerMask));
    }
    if (!joined) return refuse("internal error: dnnConcat failed");
    return takeNet<dnnC>(std::move(joined));
}

// ---- The searches ----

// The fillers follow the net's outputs, wherever their names lie.
uint16_t prunedSlot(uint16_t slot, const Names& names, const Names& pruned) {
    // With 100 real states before pruning and 40 after it, slot 101 is the second filler and
    // becomes 40 + (101 - 100) = 41.
    if (slot >= names.realCount) return static_cast<uint16_t>(pruned.realCount + (slot - names.realCount));
    return findState(pruned, stateName(names, slot), pruned.realCount).value_or(slot);
}

// The search belongs to the caller's decoder, which is const here, so the numbers are changed in a
// clone. The net must be pruned with the same two sets of names, or the new numbers would point at
// other outputs.
Owned<searchfC16> renumbered(const searchfC16& search, const Names& names, const Names& pruned) {
    Owned<searchfC16> copy = cloneSearch(search);
    for (amodel2& record : copy->stateRecordSpan()) {
        // Both members are set from the old model, so a differing svModel does not survive the
        // renumbering.
        record.model = record.svModel = prunedSlot(record.model, names, pruned);
    }
    // The count includes the extra slots behind the real states. netsFit takes kFillerSlots off
    // again before it compares with a net.
    copy->numOutputs = static_cast<uint16_t>(pruned.realCount + pruned.extraCount);
    // The checksum has to follow the names by which the records are now numbered.
    copy->namesCrcs[0] = namesCrc(pruned);
    return copy;
}

// The minimum is taken setting by setting, so the result may mix the two. With beams of 500 and
// 300 and floors of 20 and 40, it has a beam of 300 and a floor of 20.
Tuning lowerOf(const Tuning& first, const Tuning& second) {
    Tuning lower = {};
    for (const auto setting : {&Tuning::pruningTarget, &Tuning::maxBeam, &Tuning::absoluteFloor, &Tuning::shortPenalty,
                               &Tuning::longPenalty}) {
        lower.*setting = std::min(first.*setting, second.*setting);
    }
    return lower;
}

// The entry points fill this by position. The delay and the join value are neighbours of the same
// type, as are the two prefixes, so a changed order of members would still compile and swap them
// silently.
struct Request {
    const FastSearch* first;
    const FastSearch* second;
    const char* firstPrefix;
    const char* secondPrefix;
    uint16_t endDelayMs;
    uint16_t netJoin;  // the mode or the mask, whichever the nets take
    bool prunes;
};

// `search` and `names` stand for those of the second decoder. The result's compiled search is the caller's to free.
HeapPtr<FastSearch> joinDecoders(const Request& request, const searchfC16& search, const Names& names) {
    const FastSearch *first = request.first, *second = request.second;
    // combineNames insists on its second argument, so names that stand alone go there and come
    // back as a copy. A first decoder without names makes it return null, and the joining ends
    // there.
    Owned<Names> joinedNames(first ? ::combineNames(&names, first->firstNames()) : ::combineNames(nullptr, &names));
    if (!joinedNames) return nullptr;
    errorStatus status;
    Owned<searchfC16> joinedSearch =
        concatSearch(first ? &first->search() : nullptr, &search, request.firstPrefix, request.secondPrefix, status);
    if (!joinedSearch) return refuse("internal error: concatSearch() failed");
    joinedSearch->namesCrcs[0] = namesCrc(*joinedNames);

    // The decoder is built with this pointer before it is given the names themselves. Handing over
    // the ownership further down does not move the object, so the pointer stays good.
    const Names* const models[] = {joinedNames.get()};
    HeapPtr<FastSearch> joined = initFastSearch(*joinedSearch, models,
                                                {.levelFlags = second->levelFlags(),
                                                 .alternateFrames = second->alternatesFrames(),
                                                 .endDelayMs = request.endDelayMs});
    // On this path the joined search and names still have their owners here and are freed on
    // return. The search is released only once nothing more can fail.
    if (!joined) return refuse("internal error: initFastSearch() on combined search failed");
    joined->tuning() = first ? lowerOf(first->tuning(), second->tuning()) : second->tuning();
    joined->setOwnNames(std::move(joinedNames));
    joined->setSearchMode(ResultMode::kPerPhrase);
    joined->resetSearchState();  // so that the beam starts from the new maximum
    (void)joinedSearch.release();
    return joined;
}

// Two nets of one kind. The type picks the overloads of joinNets and prunedNet, so the steps below
// are written once for both kinds.
template <class Net>
struct Nets {
    const Net* first;
    const Net* second;
};

// The joined search looks for the second's scores right behind the first's, so other nets would score the wrong states.
template <class Net>
bool netsFit(Nets<Net> nets, const FastSearch* first, const searchfC16& second) {
    const auto outputsOf = [](const Net* net) { return net ? wrap32(viewOf(*net).outputCount()) : 0; };
    // Without a first search the first net must have no outputs, which a null net satisfies. A
    // first net without its search is thus refused, and so is a search with real states but no
    // net.
    const int32_t firstOutputs = first ? first->search().numOutputs - kFillerSlots : 0;
    // The first net must match exactly, the second may have outputs to spare. If the first search
    // has 50 states and its net 52 outputs, the second's scores would start at 52 while the joined
    // search reads them from 50.
    if (outputsOf(nets.first) == firstOutputs && outputsOf(nets.second) >= second.numOutputs - kFillerSlots)
        return true;
    return refuse("Error: the networks do not have the outputs of their searches\n");
}

template <class Net>
bool join(const Request& request, const searchfC16& search, const Names& names, Nets<Net> nets, FastSearch*& joined,
          Net*& joinedNet) {
    // The nets are joined before they are compared with the searches. If the comparison or the
    // joining of the decoders fails, the owner frees the joined net.
    Owned<Net> net = joinNets(nets.first, nets.second, request.netJoin);
    if (!net || !netsFit(nets, request.first, search)) return false;
    HeapPtr<FastSearch> decoder = joinDecoders(request, search, names);
    if (!decoder) return false;
    // Both results are handed over only when both exist, so after a failure the caller's pointers
    // are as they were.
    joined = decoder.release();
    joinedNet = net.release();
    return true;
}

// Net is deduced from the last argument, since the braced pair of nets gives the compiler nothing
// to deduce from. The result becomes the 1 or 0 of the entry points.
template <class Net>
bool appendSearch(const Request& request, Nets<Net> nets, FastSearch** joined, Net** joinedNet) {
    if (!request.second) return refuse("Error: second search is NULL\n");
    const searchfC16& search = request.second->search();
    const Names* names = request.second->firstNames();
    if (!names) return refuse("Error: second search names object is NULL\n");
    if (!joined || !joinedNet) return refuse("Error: nowhere to put the joined search and net\n");
    if (!request.prunes) return join(request, search, *names, nets, *joined, *joinedNet);

    // States are followed through the pruning by their names.
    const Owned<Names> pruned = hasStateNames(*names) ? pruneNames(*names, search) : nullptr;
    if (!pruned) return refuse("Error creating pruned search\n");
    // Net and search are pruned to the same names, which keeps output numbers and state numbers in
    // step. The first decoder and its net are joined unpruned.
    const Owned<Net> net = prunedNet(nets.second, *names, *pruned);
    // The renumbered search is a temporary that lives to the end of this whole expression, so the
    // reference stays valid for as long as join runs.
    return net &&
           join(request, *renumbered(search, *names, *pruned), *pruned, {nets.first, net.get()}, *joined, *joinedNet);
}

}  // namespace
}  // namespace zyn

using namespace zyn;

// The result is a new object that the caller owns, even when there is no first and it is merely a
// copy of the second. Names that fail their check give null.
descript3* combineNames(const descript3* first, const descript3* second) {
    if (!second || !checkNames(*second) || (first && !checkNames(*first))) return nullptr;
    return (first ? combinePhoneTables(*first, *second) : cloneRecord(*second)).release();
}

int appendSearchCnn(const searchfV6* first, const searchfV6* second, const cnnC* firstNet, const cnnC* secondNet,
                    const char* firstPrefix, const char* secondPrefix, searchfV6** joined, cnnC** joinedNet,
                    uint16_t endDelayMs, uint16_t joinMode) {
    return appendSearch({first, second, firstPrefix, secondPrefix, endDelayMs, joinMode, false}, {firstNet, secondNet},
                        joined, joinedNet);
}

int appendSearchCnnPruned(const searchfV6* first, const searchfV6* second, const cnnC* firstNet, const cnnC* secondNet,
                          const char* firstPrefix, const char* secondPrefix, searchfV6** joined, cnnC** joinedNet,
                          uint16_t endDelayMs, uint16_t joinMode) {
    return appendSearch({first, second, firstPrefix, secondPrefix, endDelayMs, joinMode, true}, {firstNet, secondNet},
                        joined, joinedNet);
}

int appendSearchDnn(const searchfV6* first, const searchfV6* second, const dnnC* firstNet, const dnnC* secondNet,
                    const char* firstPrefix, const char* secondPrefix, searchfV6** joined, dnnC** joinedNet,
                    uint16_t endDelayMs, uint16_t sharedLayerMask) {
    return appendSearch({first, second, firstPrefix, secondPrefix, endDelayMs, sharedLayerMask, false},
                        {firstNet, secondNet}, joined, joinedNet);
}

int appendSearchDnnPruned(const searchfV6* first, const searchfV6* second, const dnnC* firstNet, const dnnC* secondNet,
                          const char* firstPrefix, const char* secondPrefix, searchfV6** joined, dnnC** joinedNet,
                          uint16_t endDelayMs, uint16_t sharedLayerMask) {
    return appendSearch({first, second, firstPrefix, secondPrefix, endDelayMs, sharedLayerMask, true},
                        {firstNet, secondNet}, joined, joinedNet);
}

int Speaker_combineNNSV(int32_t firstCount, const dnnC* const* firstNets, int32_t secondCount,
                        const dnnC* const* secondNets, int32_t* count, dnnC*** nets) {
    // The second list starts where the first ends: with counts of 2 and 3 the total is 5, and the
    // second's nets take slots 2 to 4.
    const size_t offset = saturate<size_t>(firstCount), total = offset + saturate<size_t>(secondCount);
    // Having nothing to combine counts as success, but neither output is written, so the caller
    // must set them beforehand.
    if (!nets || (!firstNets && !secondNets) || total == 0) return 1;

    HeapVector<const dnnC*> originals(total);
    std::ranges::copy(spanOf(firstNets, firstCount), originals.data());
    std::ranges::copy(spanOf(secondNets, secondCount), originals.data() + offset);
    HeapVector<Owned<dnnC>> copies;
    for (const dnnC* net : originals) {
        // A null entry keeps its slot, so that positions still match the lists. Only a clone that
        // fails for a given net is an error, and the copies made so far are then freed with the
        // vector.
        copies.push_back(net ? cloneRecord(*net) : nullptr);
        if (net && !copies.back()) return refuse("%s - %s\n", "Speaker_combineNNSV", "Error cloning NNSV cdnnC object");
    }
    *nets = newArray<dnnC*>(total);
    // Ownership passes to the caller's array only after every clone has succeeded.
    for (size_t i = 0; i < total; ++i) (*nets)[i] = copies[i].release();
    if (count) *count = saturate32(total);
    return 1;
}
