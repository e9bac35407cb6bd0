// Decides when a phrase has been heard, from the scores that the fast decoder's exit states reach.
//
// A candidate is held back for the end delay, in case a better one follows. In the usual mode there is one pending
// candidate. In per-phrase mode, for speaker verification, each exit has its own, and they compete when all are due.
#pragma once

#include <optional>

#include "recog/decoder/word_graph.h"

namespace zyn {

class FastSearch;

struct SpotCall {
    bool isFinal = false;          // the input ends here, so whatever is pending is due
    bool anyScore = false;         // look for the best phrase of the utterance, however poor
    bool ignoreDurations = false;  // as if the search had no exit values
};

class SpotDecision {
public:
    explicit SpotDecision(const FastSearch& decoder) : decoder_(decoder) {}

    // Makes room for one candidate, or one per exit, and forgets those that are pending.
    void allocateSlots(bool perPhrase);
    void reset();

    const Alignment* checkBest(SpotCall call, int32_t& threshold);
    const Alignment* checkPerPhrase(SpotCall call);

    uint16_t earliestPendingFrame() const;  // 0xFFFF when nothing is pending
    void rebaseFrameTimes(uint16_t frames);

private:
    static constexpr int64_t kNoFrame = -1;

    struct Slot {
        Alignment spot;
        uint16_t countdown = 0;  // frames until the spot is due; 0 when none is pending
        size_t exit = 0;

        bool isPending() const { return countdown != 0; }
    };

    struct Candidate {
        size_t exit;  // index into the search's exit states
        int32_t score;
    };

    struct FrameSpan {
        int64_t start;  // absolute frames
        int64_t end;
    };

    std::optional<FrameSpan> trace(const Candidate& candidate, int32_t svScore);
    bool overlapsLastSpot(const FrameSpan& span, uint16_t delay) const;
    void hold(Slot& slot, const Candidate& candidate, const FrameSpan& span);
    bool rescore(Slot& slot, SpotCall call) const;

    std::optional<Candidate> bestCandidate(int32_t above, int32_t below) const;
    bool takeAsBest(const Candidate& candidate, SpotCall call, uint16_t delay);
    const Alignment* reportBest(SpotCall call);
    bool passesHoldOff(const wordGraph& words);

    void considerPhrase(const Candidate& candidate, SpotCall call);
    Slot* winningPhrase();

    const FastSearch& decoder_;
    HeapVector<Slot> slots_;
    Alignment traced_;             // a candidate that has yet to earn its slot
    HeapVector<int64_t> holdOff_;  // per word: the absolute frame up to which it is not reported again
    int64_t lastEnd_ = kNoFrame;   // of the last reported spot
    int64_t candidateEnd_ = 0;
    int32_t candidateScore_ = 0;  // these two are the best so far when any score will do
    int32_t candidateSv_ = 0;
};

}  // namespace zyn
