// Duration bounds from how long the user's states and phones last in the stored recordings.
#include <numeric>

#include "acoustic/names/names.h"
#include "runtime/base/fixed_point.h"
#include "runtime/base/heap_map.h"
#include "runtime/base/log.h"
#include "search/record/compiled_search.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/recordings.h"
#include "speaker/subjects/refusal.h"
#include "zyn/tailoring.h"

namespace zyn {
namespace {

using Runs = HeapVector<LabelRun>;

// In frames.
struct Extremes {
    // The starting values lose against the first length added, which therefore sets both bounds. A
    // longest of 0 later tells that nothing was counted.
    uint32_t shortest = UINT32_MAX;
    uint32_t longest = 0;

    void add(uint32_t length) {
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
};

bool hasSubjectList(const Speaker* speaker, std::span<const uint16_t> subjectIds) {
    if (!speaker) return refuse("Error: null spkr object\n");
    if (subjectIds.empty()) return refuse("Error: ID list is NULL or zero length\n");
    return true;
}

// A minimum factor of 0 is allowed, a maximum of 0 is not. Factors of 0.5 and 1.5 pass, 1.2 and
// 1.0 do not, and NaN fails since each comparison with it is false.
bool areSoundFactors(float minFactor, float maxFactor) {
    if (minFactor >= 0 && maxFactor > 0 && minFactor <= maxFactor) return true;
    return refuse("Error: invalid duration multiplication factor\n");
}

// For each recording of the subjects. No value for an unknown ID.
std::optional<HeapVector<Runs>> recordedRuns(const Speaker& speaker, std::span<const uint16_t> subjectIds) {
    HeapVector<Runs> recordings;
    for (const uint16_t subjectId : subjectIds) {
        const speakerSubject* subject = requireSubject(speaker, subjectId);
        // One unknown ID discards everything gathered so far, so bounds are never taken from a
        // part of the list. An ID given twice does no harm, because only the shortest and longest
        // lengths count.
        if (!subject) return std::nullopt;
        for (const speakerRecording& recording : recordingsOf(*subject)) {
            recordings.push_back(RecordedFrames(recording, speaker.featDim).runs());
        }
    }
    return recordings;
}

// Empty for a slot that is no state, and where the states have lost their names.
std::string_view nameOfSlot(const Names& names, uint16_t slot) {
    return hasStateNames(names) ? stateName(names, stateOfSlot(names, slot)) : "";
}

// ---- Phones ----

bool holdsState(const Triphone& phone, size_t state) {
    const auto has = [&](std::span<const uint16_t> list) { return std::ranges::find(list, state) != list.end(); };
    // A phone with positions is described by its context list alone. The left, centre and right
    // members are consulted only when it has none.
    if (phone.positionCount > 0) return has(phone.contextSpan());
    return has(phone.leftSpan()) || phone.centreState == state || has(phone.rightSpan());
}

// Gathers the extremes for each phone, indexed like the phones of the names given. It keeps a
// reference to those names, so they must outlive it.
class PhoneDurations {
public:
    explicit PhoneDurations(const Names& names) : names_(names), extremes_(names.phoneCount) {}

    // False, with a line, for a label that belongs to no phone.
    bool add(const Runs& recording) {
        // There is one entry per run, so an index into this list is also an index into the
        // recording. All labels are resolved before a length is added, and a recording with a bad
        // label thus contributes nothing.
        HeapVector<size_t> phones;
        for (const LabelRun& run : recording) {
            const std::optional<size_t> phone = phoneOfLabel(run.label);
            if (!phone) return false;
            phones.push_back(*phone);
        }
        // Neighbouring runs of the same phone form one stretch. Runs of the phones 4 4 4 7 7 give
        // the stretches 0 to 2 and 3 to 4.
        for (size_t first = 0, end = 0; first < phones.size(); first = end) {
            while (end < phones.size() && phones[end] == phones[first]) ++end;
            addStretch(phones[first], std::span(recording).subspan(first, end - first));
        }
        return true;
    }

    // Null for a phone that did not occur.
    const Extremes* of(std::string_view phoneName) const {
        // The lookup goes by name, since the caller's phones may be numbered differently from
        // those of the recordings.
        const std::optional<uint16_t> phone = findPhoneRecord(names_, phoneName);
        return phone && extremes_[*phone].longest > 0 ? &extremes_[*phone] : nullptr;
    }

private:
    static constexpr uint32_t kMaxPhoneFrames = 32766;

    std::optional<size_t> phoneOfState(size_t state) const {
        // When several phones hold the state, the first one in the table gets it. A state past the
        // end of the names belongs to none.
        for (size_t phone = 0; phone < names_.phoneCount && state < names_.stateCount; ++phone) {
            if (holdsState(names_.phones[phone], state)) return phone;
        }
        return std::nullopt;
    }

    // A state that no phone names may still score for one, through the states that are tied to it.
    std::optional<size_t> phoneOfLabel(uint16_t label) {
        std::optional<size_t> phone = phoneOfState(stateOfSlot(names_, label));
        for (size_t tied = 0; tied < names_.tiedCount && !phone; ++tied) {
            if (names_.tiedTargets[tied] != label) continue;
            // Tied states are numbered behind the real ones: with 100 real states, entry 3 of the
            // tied targets is state 103. The member keeps the last one tried for the error line.
            lastTiedState_ = names_.realCount + tied;
            phone = phoneOfState(lastTiedState_);
        }
        if (phone) return phone;
        logInfo("Error in modifyNamesDurations(): can't find phn for model ");
        logInfo("'%s' or \n", stateName(names_, stateOfSlot(names_, label)));
        return refuseValue("'%s'\n", stateName(names_, lastTiedState_));
    }

