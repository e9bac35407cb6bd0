// What the two Viterbi decoders have in common, and how a recogniser drives either:
//
//     decoder.restart();
//     for (each frame) {
//         ... write the net's scores into decoder.scoreVector(), at least where decoder.modelNeeded() says ...
//         decoder.setFillerScores(garbage, any, nota);
//         decoder.advance();
//     }
//     auto best = decoder.result(0, GarbageMode::kRatio);
//
// Path scores are 16-bit values in 1/32 natural-log units; the score vector is in 1/1024 units, as nets deliver them.
// Times are 16-bit frame numbers. A decoder borrows its compiled search and the names objects, and reports no errors:
// the search is checked when the decoder is made.
#pragma once

#include <optional>
#include <span>

#include "recog/decoder/back_table.h"
#include "recog/decoder/frame_totals.h"
#include "recog/decoder/search_check.h"
#include "recog/decoder/word_graph.h"
#include "search/record/compiled_search.h"

namespace zyn {

inline constexpr int kPruningScale = 4096;   // Tuning::pruningTarget for all states
inline constexpr int16_t kMaxScore = 32767;  // scores saturate at plus and minus this
inline constexpr int16_t kNoPathScore = -30000;

constexpr int16_t saturateScore(int32_t score) {
    return static_cast<int16_t>(std::clamp<int32_t>(score, -kMaxScore, kMaxScore));
}

// Level flags: what is recorded along a path besides its words.
inline constexpr uint16_t kLevelPhones = 0x01;
inline constexpr uint16_t kLevelStateEntries = 0x02;
inline constexpr uint16_t kLevelStates = 0x04;    // the results show them; implies kLevelStateEntries
inline constexpr uint16_t kLevelStateIds = 0x08;  // the fast decoder's as-soon-as-possible end; implies both above

// The settings that may be changed between frames.
struct Tuning {
    int16_t pruningTarget;  // the share of states that the beam tries to keep active, times kPruningScale
    int16_t maxBeam;
    int16_t absoluteFloor;  // the fast decoder drops paths below it
    int16_t shortPenalty;   // per frame that a state is left too early
    int16_t longPenalty;    // per frame that a state is kept too long
};

// From the units of the public interface, rounded and saturated.
int16_t pruningTargetOf(float share);
int16_t beamOf(float naturalLog);
int16_t penaltyOf(float probability, int16_t whenZero);

// The beam for the next frame, which steers the number of active states towards the pruning target.
int16_t adaptBeam(int16_t beam, const Tuning& tuning, uint32_t activeStates, uint32_t allStates);

// How the word and phone scores of a result are set against the garbage model.
enum class GarbageMode {
    kNone,
    kReplace,  // a segment that the garbage model beats takes its score and the name "*garbage" or ".garbage"
    kRatio,    // each score becomes garbage / score, times kRatioScale
};
inline constexpr int kRatioScale = 4096;

// The names in it are borrowed from the search and the names objects.
struct Hypothesis : Alignment {
    int32_t score = 0;         // absolute
    int32_t garbageRatio = 0;  // of the whole utterance, times kRatioScale; for a spotting search the score
};

inline wordGraph& graphOf(Alignment& alignment, Level level) {
    return level == Level::kWord ? alignment.words : level == Level::kPhone ? alignment.phones : alignment.states;
}

class Decoder {
public:
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    virtual ~Decoder() = default;

    // Starts an utterance.
    virtual void restart() = 0;

    // Takes in the frame whose scores are in the score vector.
    virtual void advance() = 0;

    // Whether the best path of the last frame is in an exit state.
    virtual bool finalActive() const = 0;

    // A path that ends in an exit state. For 0 it is the best one not yet taken that way; for the negative score of an
    // earlier result the best one below that; for a positive score the best one, which is left in place.
    virtual std::optional<Hypothesis> result(int32_t previousScore, GarbageMode mode) = 0;

    // Meant for the start of an utterance.
    virtual void setLevelFlags(uint16_t flags) = 0;
    uint16_t levelFlags() const { return levelFlags_; }

    // Empties the traceback store, gives it this form and restarts. False, and no change, when short links are asked of
    // a decoder that records phones or states.
    bool useLinks(LinkForm form);

    // Borrows these names objects in place of the present ones, which need not exist any more. False, and no change,
    // when the search was compiled for others. A decoder without names stays so.
    bool useNames(NamesList names);

    std::span<int16_t> scoreVector() { return scoreVector_; }
    void setFillerScores(int16_t garbage, int16_t any, int16_t nota);

    // Per slot of the score vector: 1 when the next frame will read it.
    std::span<const uint8_t> modelNeeded() const { return modelNeeded_; }

