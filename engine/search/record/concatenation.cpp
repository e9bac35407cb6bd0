/*
 * Joins two searches by putting the records, labels, states and arcs of the second behind those of
 * the first and shifting every number that refers to them. concatSearch first refuses pairs that
 * score differently or whose counts would overflow. A Joiner then allocates the arrays, which has
 * to come first, and fills them from the two sources, which stay unchanged. Score slots are the
 * one thing whose range is checked during the filling, before any label is copied.
 */
#include "search/record/concatenation.h"

#include "search/record/labels.h"
#include "search/record/size_limit.h"

namespace zyn {
namespace {

constexpr int16_t kNoStateValue = -30000;

const char* whyNotJoinable(const searchfC16& a, const searchfC16& b) {
    // The exclusive or leaves the bits in which the two differ. Flags outside this mask may differ
    // and are merged later: 0x09 and 0x0B differ in 0x02 alone, so they can be joined.
    constexpr uint16_t kScoringFlags = kSearchHasSpotParams | kSearchAllSearches | kSearchJoinedGraph;
    if (((a.flags ^ b.flags) & kScoringFlags) || isSpottingSearch(a) != isSpottingSearch(b)) {
        return "Search flags do not match";
    }
    if (a.numModels != 1 || b.numModels != 1) return "Hybrid nets are not supported";
    // Loop states must have the numbers from 0 up. Those of the second search would lose them when
    // its states move behind the first's.
    if (a.numLoopStates > 0 || b.numLoopStates > 0) return "Recurrent graphs are not supported";
    if (a.frameMs != b.frameMs) return "Frame sizes do not match";
    if (a.lmData || b.lmData) return "Language models not supported";
    return nullptr;
}

// The sums are taken in wider types, as the counts' own could wrap. Words need no test, being part
// of the labels. Arcs must stay within the index bits of arcStart, or the shift in copyStates
// would carry into the marks.
bool countsFit(const searchfC16& a, const searchfC16& b) {
    const auto sumFits = [&](uint16_t SearchBody::*count) { return uint32_t{a.*count} + b.*count <= kMaxSearchCount; };
    return sumFits(&SearchBody::numStateRecords) && sumFits(&SearchBody::numEntries) &&
           sumFits(&SearchBody::numExits) && sumFits(&SearchBody::numLabels) &&
           uint64_t{a.numArcs} + b.numArcs <= kArcIndexMask;
}

// The joined search has the states, arcs, words, phones and outputs of `a`, each followed by those of `b`.
class Joiner {
public:
    Joiner(const searchfC16& a, const searchfC16& b) : a_(a), b_(b) {}

    // Null when a score slot would not fit its 16 bits.
    Owned<searchfC16> join(const char* prefixA, const char* prefixB) {
        allocate();
        if (!joinStateRecords()) return nullptr;
        joinLabels(prefixA ? prefixA : "", prefixB ? prefixB : "");
        joinStates();
        joinArcs();
        joinEntriesAndExits();
        return std::move(joined_);
    }

private:
    void allocate() {
        searchfC16& joined = *joined_;
        // The number of labels is missing here because appendPrefixedWord raises it with each
        // label.
        for (const auto count :
             {&SearchBody::numStateRecords, &SearchBody::numEntries, &SearchBody::numExits, &SearchBody::numWords}) {
            joined.*count = static_cast<uint16_t>(a_.*count + b_.*count);
        }
        joined.numStates = a_.numStates + b_.numStates;
        joined.numArcs = a_.numArcs + b_.numArcs;
        joined.numNotaMap = joined.numWords;
        if (isSpottingSearch(a_)) joined.numEntryValues = joined.numEntries;
        if (a_.exitValues || b_.exitValues) joined.numExitValues = joined.numExits;
        if (a_.stateValues || b_.stateValues) joined.stateValueCount = joined.numStates;
        joined.numModels = 1;
        allocateArrays(joined);

        joined.namesCrcs[0] = kAnyNamesCrc;
        joined.frameMs = a_.frameMs;
        // No confidence statistics are copied, so the flag that announces them has to go.
        joined.flags = static_cast<uint16_t>((a_.flags | b_.flags) & ~kSearchHasConfidence);
        joined.svMode = std::max(a_.svMode, b_.svMode);
    }

    // Both searches' fillers become the joined one's. Behind those come the speaker slots of `a`, then those of `b`.
    bool joinStateRecords() {
        // If a has 10 outputs and b has 8, they have 7 and 5 without the fillers. The joined
        // vector then has 15: slots 0 to 6 from a, 7 to 11 from b, and the fillers at 12 to 14.
        const int outputsA = a_.numOutputs - kFillerSlots;
        const int outputsB = b_.numOutputs - kFillerSlots;
        if (outputsA < 0 || outputsB < 0) return false;

        int highestSlot = outputsA + b_.numOutputs - 1;
        joined_->numOutputs = static_cast<uint16_t>(highestSlot + 1);
        // Strictly less, since the number of outputs is one more than the highest slot.
        bool fits = std::cmp_less(highestSlot, kMaxSearchCount);
        amodel2* place = joined_->stateRecords;
        const auto append = [&](amodel2 record, const auto& moved) {
            // The test must see the int, as the cast below would wrap. After a misfit the loop
            // still runs on, but join drops the result.
            fits = fits && std::cmp_less_equal(moved(record.svModel), kMaxSearchCount);
            record.model = static_cast<uint16_t>(moved(record.model));
            record.svModel = static_cast<uint16_t>(moved(record.svModel));
            *place++ = record;
        };

        // In the example, filler slot 7 moves to 12 and speaker slot 10 to 15, just behind the
        // joined outputs.
        const auto movedA = [&](int slot) { return slot < outputsA ? slot : slot + outputsB; };
        for (const amodel2& record : a_.stateRecordSpan()) {
            append(record, movedA);
            highestSlot = std::max(highestSlot, movedA(record.svModel));
        }
        // Filler slot 5 of b also lands on 12. Its speaker slots begin at 8 and follow the highest
        // slot of a: if that is 16, 8 becomes 17. The lambda reads highestSlot when called, so all
        // records of a must be done before.
        const auto movedB = [&](int slot) {
            return slot < b_.numOutputs ? slot + outputsA : slot - b_.numOutputs + highestSlot + 1;
        };
        for (const amodel2& record : b_.stateRecordSpan()) append(record, movedB);
        return fits;
    }

