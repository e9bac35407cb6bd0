// The N-best decoder, for searches that do not spot: each state keeps the best few paths that differ in their words.
//
// An utterance may have 65535 frames; later ones are ignored.
#pragma once

#include "recog/decoder/decoder.h"
#include "zyn/search_build.h"

namespace zyn {

inline constexpr uint16_t MAXBEST = ZYN_MAXBEST;

struct NbestSettings {
    float pruningTarget = 1;  // share of the states
    float beam = 500;         // natural-log units
    float shortPenalty = 0;   // a probability, like the next; 0 or less charges nothing
    float longPenalty = 0;
    uint16_t levelFlags = 0;
    uint16_t nbest = 1;          // paths per state; brought into 1 to MAXBEST
    bool skipOddFrames = false;  // odd frames only add their scores
};

class TokenList;

class NbestSearch final : public Decoder {
public:
    struct Token {
        int16_t score;
        uint16_t entryFrame;
        BackLink link;
    };

    // Use createNbestState, which checks the arguments.
    NbestSearch(const searchfC16& search, NamesList names, const NbestSettings& settings);

    // With `release`, what the buffers have grown by is given back.
    void resetNbestState(bool release = false);

    void nbestSearchFrame();
    bool nbestFinalActive() const;
    std::optional<Hypothesis> getNbestResult(int32_t previousScore, GarbageMode mode);

    uint16_t nbest() const { return nbest_; }
    void setLevelFlags(uint16_t flags) override;

    void restart() override { resetNbestState(); }
    void advance() override { nbestSearchFrame(); }
    bool finalActive() const override { return nbestFinalActive(); }
    std::optional<Hypothesis> result(int32_t previousScore, GarbageMode mode) override {
        return getNbestResult(previousScore, mode);
    }

private:
    // A place holds the tokens of one state. Loop states are read after they were processed, so each has a second
    // place, after those of all states, for its tokens of the next frame. All others are updated where they are.
    struct Place {
        uint8_t tokenCount = 0;
        bool awake = false;    // the state holds tokens or may receive some in this frame
        bool pending = false;  // it may receive some in the next
    };

    uint32_t nextPlaceOf(uint32_t state) const {
        return state < search_.numLoopStates ? search_.numStates + state : state;
    }
    std::span<Token> tokensAt(uint32_t place) { return {&tokens_[size_t{place} * nbest_], places_[place].tokenCount}; }
    std::span<const Token> tokensAt(uint32_t place) const {
        return {&tokens_[size_t{place} * nbest_], places_[place].tokenCount};
    }

    int32_t durationOf(const Token& token) const { return frame_ + 1 - token.entryFrame; }

    void scoreInPlace();
    int16_t propagateTokens();
    void gatherStaying(uint32_t state, TokenList& list) const;
    bool gatherEntering(uint32_t state, TokenList& list) const;
    uint16_t historyHash(uint32_t state, BackLink link) const;
    int16_t writeSurvivors(uint32_t state, const TokenList& list);
    void nbestActivateSuccessors(uint32_t state);
    void commitLoopStates();
    uint32_t settleStates(int16_t bestScore);
    void collectHistory();

    uint16_t nbest_;
    HeapVector<Place> places_;
    HeapVector<Token> tokens_;  // nbest_ per place, in no order
};

// Null when the search is damaged or was compiled for other names objects. kAnyNamesCrc is not honoured here.
HeapPtr<NbestSearch> createNbestState(const searchfC16& search, NamesList names, const NbestSettings& settings);

}  // namespace zyn