    Tuning& tuning() { return tuning_; }
    const Tuning& tuning() const { return tuning_; }
    int16_t currentBeam() const { return beam_; }
    void openBeam() { beam_ = tuning_.maxBeam; }

    const searchfC16& search() const { return search_; }
    NamesList namesList() const { return names_; }  // all null for a search that is not tied to names objects
    const Names* firstNames() const { return names_.empty() ? nullptr : names_.front(); }
    std::string_view stateName(uint16_t slot) const;  // a stand-in for a slot that has no name
    bool alternatesFrames() const { return alternatesFrames_; }
    uint16_t frame() const { return frame_; }
    const BackTable& backTable() const { return store_; }
    const FrameTotals& frameTotals() const { return totals_; }

protected:
    static constexpr int kNetScoreShift = 5;

    // The end of a path in an exit state.
    struct PathEnd {
        uint32_t state;
        int32_t score;
        BackLink link;
    };

    // Written over a score to keep result() from choosing it again.
    static constexpr int16_t kTakenScore = 2049;

    Decoder(const searchfC16& search, NamesList names, const Tuning& tuning, size_t scoreCount, BackTable store,
            bool alternatesFrames);

    // What it costs to stay for the `duration`th frame, and to leave after `duration` frames, by the tuning of the
    // moment. A frame step keeps a copy, which no store in its sweep can change for all that the compiler knows.
    // Held wide, as they are added to 32-bit sums: a 32-bit build would otherwise widen them again in every state.
    struct DurationPenalties {
        int32_t shortPenalty;
        int32_t longPenalty;

        int32_t overstay(const amodel2& record, int32_t duration) const {
            return duration > record.maxFrames ? longPenalty : 0;
        }
        int32_t shortfall(const amodel2& record, int32_t duration) const {
            return shortPenalty * std::max(0, record.minFrames - duration);
        }
    };

    static int32_t pathScoreOf(int16_t netScore) { return netScore >> kNetScoreShift; }
    int32_t acousticScore(uint16_t slot) const { return pathScoreOf(scoreVector_[slot]); }
    int32_t garbageScore() const { return acousticScore(search_.numOutputs - kFillerSlots); }

    DurationPenalties durationPenalties() const { return {tuning_.shortPenalty, tuning_.longPenalty}; }
    int32_t overstayPenalty(const amodel2& record, int32_t duration) const {
        return durationPenalties().overstay(record, duration);
    }
    int32_t shortfallPenalty(const amodel2& record, int32_t duration) const {
        return durationPenalties().shortfall(record, duration);
    }

    // Extends a path's history by what ends as it leaves `state` in this frame; `add` writes one entry.
    template <class AddEntry>
    BackLink recordLeaving(uint32_t state, int16_t score, BackLink link, AddEntry add) const;

    // Fills the levels with a path's segments, named; their storage is reused.
    void traceAlignment(const PathEnd& path, uint16_t firstBegin, uint16_t levelFlags, Alignment& alignment) const;

    bool endsWord(uint32_t state) const;
    int32_t scoreLimitAfter(int32_t previousScore) const;
    Hypothesis hypothesisOf(const PathEnd& path, uint16_t firstBegin, GarbageMode mode) const;

    // State entries carry the state's number where that fits a label, and otherwise only its score slot.
    bool hasStateIds() const { return search_.numStates <= kUnlabelled; }
    uint16_t stateLabel(uint32_t state) const {
        return hasStateIds() ? static_cast<uint16_t>(state) : stateRecordOf(search_, state).model;
    }

    const searchfC16& search_;
    Tuning tuning_;
    uint16_t levelFlags_ = 0;
    uint16_t frame_ = 0;
    int16_t beam_ = 0;
    BackTable store_;
    FrameTotals totals_;
    HeapVector<int16_t> scoreVector_;
    HeapVector<uint8_t> modelNeeded_;

private:
    HeapVector<const Names*> names_;
    bool alternatesFrames_;
};

template <class AddEntry>
BackLink Decoder::recordLeaving(uint32_t state, int16_t score, BackLink link, AddEntry add) const {
    const auto append = [&](Level level, uint32_t label) {
        link = add(BackEntry{level, static_cast<uint16_t>(label), frame_, score, link});
    };
    if (levelFlags_ & kLevelStateEntries) append(Level::kState, stateLabel(state));
    if (search_.succCount[state] == kChainArc) return link;
    for (const uint32_t arc : storedSuccessors(search_, state)) {
        if (isWordArc(search_, arc)) append(Level::kWord, labelOfArc(search_, arc));
        if (isPhoneArc(search_, arc) && (levelFlags_ & kLevelPhones)) append(Level::kPhone, labelOfArc(search_, arc));
    }
    return link;
}

}  // namespace zyn
