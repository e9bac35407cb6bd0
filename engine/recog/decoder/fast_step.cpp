// One frame of the fast decoder.
//
// The states are swept in rising order and updated in place. That works because a state's predecessors have higher
// numbers, so they still hold the last frame's tokens when it is their turn to be read. The exception are the loop
// states, which come first and keep their new tokens aside until the sweep is over.
#include <cstdio>

#include "recog/decoder/fast_search.h"
#include "recog/decoder/fixed_log.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

using Token = FastSearch::Token;

constexpr uint16_t kRebaseFrame = 0xFFFE;
constexpr int32_t kMaxTokenAge = 2000;  // frames in one state

// Equal scores are decided by the records of the states that they come from, not by how those are numbered.
bool winsTie(const amodel2& challenger, const amodel2& holder) {
    if (challenger.maxFrames != holder.maxFrames) return challenger.maxFrames < holder.maxFrames;
    if (challenger.model != holder.model) return challenger.model < holder.model;
    return challenger.minFrames < holder.minFrames;
}

// The speaker score is a log probability. A frame that would overflow the sum is left out.
void addSpeakerProbability(Token& token, int16_t speakerScore) {
    const int32_t sum = token.svSum + (fixedExp(speakerScore) >> 4);
    if (sum > kMaxScore) return;
    token.svSum = static_cast<int16_t>(sum);
    token.svCount = saturate16(token.svCount + 1);
}

// The speaker score is target less anti probability, times 1024. Frames that are too close to call are left out.
void addSpeakerMargin(Token& token, int16_t speakerScore, int16_t minMargin) {
    if (std::abs(speakerScore) <= minMargin) return;
    token.svSum = saturateScore(token.svSum + (speakerScore / 2 + 512) / 4);
    token.svCount = saturate16(token.svCount + 1);
}

}  // namespace

// The sweep of one frame, with all that stays the same throughout it.
class FastSearch::FrameStep {
public:
    explicit FrameStep(FastSearch& decoder)
        : decoder_(decoder),
          search_(decoder.search_),
          tokens_(decoder.tokens_),
          now_(decoder.frame_),
          isSpotting_(decoder.isSpotting()),
          penaltyPerFrame_(search_.flags & kSearchHasSpotParams),
          isJoined_(search_.flags & kSearchJoinedGraph),
          garbage_(isSpotting_ ? decoder.garbageScore() : 0) {}

    void seedEntryStates();
    // Returns the best score.
    int16_t propagateTokens();

private:
    static constexpr uint32_t kRoot = kNowhere;

    // A way into a state: from itself, from a predecessor, or from the root.
    struct Arrival {
        int32_t score;
        uint32_t from;
    };

    void setThreshold(int32_t previousBest) {
        threshold_ = std::max<int32_t>(previousBest - decoder_.beam_, decoder_.tuning_.absoluteFloor);
    }
    int32_t thresholdOf(uint32_t state) const {
        return search_.stateValues ? std::max<int32_t>(threshold_, search_.stateValues[state]) : threshold_;
    }
    int32_t durationOf(const Token& token) const { return now_ + 1 - token.entryFrame; }
    bool hasMark(uint32_t state, uint32_t mark) const { return search_.arcStart[state] & mark; }
    bool isProcessed(uint32_t state) const { return current_ != kNowhere && state < current_; }
    Token& latestToken(uint32_t state) { return isProcessed(state) ? decoder_.nextToken(state) : tokens_[state]; }

    void advanceState(uint32_t state);
    void holdState(uint32_t state);
    Arrival bestArrival(uint32_t state, const amodel2& record) const;
    void enterState(uint32_t state, uint32_t from, int32_t score);
    void pruneState(uint32_t state);
    void addSpeakerScore(Token& token, const amodel2& record) const;
    void setScore(Token& token, int32_t score);

    BackLink rootLink();
    BackLink addBackEntry(const BackEntry& entry);
    bool holdsSpareHistory(uint32_t state);
    bool pruneForRoom();

    FastSearch& decoder_;
    const searchfC16& search_;
    const std::span<Token> tokens_;
    const uint16_t now_;
    const bool isSpotting_;
    const bool penaltyPerFrame_;  // records' penalties are taken off in every frame, not added on leaving
    const bool isJoined_;         // they are start scores, and are added on starting a word
    const int32_t garbage_;       // a spotter scores against it

