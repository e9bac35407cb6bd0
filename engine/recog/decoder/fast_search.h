// The fast decoder: one path per state. It runs all phrase-spotting searches, and forced alignments.
//
// In a spotting search a path may start in any frame, with its phrase's start score, and scores are absolute: a phrase
// is heard when its exit state rises above 0. Call checkSpotResult after every frame. In any other search all paths
// start at frame 0 and getSearchResult gives the best ones at the end.
//
// It can listen for ever: frame numbers are moved back before they overflow, and frameBase() grows by as much.
#pragma once

#include "recog/decoder/decoder.h"
#include "recog/decoder/spot_decision.h"

namespace zyn {

// End delays with a meaning of their own, the same in milliseconds and in frames.
inline constexpr uint16_t kDelayAsap = 0xFFFE;  // report once no other path can catch up
inline constexpr uint16_t kDelayNone = 0xFFFF;  // report at once, and hold the word off for a while

struct FastSearchSettings {
    float pruningTarget = 1;  // share of the states
    float beam = 1000;        // natural-log units, like the next
    float absoluteBeam = 1000;
    float shortPenalty = 0;  // a probability, like the next
    float longPenalty = 0.05f;
    uint16_t levelFlags = 0;
    bool alternateFrames = false;  // each state takes transitions only in every other frame
    uint16_t endDelayMs = kDelayAsap;
};

enum class ResultMode { kBest, kPerPhrase };

class FastSearch final : public Decoder {
public:
    struct Token {
        static constexpr uint16_t kInactive = 0xFFFF;
        static constexpr int16_t kSvOfCertainFrame = 256;  // what a frame adds to svSum when the speaker net is sure

        int16_t score = kNoPathScore;
        uint16_t entryFrame = kInactive;
        BackLink link = kNoLink;
        int16_t svSum = 0;  // speaker-net scores along the path, in per-phrase mode
        int16_t svCount = 0;

        bool isActive() const { return entryFrame != kInactive; }
    };

    // Since the last reset.
    struct Statistics {
        uint64_t activeSum = 0;  // states processed
        uint32_t activeMax = 0;  // in one frame
        uint32_t prunePasses = 0;
    };

    // Use initFastSearch, which checks the arguments.
    FastSearch(const searchfC16& search, NamesList names, const FastSearchSettings& settings);

    // With `release`, what the buffers have grown by is given back.
    void resetSearchState(bool release = false);

    void searchFrame();

    // The phrase that is reported with this frame, or null; it is the decoder's, and valid until the next call or
    // reset. Its frames count from frameBase().
    const Alignment* checkSpotResult(SpotCall call);
    // Outside per-phrase mode only scores below the threshold count, and it receives the frame's best of them.
    const Alignment* checkSpotResult(SpotCall call, int32_t& threshold);

    std::optional<Hypothesis> getSearchResult(int32_t previousScore, GarbageMode mode);
    bool fastSearchFinalActive() const;

    // Garbage score over word score for the proper words on the best path; 0 when there are none.
    float bestPathGarbageRatio() const;

    // Per-phrase mode is refused for a search without speaker-verification marks.
    bool setSearchMode(ResultMode mode);
    bool isPerPhrase() const { return perPhrase_; }

    // kDelayAsap is refused for a search of more than 65535 states.
    bool setEndDelay(uint16_t delayMs);
    uint16_t endDelay() const { return endDelay_; }  // in frames

    // While the end delay is kDelayAsap the state levels stay on, for the decision needs them.
    void setLevelFlags(uint16_t flags) override;

    // Per entry state: the search's entry values, for the caller to adjust. The as-soon-as-possible end weighs them as
    // they were when it was switched on.
    std::span<int16_t> startScores() { return startScores_; }
    std::span<const int16_t> startScores() const { return startScores_; }
    bool isSpotting() const { return !startScores_.empty(); }

    // Keeps a names object alive for as long as the decoder.
    void setOwnNames(Owned<Names> names) { ownNames_ = std::move(names); }
    const Names* ownNames() const { return ownNames_.get(); }