    void joinLabels(std::string_view prefixA, std::string_view prefixB) {
        const auto append = [&](const searchfC16& from, uint32_t first, uint32_t end, std::string_view prefix) {
            for (uint32_t label = first; label < end; ++label) {
                appendPrefixedWord(*joined_, labelText(from, label), prefix);
            }
        };
        // All words must come before all phones, because an arc's label counts as a word if it is
        // below numWords. With 3 words and 4 phones in a, and 2 words in b, the first phone of a
        // becomes label 5 and that of b label 9.
        append(a_, 0, a_.numWords, prefixA);
        append(b_, 0, b_.numWords, prefixB);
        append(a_, a_.numWords, a_.numLabels, "");
        append(b_, b_.numWords, b_.numLabels, "");

        // Every word gets an entry, even if neither search had a map. With 3 words in a, word 1 of
        // b standing against its word 0 becomes word 4 against word 3.
        uint16_t* target = joined_->notaMap;
        for (uint16_t word = 0; word < a_.numWords; ++word) *target++ = notaTargetOf(a_, word);
        for (uint16_t word = 0; word < b_.numWords; ++word) {
            *target++ = static_cast<uint16_t>(notaTargetOf(b_, word) + a_.numWords);
        }
    }

    void joinStates() {
        // If just one search has state values, the other's states keep this one.
        std::ranges::fill(joined_->stateValueSpan(), kNoStateValue);
        copyStates(a_, 0, 0, 0);
        copyStates(b_, a_.numStates, a_.numStateRecords, a_.numArcs);
    }

    void copyStates(const searchfC16& from, uint32_t firstState, uint16_t firstRecord, uint32_t firstArc) {
        searchfC16& joined = *joined_;
        for (uint32_t state = 0; state < from.numStates; ++state) {
            const uint32_t place = firstState + state;
            joined.stateRecordIndex[place] = static_cast<uint16_t>(from.stateRecordIndex[state] + firstRecord);
            // A count of kChainArc stays valid, since a state and its neighbour move by the same
            // amount.
            joined.succCount[place] = from.succCount[state];
            joined.predCount[place] = from.predCount[state];
            joined.arcStart[place] = from.arcStart[state] + firstArc;
            if (state < from.stateValueSpan().size()) joined.stateValues[place] = from.stateValues[state];
        }
    }

    void joinArcs() {
        uint32_t* place = joined_->arcs;
        for (const uint32_t arc : a_.arcSpan()) {
            *place++ = isStateArc(a_, arc) ? arc : arc + b_.numStates + (isPhoneArc(a_, arc) ? b_.numWords : 0);
        }
        for (const uint32_t arc : b_.arcSpan()) {
            // A label arc is the label plus the number of states, so it moves by the other
            // search's states as well as by the labels now before it.
            const uint32_t labelsBefore = isStateArc(b_, arc) ? 0 : isWordArc(b_, arc) ? a_.numWords : a_.numLabels;
            *place++ = arc + a_.numStates + labelsBefore;
        }
    }

    // The entries must descend, so those of `b` come first.
    void joinEntriesAndExits() {
        using std::ranges::copy;
        searchfC16& joined = *joined_;
        const auto movedB = [&](uint32_t state) { return state + a_.numStates; };
        // The states of b now have the higher numbers. The inner call writes them and returns the
        // place where those of a go on; the values below follow the same order.
        copy(a_.entryStateSpan(), std::ranges::transform(b_.entryStateSpan(), joined.entryStates, movedB).out);
        copy(a_.entryValueSpan(), copy(b_.entryValueSpan(), joined.entryValues).out);

        std::ranges::transform(b_.exitStateSpan(), copy(a_.exitStateSpan(), joined.exitStates).out, movedB);
        copy(a_.exitValueSpan(), joined.exitValues);
        // The offset holds even if a has no exit values, which keeps values and exit states in
        // step.
        if (b_.exitValues) copy(b_.exitValueSpan(), joined.exitValues + a_.numExits);
    }

    const searchfC16& a_;
    const searchfC16& b_;
    Owned<searchfC16> joined_ = makeRecord<searchfC16>();
};

}  // namespace

Owned<searchfC16> concatSearch(const searchfC16* first, const searchfC16* second, const char* firstPrefix,
                               const char* secondPrefix, errorStatus& status) {
    statusClear(status);
    if (!first && !second) return nullptr;
    // A lone search keeps its words as they are, without the prefix.
    if (!first || !second) return cloneSearch(first ? *first : *second);

    if (const char* reason = whyNotJoinable(*first, *second)) {
        statusSetText(status, kStatusSearchesDiffer, reason);
        return nullptr;
    }
    auto joined = countsFit(*first, *second) ? Joiner(*first, *second).join(firstPrefix, secondPrefix) : nullptr;
    if (!joined) refuseOversizedSearch(status);
    return joined;
}

}  // namespace zyn
