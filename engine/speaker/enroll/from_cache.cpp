// Enrolling from a cache, in two calls: the choice is written into the cache, and the storing reads it there.
#include "runtime/base/fixed_point.h"
#include "speaker/align/waveform_alignment.h"
#include "speaker/enroll/choice.h"
#include "speaker/enroll/storing.h"
#include "speaker/subjects/refusal.h"
#include "speaker/subjects/row_arrays.h"

namespace zyn {
namespace {

// A null cache has no entries, so canChoose refuses it before anything reads through the pointer.
// The count goes through 16 bits, as bestEntry does.
std::span<enrollCache> entriesOf(const userCache* cache) {
    return cache ? spanOf(cache->entries, wrap16(cache->numEntries)) : std::span<enrollCache>();
}

// The count decides, not the pointer: with a count of 0 the entry has no search, whatever the
// pointer holds.
const searchfC16* searchOf(const enrollCache& entry) { return entry.numSearches > 0 ? entry.search : nullptr; }

FeatureRows rowsOf(const featCache& features) {
    return storedRows(spanOf(features.cacheValues, features.cacheValueCount), features.cacheFrameCount,
                      features.cacheDim);
}

// If one of the arrays is missing the graph is empty, and canStore then refuses the whole
// enrollment. Names and scores of the segments are not filled in; the score of the take comes from
// spotScore.
wordGraph statesOf(const segCache& alignment) {
    wordGraph states;
    if (!alignment.alignBegin || !alignment.alignEnd || !alignment.alignLabel) return states;
    for (int32_t i = 0; i < alignment.numAlignSegs; ++i) {
        states.segments.push_back({.begin = static_cast<uint16_t>(alignment.alignBegin[i]),
                                   .end = static_cast<uint16_t>(alignment.alignEnd[i]),
                                   .labelId = static_cast<uint16_t>(alignment.alignLabel[i])});
    }
    return states;
}

// Keeps the order of the entries, so that an index into the alignments of a Choice is also the
// index of an entry.
HeapVector<Take> takesOf(std::span<const enrollCache> entries) {
    HeapVector<Take> takes;
    for (const enrollCache& entry : entries) {
        takes.push_back(
            {rowsOf(entry.cleanFeats), saturate<uint32_t>(entry.scoreStart), saturate<uint32_t>(entry.scoreEnd)});
    }
    return takes;
}

// Both per entry.
struct Candidates {
    // Borrowed from the entry if it has a search, and from compiled otherwise.
    HeapVector<const searchfC16*> searches;  // null for one that is passed over
    HeapVector<Owned<searchfC16>> compiled;  // those that the entries lack
};

std::optional<Candidates> candidatesOf(std::span<const enrollCache> entries, bool useCleaned,
                                       const ForceRecipe& recipe) {
    Candidates candidates = {HeapVector<const searchfC16*>(entries.size()),
                             HeapVector<Owned<searchfC16>>(entries.size())};
    for (size_t i = 0; i < entries.size(); ++i) {
        const enrollCache& entry = entries[i];
        // The place stays null instead of being left out, so that later indexes still match the
        // entries.
        if (useCleaned && entry.cleanPronVowels == 0) continue;
        // A search that the entry already has is used as it is; the choice of text and the recipe
        // bear only on those compiled here.
        if (!searchOf(entry)) {
            const auto text =
                useCleaned ? spanOf(entry.cleanPron, entry.cleanPronLen) : spanOf(entry.pron, entry.pronLen);
            candidates.compiled[i] = compileCandidate(i, textOf(text), recipe);
            // One pronunciation that cannot be compiled ends the call, even if the others could
            // be.
            if (!candidates.compiled[i]) return std::nullopt;
        }
        candidates.searches[i] = searchOf(entry) ? searchOf(entry) : candidates.compiled[i].get();
    }
    return candidates;
}

void recordChoice(userCache& cache, const Choice& choice, Candidates candidates) {
    for (size_t i = 0; i < choice.alignments.size(); ++i) {
        enrollCache& entry = cache.entries[i];
        copyAlignment(choice.alignments[i].states, entry.alignment);
        entry.spotScore = choice.spotScore(i);
        // Differs for a search compiled above, which the entry takes over so that the storing call
        // finds it. An entry that was passed over but has a search of its own differs too, and is
        // handed the null owner.
        if (candidates.searches[i] != searchOf(entry)) {
            replaceOptional(entry.search, entry.numSearches, std::move(candidates.compiled[i]));
        }
    }
    cache.bestEntry = wrap16(choice.candidate);
}

}  // namespace
}  // namespace zyn

using namespace zyn;

int Speaker_selectBestPronFromCache(const Speaker* speaker, userCache* cache, featOb* frontEnd, uint16_t subjectId,
                                    const descript3* names, const cnnC* net, float shortpen, float longpen, int garbage,
                                    int durationWeight, int16_t useCleaned, int16_t stateSkips,
                                    const recordingCheckParams* thresholds, recordingCheckValues* values,
                                    uint32_t* overallMask, uint32_t* masks) {
    // Set before anything can fail, so that after a refusal the storing call finds no choice and
    // refuses too.
    if (cache) cache->bestEntry = -1;
    const std::span<const enrollCache> entries = entriesOf(cache);
    // An entry counts twice, as a recording and as a pronunciation: with three entries, up to
    // three candidates are tried on three takes.
    if (!canChoose(speaker, subjectId, saturate32(entries.size()), saturate32(entries.size()), names)) return 0;
    if (!frontEnd) return refuse("Error: no feature object\n");

    const float periodMs = frontEnd->config.framePeriodMs;
    const ForceRecipe recipe = {names, periodMs, shortpen, longpen, garbage, durationWeight, stateSkips != 0};
    const HeapPtr<cnnEval> scorer = candidateScorer(net);
    if (!scorer) return 0;
    std::optional<Candidates> candidates = candidatesOf(entries, useCleaned != 0, recipe);
    if (!candidates) return 0;
    const std::optional<Choice> choice = choosePronunciation(candidates->searches, takesOf(entries), *scorer, recipe);
    if (!choice) return 0;
    recordChoice(*cache, *choice, std::move(*candidates));
    checkChoice(*choice, CachedRecordings(*cache), *frontEnd, garbage, thresholds, {overallMask, masks, values});
    return 1;
}

int Speaker_storeRecordingsAndAntiData(Speaker* speaker, const userCache* cache, uint16_t subjectId,
                                       uint16_t antiSubjectId, uint32_t antiCount, const descript3* names,
                                       int16_t force, int16_t antiPercentOwn, int16_t antiPercentPadded) {
    if (!speaker) return refuse("Error: no speaker object\n");
    const std::span<const enrollCache> entries = entriesOf(cache);
    // The choice was made in another call, so its index is tested against the entries as they are
    // now.
    if (!cache || cache->bestEntry < 0 || cache->bestEntry >= std::ssize(entries)) {
        return refuse("Error accessing search\n");
    }

    HeapVector<AlignedTake> takes;
    for (const enrollCache& entry : entries) {
        // The noisy frames take the alignment that was found on the clean ones, so a frame number
        // must mean the same moment in both.
        takes.push_back({rowsOf(entry.noisyFeats), statesOf(entry.alignment), entry.spotScore});
    }
    return storeEnrollment(
        *speaker, subjectId, takes, force != 0,
        {antiSubjectId, antiCount, antiPercentOwn, antiPercentPadded, searchOf(entries[cache->bestEntry]), names});
}