    int32_t threshold_ = 0;
    uint32_t current_ = kNowhere;
    BackLink root_ = kNoLink;  // shared by the paths that start in this frame
    int16_t best_ = kNoPathScore;
};

void FastSearch::searchFrame() {
    if (frame_ == kRebaseFrame) rebaseFrames();

    FrameStep step(*this);
    step.seedEntryStates();
    bestScore_ = step.propagateTokens();
    commitLoopStates();

    // A spotter's scores must stay comparable with 0, so they are never normalised.
    const uint32_t activeStates = settleStates(isSpotting() ? 0 : bestScore_);
    if (!isSpotting()) totals_.append(static_cast<int16_t>(garbageScore()), bestScore_);
    collectHistory();
    beam_ = adaptBeam(beam_, tuning_, activeStates, search_.numStates);
    ++frame_;
}

// With penalties per frame, start scores compete inside the sweep instead.
void FastSearch::FrameStep::seedEntryStates() {
    if (!isSpotting_ || penaltyPerFrame_) return;
    setThreshold(0);
    for (size_t entry = 0; entry < search_.numEntries; ++entry) {
        const uint32_t state = search_.entryStates[entry];
        const int16_t startScore = decoder_.startScores_[entry];
        if (tokens_[state].isActive() && tokens_[state].score >= startScore) continue;
        decoder_.activateSuccessors(state, now_ + 1);
        tokens_[state] = {startScore, now_, rootLink()};
    }
}

// Nearly all of the decoder's time is spent here, so the usual way through a state is compiled into one loop, and the
// rare stages are kept out of it.
[[gnu::flatten]] int16_t FastSearch::FrameStep::propagateTokens() {
    setThreshold(isSpotting_ ? decoder_.bestScore_ : 0);
    const bool alternates = decoder_.alternatesFrames();
    uint32_t processed = 0;
    for (uint32_t state = 0; state < tokens_.size(); ++state) {
        if (tokens_[state].entryFrame > now_) continue;  // inactive, or only woken for the next frame
        ++processed;
        if (alternates && hasMark(state, kMarkParity) == (now_ % 2 == 1)) {
            holdState(state);
        } else {
            advanceState(state);
        }
    }
    decoder_.statistics_.activeSum += processed;
    decoder_.statistics_.activeMax = std::max(decoder_.statistics_.activeMax, processed);
    return best_;
}

void FastSearch::FrameStep::advanceState(uint32_t state) {
    const amodel2& record = stateRecordOf(search_, state);
    Arrival arrival = bestArrival(state, record);

    const uint16_t entry = isSpotting_ && penaltyPerFrame_ ? decoder_.entryIndex_[state] : kNoEntry;
    if (entry != kNoEntry) {
        const int32_t startScore = decoder_.startScores_[entry] + (isJoined_ ? record.penalty : 0);
        if (startScore > arrival.score) arrival = {startScore, kRoot};
    }

    const int32_t reference = penaltyPerFrame_ && !isJoined_ ? record.penalty : garbage_;
    const int32_t score = arrival.score + decoder_.acousticScore(record.model) - reference;
    if (entry == kNoEntry) {
        if (now_ - tokens_[state].entryFrame > kMaxTokenAge) {
            decoder_.nextToken(state) = {};
            return;
        }
        if ((penaltyPerFrame_ ? score : arrival.score) < thresholdOf(state)) return pruneState(state);
    }

    Token& token = decoder_.nextToken(state);
    if (arrival.from != state) {
        enterState(state, arrival.from, score);
    } else if (state < search_.numLoopStates) {
        token = tokens_[state];
    }
    if (decoder_.perPhrase_ && hasMark(state, kMarkOutsideSubset)) addSpeakerScore(token, record);
    setScore(token, score);
}

// The state's token stays and takes the frame's score, without competition or pruning.
[[gnu::noinline]] void FastSearch::FrameStep::holdState(uint32_t state) {
    const amodel2& record = stateRecordOf(search_, state);
    Token& token = decoder_.nextToken(state) = tokens_[state];
    setScore(token, token.score + decoder_.acousticScore(record.model) - garbage_ +
                        decoder_.overstayPenalty(record, durationOf(token)));
}

