/*
 * Gives each state node a record of score slot, frame range and penalty, and lets nodes with equal
 * values share one. A map over all records decides what is shared, while a one-entry memory per
 * slot answers the common case without it. The result tells for each node which record it uses.
 * The speaker slots are filled in once the records are stored in the search, and can be set again
 * later for another mode.
 */
#include "search/compile/state_records.h"

#include <tuple>

#include "acoustic/net/activations.h"
#include "runtime/base/fixed_point.h"
#include "search/record/size_limit.h"

namespace zyn {
namespace {

constexpr int kWorstScore = -30000;
constexpr int kLargestPenalty = 32767;
constexpr int kMostFrames = 255;

int framesOf(int16_t durationMs, float frameMs) {
    // The cast wraps a negative duration to a large count: -20 ms at 10 ms a frame becomes 65534,
    // which frameRangeOf then cuts to 255.
    return static_cast<uint16_t>(roundToInt(static_cast<float>(durationMs) / frameMs));
}

int32_t ownPenaltyOf(const Node& node, const searchfC16& search, bool spotting) {
    // Scores at or below the worst are replaced by it unscaled, so scaling can't carry them
    // further down.
    if (!spotting) return node.score <= kWorstScore ? kWorstScore : node.score * kScoreScale;
    return search.flags & kSearchJoinedGraph ? node.paramA : spottingPenaltyOf(node.paramB);
}

// The extra states of all models share the slots behind the last model's outputs.
uint32_t scoreSlotOf(const Node& node, const searchfC16& search, NamesList models) {
    const Names& names = *models[node.modelIndex];
    if (node.label < names.firstExtraState()) {
        // A tied state takes the slot of the state that scores it. The model's offset keeps equal
        // labels of different models apart.
        return uint32_t{search.namesOffset[node.modelIndex]} + untiedState(names, static_cast<uint16_t>(node.label));
    }
    const auto extra = static_cast<uint32_t>(node.label - names.firstExtraState());
    // If the last model starts at 1000 and has 500 real states, the extra state with offset 2 gets
    // slot 1502, whichever model the node belongs to.
    return uint32_t{search.namesOffsetSpan().back()} + models.back()->realCount + extra;
}

// The record that a score slot was given last, and the durations that its frames came from. The copies of a phone all
// over a large graph share their slots, and mostly their records too, so a look here spares most states the rounding
// of their frames and the search of every record made.
struct LastRecordOfSlot {
    // Zero can't mean "none", as it is the index of the first record.
    static constexpr size_t kNone = SIZE_MAX;

    int16_t minDuration = 0;
    int16_t maxDuration = 0;
    size_t record = kNone;

