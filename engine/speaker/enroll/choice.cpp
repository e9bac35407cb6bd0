/*
 * Picks, among candidate pronunciations, the one that aligns best with a set of takes. Each
 * candidate is compiled into a search with a single model, choosePronunciation aligns every take
 * with it and adds up the merits, and the highest sum wins. The winner's alignments are kept in
 * the Choice, one per take and empty where none was found, and checkChoice hands their phones to
 * the recording checks.
 */
#include "speaker/enroll/choice.h"

#include "runtime/base/fixed_point.h"
#include "runtime/base/formatted.h"
#include "speaker/align/alignment.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/refusal.h"
#include "speaker/subjects/subjects.h"

namespace zyn {
namespace {

constexpr int16_t kNotFoundScore = -1000;
constexpr double kNotFoundMerit = -1e10;
constexpr double kMeritFrames = 50;

// Returns an empty Alignment on failure instead of stopping, so that the alignments stay in step
// with the takes.
Alignment alignTake(FastSearch& decoder, cnnEval& net, const Take& take) {
    // Frame numbers have 16 bits.
    const uint32_t end = std::min({take.scoreEnd, take.frames.count, uint32_t{UINT16_MAX}});
    // With a scoreStart of 40, a scoreEnd of 300 and 250 frames, frames 40 to 249 are aligned.
    // This test also ensures that the start fits the 16-bit shift below.
    if (take.scoreStart >= end) return {};
    std::optional<Alignment> found =
        alignFrames(decoder, net, take.frames.first(end).from(take.scoreStart), {.rankBy = &wordGraph::spotScore});
    if (!found || found->phones.empty() || found->states.empty()) return {};
    for (wordGraph* level : {&found->words, &found->phones, &found->states}) {
        // The decoder counted from the first frame it was given; this makes the numbers count from
        // the start of the take again.
        shiftFrames(*level, static_cast<uint16_t>(take.scoreStart));
    }
    return std::move(*found);
}

// The score for a fixed number of frames, so that a candidate gains nothing by covering more of a take.
double meritOf(const wordGraph& words) {
    if (words.empty()) return kNotFoundMerit;
    // A total of -600 over 75 frames becomes -400.
    return words.totalScore * kMeritFrames / (words.segments.back().end - words.segments.front().begin);
}

HeapPtr<FastSearch> decoderFor(const searchfC16& search, const ForceRecipe& recipe) {
    if (search.numModels != 1) return refuse("Error creating search, fastSearchC == NULL or fastSearchC->NNN != 1\n");
    HeapPtr<FastSearch> decoder = makeForceDecoder(search, recipe);
    if (!decoder) return refuse("Error creating search\n");
    return decoder;
}

}  // namespace

int16_t Choice::spotScore(size_t take) const {
    const wordGraph& words = alignments[take].words;
    return words.empty() ? kNotFoundScore : saturate16(words.spotScore);
}

// Without a speaker the subject is not tested.
bool canChoose(const Speaker* speaker, uint16_t subjectId, int takeCount, int candidateCount, const Names* names) {
    if (speaker && !requireSubject(*speaker, subjectId)) return false;
    if (takeCount <= 0 || candidateCount <= 0) {
        return refuse("Error: numWav=%d and numPron=%d, neither can be <= 0\n", takeCount, candidateCount);
    }
    if (!names) return refuse("Error: no names object\n");
    return checkNames(*names);
}

Owned<searchfC16> compileCandidate(size_t index, std::string_view pronunciation, const ForceRecipe& recipe) {
    if (pronunciation.empty()) return refuse("Error: Speaker_selectBestPronAndStore: no pronun");
    Owned<searchfC16> search =
        compileForceSearch(formatted("word%d", saturate32(index)).c_str(), HeapString(pronunciation).c_str(), recipe);
    if (!search) return refuse("Error creating search\n");
    return search;
}

HeapPtr<cnnEval> candidateScorer(const cnnC* net) {
    HeapPtr<cnnEval> scorer = net ? cnnInit(*net) : nullptr;
    if (!scorer) return refuse("Error in cnnInit(%p)\n", static_cast<const void*>(net));
    return scorer;
}

// Nothing comes back both when a decoder cannot be made, which gives up even a good earlier
// candidate, and when no candidate beats the merit of a take not found.
std::optional<Choice> choosePronunciation(std::span<const searchfC16* const> candidates, std::span<const Take> takes,
                                          cnnEval& scorer, const ForceRecipe& recipe) {
    std::optional<Choice> best;
    double bestMerit = kNotFoundMerit;
    for (size_t candidate = 0; candidate < candidates.size(); ++candidate) {
        // Null candidates are skipped but keep their place, so the index in the Choice refers to
        // the list as passed.
        if (!candidates[candidate]) continue;
        const HeapPtr<FastSearch> decoder = decoderFor(*candidates[candidate], recipe);
        if (!decoder) return std::nullopt;

        Choice choice = {candidate};
        double merit = 0;
        for (const Take& take : takes) {
            choice.alignments.push_back(alignTake(*decoder, scorer, take));
            merit += meritOf(choice.alignments.back().words);
        }
        // A candidate found in none of the takes sums to -1e10 or less and so cannot win. Of equal
        // candidates the earlier one stays.
        if (merit > bestMerit) {
            bestMerit = merit;
            best = std::move(choice);
        }
    }
    return best;
}

void checkChoice(const Choice& choice, const Recordings& recordings, MfccState& frontEnd, int32_t garbage,
                 const recordingCheckParams* thresholds, CheckReport report) {
    if (!report.overallMask && !report.masks) return;
    // Giving the count lets checkRecordings clear the masks first; they need an element for each
    // recording.
    report.maskCount = report.masks ? saturate32(recordings.count()) : 0;
    HeapVector<const wordGraph*> phones;
    for (const Alignment& alignment : choice.alignments) {
        // An empty alignment is passed as null, which the checks accept as a failed one. Passed as
        // it is, it would end the run for lack of word phones.
        phones.push_back(alignment.phones.empty() ? nullptr : &alignment.phones);
    }
    checkRecordings(recordings, {thresholds, kAllChecks, &frontEnd, frontEnd.config.framePeriodMs, phones, 0, garbage},
                    report);
}

}  // namespace zyn