auto FastSearch::FrameStep::bestArrival(uint32_t state, const amodel2& record) const -> Arrival {
    const Token& own = tokens_[state];
    Arrival best{own.score + decoder_.overstayPenalty(record, durationOf(own)), state};

    const auto consider = [&](uint32_t predecessor) {
        const Token& token = tokens_[predecessor];
        if (token.entryFrame > now_) return;
        const amodel2& left = stateRecordOf(search_, predecessor);
        int32_t score = token.score + decoder_.shortfallPenalty(left, durationOf(token));
        if (!penaltyPerFrame_) score += left.penalty;
        if (isJoined_ && hasMark(predecessor, kMarkEndsNamedWord)) score += record.penalty;
        if (score > best.score || (score == best.score && winsTie(left, stateRecordOf(search_, best.from)))) {
            best = {score, predecessor};
        }
    };
    if (search_.predCount[state] == kChainArc) {
        consider(state + 1);
    } else {
        for (const uint32_t predecessor : storedPredecessors(search_, state)) consider(predecessor);
    }
    return best;
}

// Gives the state a new token, all but its score, and wakes the states that this token may go on to.
void FastSearch::FrameStep::enterState(uint32_t state, uint32_t from, int32_t score) {
    const int32_t formerDuration = durationOf(tokens_[state]);
    Token token = from == kRoot ? Token{} : tokens_[from];
    token.entryFrame = now_ + 1;

    current_ = state;
    decoder_.nextToken(state).link = kNoLink;  // a full store may have the history that is being replaced
    token.link = from == kRoot ? rootLink()
                               : decoder_.recordLeaving(from, token.score, token.link,
                                                        [this](const BackEntry& entry) { return addBackEntry(entry); });
    decoder_.nextToken(state) = token;

    int16_t loopScore = kNoPathScore;
    if (decoder_.alternatesFrames()) {
        // A successor may have to sit the next frame out, so it is handed a score now.
        const amodel2& record = stateRecordOf(search_, state);
        loopScore = saturateScore(score + decoder_.shortfallPenalty(record, formerDuration - 1) +
                                  (penaltyPerFrame_ ? 0 : record.penalty));
    }
    decoder_.activateSuccessors(state, now_ + 1, loopScore);
}

// The path is lost, but the state stays awake as long as a predecessor may bring a better one.
void FastSearch::FrameStep::pruneState(uint32_t state) {
    const auto isPromising = [&](const Token& token) { return token.isActive() && token.score >= thresholdOf(state); };
    for (const uint32_t predecessor : predecessorsOf(search_, state)) {
        const bool hasAdvanced = predecessor < state;  // a loop state, whose new token counts as well
        if (isPromising(tokens_[predecessor]) || (hasAdvanced && isPromising(decoder_.nextToken(predecessor)))) {
            return decoder_.resetToken(state, now_ + 1);
        }
    }
    decoder_.nextToken(state) = {};
}

[[gnu::noinline]] void FastSearch::FrameStep::addSpeakerScore(Token& token, const amodel2& record) const {
    if (isSpotting_ && !penaltyPerFrame_) return;
    const int16_t speakerScore = decoder_.scoreVector_[record.svModel];
    if (search_.svMode >= 0) {
        if (penaltyPerFrame_) return addSpeakerMargin(token, speakerScore, search_.svMode);
        std::puts("ERROR: nnsv SV not implemented for this block of legacy code");
    }
    addSpeakerProbability(token, speakerScore);
}

void FastSearch::FrameStep::setScore(Token& token, int32_t score) {
    token.score = saturateScore(score);
    best_ = std::max(best_, token.score);
}

[[gnu::noinline]] BackLink FastSearch::FrameStep::rootLink() {
    if (root_ == kNoLink) root_ = addBackEntry(decoder_.rootEntry());
    return root_;
}