    bool hasDurationsOf(const Node& node) const {
        // Without the test for a record, a node with both durations 0 would match an unused entry
        // and read a record that doesn't exist.
        return record != kNone && minDuration == node.minDuration && maxDuration == node.maxDuration;
    }
};

}  // namespace

FrameRange frameRangeOf(const NodeAttributes& node, float frameMs) {
    const int shortest = std::clamp(framesOf(node.minDuration, frameMs), 1, kMostFrames);
    // The lower bound is the shortest count, so the range can't be reversed. At 10 ms a frame, 0
    // to 3000 ms becomes 1 to 255 frames.
    const int longest = std::clamp(framesOf(node.maxDuration, frameMs), shortest, kMostFrames);
    return {static_cast<uint8_t>(shortest), static_cast<uint8_t>(longest)};
}

// paramB is a percentage of kLowestNetLogScore.
int32_t spottingPenaltyOf(int16_t paramB) {
    // The product is rounded at the finer score scale and only then shifted down, so the shift
    // rounds towards minus infinity.
    const float scaled = static_cast<float>(paramB * kScoreScale) * kLowestNetLogScore;
    return roundToInt(double{scaled} / 100) >> kScoreScaleBits;
}

int16_t paramBOfPenalty(int16_t penalty) {
    constexpr double kHalfStep = 0.5 / kScoreScale;
    // In spottingPenaltyOf a value half a fine step below a penalty can still round up to it, so
    // that lower edge is what gets turned back into a percentage.
    return wrap16(truncateToInt(std::ceil((penalty - kHalfStep) * 100 / double{kLowestNetLogScore})));
}

std::optional<HeapVector<uint16_t>> buildStateRecords(searchfC16& search, const Graph& graph, NamesList models,
                                                      float wordEndPenalty, bool spotting, errorStatus& status) {
    const int64_t wordEndScore = roundToInt(double{wordEndPenalty} * kScoreScale);
    HeapVector<amodel2> records;
    HeapMap<std::tuple<uint32_t, int16_t, uint8_t, uint8_t>, size_t> known;
    // Nodes that aren't states keep the 0 they start with, so an entry means something only for a
    // state.
    HeapVector<uint16_t> recordOfNode(graph.nodeCount());
    HeapVector<LastRecordOfSlot> lastOfSlot(search.numOutputs);

    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        const Node& node = graph[index];
        if (!node.isState()) continue;

        const uint32_t slot = scoreSlotOf(node, search, models);
        // Must come before `lastOfSlot` is indexed, as it has one entry per output.
        if (slot >= search.numOutputs) {
            statusSetText(status, kStatusMissingModel, stateName(*models[node.modelIndex], node.label));
            return std::nullopt;
        }
        LastRecordOfSlot& last = lastOfSlot[slot];
        const bool sameDurations = last.hasDurationsOf(node);
        // Equal durations in milliseconds give equal frames within one search, so the rounded
        // values are read back from the record.
        const FrameRange frames = sameDurations
                                      ? FrameRange{records[last.record].minFrames, records[last.record].maxFrames}
                                      : frameRangeOf(node, search.frameMs);
        const bool endsWord = isNode(graph.wordSuccessor(index));
        const int64_t sum = ownPenaltyOf(node, search, spotting) + (endsWord ? wordEndScore : 0);
        // The sum is formed in 64 bits and then limited to what the record can hold: -30000 with a
        // word end of -5000 gives -32767, where a plain cast would wrap to a positive number.
        const int16_t penalty = wrap16(std::clamp<int64_t>(sum, -kLargestPenalty, kLargestPenalty));
        if (sameDurations && records[last.record].penalty == penalty) {
            recordOfNode[index] = static_cast<uint16_t>(last.record);
            continue;
        }

        // The key has frames, not milliseconds, so at 10 ms a frame states of 31 and 34 ms can
        // share a record. The size passed in is the index that a new record is about to get.
        const auto [place, isNew] = known.try_emplace({slot, penalty, frames.shortest, frames.longest}, records.size());
        if (isNew) records.push_back({frames.shortest, frames.longest, static_cast<uint16_t>(slot), 0, penalty});
        recordOfNode[index] = static_cast<uint16_t>(place->second);
        last = {node.minDuration, node.maxDuration, place->second};
    }
    // The indexes above are cut to 16 bits without a check; an oversized set is refused here,
    // before any of them is handed out.
    if (records.size() > kMaxSearchCount) {
        refuseOversizedSearch(status);
        return std::nullopt;
    }
    assignArray(search.stateRecords, search.numStateRecords, records);
    // Records are made with 0 as their speaker slot. Passing the search's own flags and mode
    // changes neither and only fills those slots, so the records must be stored first.
    changeStatusTwoSVNets(search, search.flags, search.svMode);
    return recordOfNode;
}

void changeStatusTwoSVNets(searchfC16& search, uint16_t flags, int16_t svMode) {
    const bool speakerNets = flags & kSearchSpeakerNets;
    // Only the speaker bits are taken from `flags`; the other flags of the search stay as they
    // are.
    search.flags = static_cast<uint16_t>((search.flags & ~kSearchSpeakerNets) | (flags & kSearchSpeakerNets));
    search.svMode = svMode;
    for (amodel2& record : search.stateRecordSpan()) {
        // With 2000 outputs and a negative mode, slot 37 gets speaker slot 2037; otherwise all
        // records share 2000. Each value is worked out from `model`, which stays unchanged, so
        // switching back and forth loses nothing.
        const int speakerSlot = search.numOutputs + (svMode < 0 ? record.model : 0);
        record.svModel = speakerNets ? static_cast<uint16_t>(speakerSlot) : record.model;
    }
}

}  // namespace zyn