    int64_t frameBase() const { return frameBase_; }
    int64_t absoluteFrame() const { return frameBase_ + frame_; }
    const Token& token(uint32_t state) const { return tokens_[state]; }
    const Statistics& statistics() const { return statistics_; }

    // What the spot decision asks of the paths. An exit is an index into the search's exit states.

    // The score of the phrase that ends there now, if one does.
    std::optional<int32_t> exitScore(size_t exit) const;
    // False for a path that is no whole phrase.
    bool traceSpotResult(size_t exit, int32_t score, Alignment& spot) const;
    // With kDelayAsap: whether a path outside the spot's own states may yet overtake it.
    bool hasRival(const wordGraph& states) const;

    void restart() override { resetSearchState(); }
    void advance() override { searchFrame(); }
    bool finalActive() const override { return fastSearchFinalActive(); }
    std::optional<Hypothesis> result(int32_t previousScore, GarbageMode mode) override {
        return getSearchResult(previousScore, mode);
    }

private:
    template <bool kIsPlain>
    class FrameStep;

    static constexpr uint32_t kNowhere = UINT32_MAX;
    static constexpr uint16_t kNoEntry = 0xFFFF;

    // What a plain spotter's frame step knows of a state before it looks: whether it is a link of a chain (no entry
    // state, and its only way in is from the next state); for such a link whether the way in beats staying on equal
    // scores, which the two records decide; and whether the way in is bare: the only state that this one leads on to
    // is the one before, and no word or phone ends on leaving the next state, or no word and phones are not recorded.
    static constexpr uint8_t kChainLink = 0x01;
    static constexpr uint8_t kArrivalWinsTie = 0x02;
    static constexpr uint8_t kBareArrival = 0x04;
    static constexpr uint8_t kBareUnlessPhones = 0x08;

    // Where a state's token for the next frame is written. Only loop states are read after they were processed, so
    // only they need a second place; all others are updated where they are.
    Token& nextToken(uint32_t state) { return state < search_.numLoopStates ? nextLoopTokens_[state] : tokens_[state]; }

    bool isPlainSpotter() const;
    bool hasFixedStore() const { return search_.backTableSize > 0; }
    BackEntry rootEntry() const { return {Level::kWord, kRootLabel, frame_, 0, kNoLink}; }

    void noteChainLinks();
    void resetToken(uint32_t state, uint16_t entryFrame, int16_t loopScore = kNoPathScore);
    void activateSuccessors(uint32_t state, uint16_t entryFrame, int16_t loopScore = kNoPathScore);
    void commitLoopStates();
    void normaliseScores();
    uint32_t noteNeededSlots();
    void collectHistory();
    void backTableMarkLive(BackLink keep = kNoLink);
    void rebaseFrames();
    std::optional<PathEnd> bestPathEnd(int32_t limit, bool needsWord) const;

    HeapVector<Token> tokens_;
    HeapVector<Token> nextLoopTokens_;
    HeapVector<int16_t> startScores_;
    HeapVector<uint16_t> entryIndex_;    // per state: its place among the entry states, or kNoEntry
    HeapVector<amodel2> recordOfState_;  // the search's record of each state, one load away for the frame step
    HeapVector<uint8_t> chainLinks_;     // per state, taken with the records: kChainLink and the rest
    HeapVector<int16_t> lengthBias_;     // per state, with kDelayAsap
    Owned<Names> ownNames_;
    SpotDecision decision_{*this};
    Statistics statistics_;
    int64_t frameBase_ = 0;
    uint32_t initialStoreSize_;
    int16_t bestScore_ = kNoPathScore;  // of the last frame, before normalisation
    uint16_t endDelay_ = 0;
    bool perPhrase_ = false;
};

// Null when the search is damaged, was compiled for other names objects, or has too many states for kDelayAsap.
HeapPtr<FastSearch> initFastSearch(const searchfC16& search, NamesList names, const FastSearchSettings& settings);

// Ties the search to these names objects, unless it is tied to none. False when their number differs.
bool refreshNamesCrcs(searchfC16& search, NamesList names);

}  // namespace zyn