// A store of fixed size gives up paths for room, and grows only when there is none left to give up.
BackLink FastSearch::FrameStep::addBackEntry(const BackEntry& entry) {
    bool canPrune = decoder_.hasFixedStore();
    while (canPrune && decoder_.store_.freeCount() == 0) {
        canPrune = pruneForRoom();
        ++decoder_.statistics_.prunePasses;
        decoder_.backTableMarkLive(entry.previous);
    }
    return decoder_.store_.add(entry);
}

bool FastSearch::FrameStep::holdsSpareHistory(uint32_t state) {
    const Token& token = latestToken(state);
    return state != current_ && decoder_.entryIndex_[state] == kNoEntry && token.isActive() && token.link != kNoLink;
}

// Drops the paths in the lower half of the range of margins over their thresholds. False when there is no path.
[[gnu::noinline]] bool FastSearch::FrameStep::pruneForRoom() {
    const auto marginAt = [&](uint32_t state, const Token& token) {
        return token.score - std::max<int32_t>(thresholdOf(state), search_.stateValues ? INT16_MIN : kNoPathScore);
    };
    int32_t lowest = INT32_MAX;
    int32_t highest = INT32_MIN;
    for (uint32_t state = 0; state < tokens_.size(); ++state) {
        if (!holdsSpareHistory(state)) continue;
        lowest = std::min(lowest, marginAt(state, latestToken(state)));
        highest = std::max(highest, marginAt(state, latestToken(state)));
    }
    if (lowest > highest) return false;

    const int32_t cut = lowest + (highest - lowest) / 2 + 1;
    for (uint32_t state = 0; state < tokens_.size(); ++state) {
        if (!holdsSpareHistory(state) || marginAt(state, latestToken(state)) >= cut) continue;
        Token emptied;
        for (const uint32_t predecessor : predecessorsOf(search_, state)) {
            const Token& token = latestToken(predecessor);
            if (token.isActive() && marginAt(state, token) >= cut) emptied.entryFrame = now_ + isProcessed(state);
        }
        latestToken(state) = decoder_.nextToken(state) = emptied;
    }
    return true;
}

// Leaves the state awake but without a path.
void FastSearch::resetToken(uint32_t state, uint16_t entryFrame, int16_t loopScore) {
    nextToken(state) = {state < search_.numLoopStates ? loopScore : kNoPathScore, entryFrame};
}

void FastSearch::activateSuccessors(uint32_t state, uint16_t entryFrame, int16_t loopScore) {
    const auto wake = [&](uint32_t successor) {
        if (!nextToken(successor).isActive()) resetToken(successor, entryFrame, loopScore);
    };
    if (search_.succCount[state] == kChainArc) return wake(state - 1);
    for (const uint32_t arc : storedSuccessors(search_, state)) {
        if (isStateArc(search_, arc)) wake(arc);
    }
}

void FastSearch::commitLoopStates() { std::copy(nextLoopTokens_.begin(), nextLoopTokens_.end(), tokens_.begin()); }

// Takes `offset` off all scores and notes the slots that the next frame will read. Returns the number of active states.
uint32_t FastSearch::settleStates(int16_t offset) {
    // Local views, since a store to a byte could change any member for all that the compiler knows.
    const std::span<uint8_t> needed = modelNeeded_;
    const std::span<Token> tokens = tokens_;
    const uint16_t* const recordIndex = search_.stateRecordIndex;
    const amodel2* const records = search_.stateRecords;
    const size_t twinDistance = search_.flags & kSearchDecoderFlag ? search_.numOutputs - kFillerSlots : 0;

    std::fill(needed.begin(), needed.end(), 0);
    uint32_t activeStates = 0;
    for (size_t state = 0; state < tokens.size(); ++state) {
        Token& token = tokens[state];
        if (!token.isActive()) continue;
        ++activeStates;
        if (offset != 0) token.score = saturateScore(token.score - offset);
        const uint16_t slot = records[recordIndex[state]].model;
        needed[slot] = needed[slot + twinDistance] = 1;
    }
    return activeStates;
}

// A fixed store is marked in every frame, since running out costs it paths.
void FastSearch::collectHistory() {
    if (!hasFixedStore() && !store_.isRunningLow()) return;
    backTableMarkLive();
    if (!hasFixedStore()) store_.makeHeadroom();
}

}  // namespace zyn
