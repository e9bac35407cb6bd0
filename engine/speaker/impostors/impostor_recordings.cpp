// Puts together recordings of a search's phrase from the frames of other voices.
#include "recog/decoder/search_check.h"
#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "search/record/compiled_search.h"
#include "speaker/impostors/anti_data.h"
#include "speaker/subjects/recordings.h"
#include "speaker/subjects/refusal.h"
#include "zyn/speaker_impostors.h"

using namespace zyn;

namespace {

int16_t categoryOf(const searchfC16& search, uint32_t state) { return wrap16(stateRecordOf(search, state).model); }

// On one side of a state. `ends` are the states at which the phrase starts or stops on that side.
HeapVector<int16_t> contextsOf(const searchfC16& search, uint32_t state, std::span<const uint32_t> ends,
                               const StateArcs& arcs) {
    // One missing context for each time the state is listed as an end. A state can thus have both
    // a missing neighbour and real ones, if the phrase may also go through it.
    HeapVector<int16_t> contexts(std::ranges::count(ends, state), kNoContext);
    for (const uint32_t arc : arcs) {
        if (isStateArc(search, arc)) contexts.push_back(categoryOf(search, arc));
    }
    return contexts;
}

// States count down along a phrase, so these come in the order in which they are spoken.
HeapVector<Triplet> tripletsOf(const searchfC16& search) {
    HeapVector<Triplet> triplets;
    // Tests before it lowers, so the unsigned counter visits the last state down to 0 and stops.
    for (uint32_t state = search.numStates; state-- > 0;) {
        const auto rights = contextsOf(search, state, search.exitStateSpan(), successorsOf(search, state));
        for (const int16_t left : contextsOf(search, state, search.entryStateSpan(), predecessorsOf(search, state))) {
            // Every left context is paired with every right one: two lefts and two rights give
            // four triplets. A state with no context on one side gives none.
            for (const int16_t right : rights) triplets.push_back({left, categoryOf(search, state), right});
        }
    }
    return triplets;
}

// One triplet for each category outside silence. With no neighbours given, entries can fit only in
// the last pass of a lookup.
HeapVector<Triplet> speechTripletsOf(const Names& names) {
    HeapVector<Triplet> triplets;
    for (uint16_t state = 0; state < names.realCount; ++state) {
        if (std::string_view(stateName(names, state)).starts_with(kSilencePhoneName)) continue;
        triplets.push_back({kNoContext, wrap16(state), kNoContext});
    }
    return triplets;
}

void reportMissing(Triplet triplet, const Names& names) {
    const auto nameOf = [&](int16_t category) {
        // A negative category stands for a missing neighbour and has no name to look up.
        return category < 0 ? "NULL" : stateName(names, stateOfSlot(names, category));
    };
    logInfo("Error in Speaker_addAntiData(): no frames found for ");
    logInfo("triplet %s -> ", nameOf(triplet.left));
    logInfo(" %s -> ", nameOf(triplet.centre));
    logInfo(" %s\n", nameOf(triplet.right));
}

// A run for each recording; when there are fewer, they go round again.
void dealOut(FrameRuns& runs, int16_t category, std::span<speakerRecording> recordings) {
    // An excluded category yields no runs and adds no frames. Leaving here also keeps the
    // remainder below from dividing by 0.
    if (runs.runCount() == 0) return;
    // Long enough for all runs together, so it covers whichever single run is appended.
    const HeapVector<uint16_t> labels(runs.rows().count, static_cast<uint16_t>(category));
    // Two runs for five recordings are dealt as 0, 1, 0, 1, 0.
    for (size_t i = 0; i < recordings.size(); ++i) appendFrames(recordings[i], runs.run(i % runs.runCount()), labels);
}

}  // namespace

int Speaker_addAntiData(Speaker* speaker, const searchfC16* search, const descript3* names, uint16_t subjectId,
                        uint32_t count, int16_t namesOnly) {
    if (!names) return refuse("Error: Speaker_addAntiData called with null names obj\n");
    if (!names->stateNames) return refuse("Error: Speaker_addAntiData called with invalid namesObj\n");
    const int index = Speaker_findSubjectIdx(speaker, subjectId);
    if (!speaker) return 0;
    if (index < 0) return refuse("Error in Speaker_addAntiData(): can't find subject ID %d\n", subjectId);
    // Without a search, or with `namesOnly` set, the names supply the triplets instead.
    const bool fromSearch = search && !namesOnly;
    if (fromSearch && !isSoundSearch(*search)) return refuse("Error: Speaker_addAntiData called with invalid search\n");

    speakerSubject& subject = speaker->subjects[index];
    // The new recordings go to the end of the subject's list, where the loop finds them again as
    // the last `count`.
    if (!appendRecordings(subject, count)) return 0;
    for (const Triplet triplet : fromSearch ? tripletsOf(*search) : speechTripletsOf(*names)) {
        // Asks for one run per recording. Each triplet extends all new recordings in turn, so
        // their frames follow the order of the triplets.
        std::optional<FrameRuns> runs = findAntiData(*speaker, triplet, count);
        if (!runs) {
            reportMissing(triplet, *names);
            return 0;
        }
        // When the triplets come from the names, nothing is dealt out: the loop then only tests
        // that each lookup succeeds, and an excluded category passes that test.
        if (fromSearch) dealOut(*runs, triplet.centre, recordingsOf(subject).last(count));
    }
    return 1;
}