    // A stretch with more states than the phone has is the phone twice, unless that leaves one frame for the second.
    void addStretch(size_t phone, std::span<const LabelRun> runs) {
        // The halves are split by number of runs, not by frames. For a phone of three states and
        // runs of 4, 5, 3, 6, 2 and 7 frames, the whole is 27 and the second half 15, so lengths
        // of 12 and 15 are added.
        const uint32_t whole = lengthOf(runs), secondHalf = lengthOf(runs.subspan(runs.size() / 2));
        if (runs.size() > statesAlongPhone(names_, names_.phones[phone]) && secondHalf > 1) {
            addLength(phone, whole - secondHalf);
            addLength(phone, secondHalf);
        } else {
            addLength(phone, whole);
        }
    }

    void addLength(size_t phone, uint32_t length) {
        // A longer stretch is dropped, not clipped, so it affects neither bound.
        if (length <= kMaxPhoneFrames) extremes_[phone].add(length);
    }

    static uint32_t lengthOf(std::span<const LabelRun> runs) {
        return std::accumulate(runs.begin(), runs.end(), 0u,
                               [](uint32_t sum, const LabelRun& run) { return sum + run.length; });
    }

    const Names& names_;
    HeapVector<Extremes> extremes_;
    size_t lastTiedState_ = 0;
};

}  // namespace
}  // namespace zyn

using namespace zyn;

int modifySearchDurations(const Speaker* speaker, const uint16_t* subjectIds, uint16_t idCount,
                          const descript3* recordingNames, const descript3* searchNames, searchfC16* search,
                          float minFactor, float maxFactor) {
    if (!hasSubjectList(speaker, spanOf(subjectIds, idCount))) return 0;
    if (!recordingNames) return refuse("Error: null orig names object\n");
    if (!searchNames) return refuse("Error: null search names object\n");
    if (!search) return refuse("Error: null searchfC object\n");
    if (!areSoundFactors(minFactor, maxFactor) || !checkNames(*recordingNames) || !checkNames(*searchNames)) return 0;
    // The list is known to be neither null nor empty by now. The search is not written to until
    // all recordings have been read, so a refusal leaves it unchanged.
    const auto recordings = recordedRuns(*speaker, {subjectIds, idCount});
    if (!recordings) return 0;

    // The keys are views and not copies, so the names must stay in place while the map is in use.
    // Slots that share a name share one entry.
    HeapMap<std::string_view, Extremes> byName;
    for (const Runs& runs : *recordings) {
        for (const LabelRun& run : runs) byName[nameOfSlot(*recordingNames, run.label)].add(run.length);
    }
    // Slots without a name were gathered under the empty one. Left in, that entry would match the
    // nameless records of the search below and give them bounds from unrelated states.
    byName.erase("");
    for (amodel2& record : search->stateRecordSpan()) {
        const auto found = byName.find(nameOfSlot(*searchNames, record.model));
        // A state that the recordings do not contain keeps the bounds it had.
        if (found == byName.end()) continue;
        // The minimum is rounded and the maximum cut off: 7 frames times 0.4 is 2.8 and gives 3,
        // while 9 times 1.3 is 11.7 and gives 11. Both stop at 255, so 200 frames times 1.5 gives
        // that and does not wrap.
        record.minFrames = saturate<uint8_t>(roundToInt(static_cast<float>(found->second.shortest) * minFactor));
        record.maxFrames = saturate<uint8_t>(truncateToInt(static_cast<float>(found->second.longest) * maxFactor));
    }
    return 1;
}

int modifyNamesDurations(const Speaker* speaker, const uint16_t* subjectIds, uint16_t idCount,
                         const descript3* recordingNames, descript3* durationNames, float framePeriodMs,
                         float minFactor, float maxFactor) {
    if (!hasSubjectList(speaker, spanOf(subjectIds, idCount))) return 0;
    if (!recordingNames) return refuse("Error: null model names object\n");
    if (!durationNames) return refuse("Error: null duration names object\n");
    // Written as a negation so that NaN is refused too.
    if (!(framePeriodMs > 0)) return refuse("Error: frame size must be positive\n");
    if (!areSoundFactors(minFactor, maxFactor) || !checkNames(*recordingNames) || !checkNames(*durationNames)) return 0;
    const auto recordings = recordedRuns(*speaker, {subjectIds, idCount});
    PhoneDurations durations(*recordingNames);
    // The missing value has to be tested before it is dereferenced. As the names to be changed are
    // written only after this, a label without a phone leaves them untouched.
    if (!recordings || !std::ranges::all_of(*recordings, [&](const Runs& runs) { return durations.add(runs); })) {
        return 0;
    }

    const auto toMs = [&](uint32_t frames, float factor) {
        // Here both bounds are cut off, in milliseconds: 7 frames of 10 ms times 0.85 is 59.5 and
        // gives 59. Beyond 65535 the value stays there.
        return saturate<uint16_t>(truncateToInt(static_cast<float>(frames) * framePeriodMs * factor));
    };
    for (size_t phone = 0; phone < durationNames->phoneCount; ++phone) {
        const Extremes* seen = durations.of(phoneName(*durationNames, phone));
        if (!seen) continue;
        durationNames->phones[phone].minDuration = toMs(seen->shortest, minFactor);
        durationNames->phones[phone].maxDuration = toMs(seen->longest, maxFactor);
    }
    return 1;
}
