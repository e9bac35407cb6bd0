// One frame of the fast decoder.
//
// The states are swept in rising order and updated in place. That works because a state's predecessors have higher
// numbers, so they still hold the last frame's tokens when it is their turn to be read. The exception are the loop
// states, which come first and keep their new tokens aside until the sweep is over.
#include <algorithm>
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
    constexpr int kCertaintyShift = 4;  // from fixedExp's 4096 to kSvOfCertainFrame
    const int32_t sum = token.svSum + (fixedExp(speakerScore) >> kCertaintyShift);
    if (sum > kMaxScore) return;
    token.svSum = static_cast<int16_t>(sum);
    token.svCount = saturate16(token.svCount + 1);
}

// The speaker score is target less anti probability, times kMarginOne. It is moved onto the range from 0 to
// kSvOfCertainFrame. Frames that are too close to call are left out.
void addSpeakerMargin(Token& token, int16_t speakerScore, int16_t minMargin) {
    constexpr int kMarginOne = 1024;
    constexpr int kMarginsPerSv = kMarginOne / Token::kSvOfCertainFrame;
    if (std::abs(speakerScore) <= minMargin) return;
    token.svSum = saturateScore(token.svSum + (speakerScore / 2 + kMarginOne / 2) / kMarginsPerSv);
    token.svCount = saturate16(token.svCount + 1);
}

}  // namespace

// The sweep of one frame, with all that stays the same throughout it.
//
// Nearly all of the decoder's time is spent here, and mostly on plain spotters (isPlainSpotter). Their copy of the
// sweep has the answers to the questions below compiled in. States are size_t in here: a 32-bit number would be
// widened again for each array that it indexes in a 64-bit build.
template <bool kIsPlain>
class FastSearch::FrameStep {
public:
    // Returns the best score. The usual way through a state is compiled into one loop; the rare stages are kept out.
    [[gnu::flatten, gnu::noinline]] static int16_t run(FastSearch& decoder) {
        FrameStep step(decoder);
        step.seedEntryStates();
        return step.propagateTokens();
    }

private:
    static constexpr uint32_t kRoot = kNowhere;

    // A way into a state: from itself, from a predecessor, or from the root.
    struct Arrival {
        int32_t score;
        size_t from;
    };

    explicit FrameStep(FastSearch& decoder)
        : decoder_(decoder),
          search_(decoder.search_),
          tokens_(decoder.tokens_),
          records_(decoder.recordOfState_.data()),
          chainLinks_(decoder.chainLinks_.data()),
          scores_(decoder.scoreVector_.data()),
          penalties_(decoder.durationPenalties()),
          now_(decoder.frame_),
          next_(static_cast<uint16_t>(now_ + 1)),
          recordsStates_(decoder.levelFlags_ & kLevelStateEntries),
          bareArrivals_(bareArrivalsOf(decoder)),
          garbage_(isSpotting() ? decoder.garbageScore() : 0) {}

    // A search too large for its states' numbers to be labels takes the general way in, which finds the label.
    static uint8_t bareArrivalsOf(const FastSearch& decoder) {
        if ((decoder.levelFlags_ & kLevelStateEntries) && !decoder.hasStateIds()) return 0;
        return decoder.levelFlags_ & kLevelPhones ? kBareArrival : kBareArrival | kBareUnlessPhones;
    }

    bool isSpotting() const { return kIsPlain || decoder_.isSpotting(); }
    // The records' penalties are taken off in every frame, not added on leaving.
    bool chargesPerFrame() const { return kIsPlain || (search_.flags & kSearchHasSpotParams); }
    // They are start scores, and are added on starting a word.
    bool isJoined() const { return !kIsPlain && (search_.flags & kSearchJoinedGraph); }
    bool hasFloors() const { return !kIsPlain && search_.stateValues; }
    bool isLoopState(size_t state) const { return !kIsPlain && state < search_.numLoopStates; }
    bool isPerPhrase() const { return !kIsPlain && decoder_.perPhrase_; }
    bool alternates() const { return !kIsPlain && decoder_.alternatesFrames(); }
    bool hasFixedStore() const { return !kIsPlain && decoder_.hasFixedStore(); }

    void setThreshold(int32_t previousBest) {
        threshold_ = std::max<int32_t>(previousBest - decoder_.beam_, decoder_.tuning_.absoluteFloor);
    }
    int32_t thresholdOf(size_t state) const {
        return hasFloors() ? std::max<int32_t>(threshold_, search_.stateValues[state]) : threshold_;
    }
    const amodel2& recordOf(size_t state) const { return records_[state]; }
    int32_t durationOf(const Token& token) const { return next_ - token.entryFrame; }
    // Wrapping for a token that is inactive or only woken for the next frame, so that it counts as too old as well.
    bool isActiveAndYoung(const Token& token) const {
        return static_cast<uint32_t>(now_ - token.entryFrame) <= static_cast<uint32_t>(kMaxTokenAge);
    }
    bool isChainLink(size_t state) const { return chainLinks_[state] & kChainLink; }
    int32_t acousticScore(const amodel2& record) const { return pathScoreOf(scores_[record.model]); }
    bool hasMark(size_t state, uint32_t mark) const { return search_.arcStart[state] & mark; }
    bool isProcessed(uint32_t state) const { return current_ != kNowhere && state < current_; }
    Token& nextToken(size_t state) { return isLoopState(state) ? decoder_.nextToken(state) : tokens_[state]; }
    Token& latestToken(uint32_t state) { return isProcessed(state) ? nextToken(state) : tokens_[state]; }
    // Leaves the state awake for the next frame, but without a path.
    void wake(size_t state) { nextToken(state) = {kNoPathScore, next_}; }

    // With penalties per frame, start scores compete inside the sweep instead.
    void seedEntryStates() {
        if (!isSpotting() || chargesPerFrame()) return;
        setThreshold(0);
        for (size_t entry = 0; entry < search_.numEntries; ++entry) {
            const uint32_t state = search_.entryStates[entry];
            const int16_t startScore = decoder_.startScores_[entry];
            if (tokens_[state].isActive() && tokens_[state].score >= startScore) continue;
            decoder_.activateSuccessors(state, now_ + 1);
            tokens_[state] = {startScore, now_, rootLink()};
        }
    }

    int16_t propagateTokens() {
        setThreshold(isSpotting() ? decoder_.bestScore_ : 0);
        // Counted are the states passed over, which are few, and not the states processed.
        uint32_t idle = 0;
        for (size_t state = 0; state < tokens_.size(); ++state) {
            // The usual case, a chain link of an active token that is not too old, is told by one comparison each.
            if (kIsPlain && isActiveAndYoung(tokens_[state]) && isChainLink(state)) {
                advanceChainLink(state);
                continue;
            }
            if (tokens_[state].entryFrame > now_) {  // inactive, or only woken for the next frame
                ++idle;
                continue;
            }
            if (alternates() && hasMark(state, kMarkParity) == (now_ % 2 == 1)) {
                holdState(state);
            } else if (kIsPlain && isChainLink(state)) {
                tokens_[state] = {};  // nothing counts for a token this old
            } else {
                advanceState(state);
            }
        }
        const auto processed = static_cast<uint32_t>(tokens_.size() - idle);
        decoder_.statistics_.activeSum += processed;
        decoder_.statistics_.activeMax = std::max(decoder_.statistics_.activeMax, processed);
        return best_;
    }

    void advanceState(size_t state) {
        const amodel2& record = recordOf(state);
        Arrival arrival = bestArrival(state, record);

        const uint16_t entry = isSpotting() && chargesPerFrame() ? decoder_.entryIndex_[state] : kNoEntry;
        if (entry != kNoEntry) {
            const int32_t startScore = decoder_.startScores_[entry] + (isJoined() ? record.penalty : 0);
            if (startScore > arrival.score) arrival = {startScore, kRoot};
        }

        const int32_t reference = chargesPerFrame() && !isJoined() ? record.penalty : garbage_;
        const int32_t score = arrival.score + acousticScore(record) - reference;
        if (entry == kNoEntry) {
            if (now_ - tokens_[state].entryFrame > kMaxTokenAge) {
                nextToken(state) = {};
                return;
            }
            if ((chargesPerFrame() ? score : arrival.score) < thresholdOf(state)) return pruneState(state);
        }

        Token& token = nextToken(state);
        if (arrival.from != state) {
            enterState(state, arrival.from, score);
        } else if (isLoopState(state)) {
            token = tokens_[state];
        }
        if (isPerPhrase() && hasMark(state, kMarkOutsideSubset)) addSpeakerScore(token, record);
        setScore(token, score);
    }

    // The same for most of a plain spotter's states, with what the chain settles taken as settled. The sweep has
    // asked already whether the token is too old.
    void advanceChainLink(size_t state) {
        const size_t predecessor = state + 1;
        const Token& own = tokens_[state];
        const Token& arriving = tokens_[predecessor];
        const amodel2& record = recordOf(state);
        const uint8_t flags = chainLinks_[state];

        int32_t best = own.score + penalties_.overstay(record, durationOf(own));
        bool enters = false;
        if (arriving.entryFrame <= now_) {
            const int32_t score = arriving.score + penalties_.shortfall(recordOf(predecessor), durationOf(arriving));
            enters = score > best || (score == best && (flags & kArrivalWinsTie));
            if (enters) best = score;
        }
        const int32_t score = best + acousticScore(record) - record.penalty;
        if (score < threshold_) return pruneState(state);
        if (enters && (flags & bareArrivals_)) {
            enterBarely(state);
        } else if (enters) {
            enterState(state, predecessor, score);
        }
        setScore(tokens_[state], score);
    }

    // As enterState, with nothing to record on the way in but the state left, by its number, if the levels ask for it.
    void enterBarely(size_t state) {
        const size_t predecessor = state + 1;
        Token& token = tokens_[state] = tokens_[predecessor];
        token.entryFrame = next_;
        if (recordsStates_) {
            token.link =
                addBackEntry({Level::kState, static_cast<uint16_t>(predecessor), now_, token.score, token.link});
        }
        // Unlike enterState it need not note the current state: only a fixed store's pruning asks, and a plain spotter
        // has none.
        if (!tokens_[state - 1].isActive()) wake(state - 1);
    }

    // The state's token stays and takes the frame's score, without competition or pruning.
    [[gnu::noinline]] void holdState(size_t state) {
        const amodel2& record = recordOf(state);
        Token& token = nextToken(state) = tokens_[state];
        setScore(token,
                 token.score + acousticScore(record) - garbage_ + penalties_.overstay(record, durationOf(token)));
    }

    Arrival bestArrival(size_t state, const amodel2& record) const {
        const Token& own = tokens_[state];
        Arrival best{own.score + penalties_.overstay(record, durationOf(own)), state};
        const amodel2* bestRecord = &record;

        const auto consider = [&](uint32_t predecessor) {
            const Token& token = tokens_[predecessor];
            if (token.entryFrame > now_) return;
            const amodel2& left = recordOf(predecessor);
            int32_t score = token.score + penalties_.shortfall(left, durationOf(token));
            if (!chargesPerFrame()) score += left.penalty;
            if (isJoined() && hasMark(predecessor, kMarkEndsNamedWord)) score += record.penalty;
            if (score > best.score || (score == best.score && winsTie(left, *bestRecord))) {
                best = {score, predecessor};
                bestRecord = &left;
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
    void enterState(size_t state, size_t from, int32_t score) {
        const int32_t formerDuration = durationOf(tokens_[state]);
        Token token = from == kRoot ? Token{} : tokens_[from];
        token.entryFrame = now_ + 1;

        current_ = state;
        if (hasFixedStore()) nextToken(state).link = kNoLink;  // a full store may take the history that it replaces
        token.link = from == kRoot
                         ? rootLink()
                         : decoder_.recordLeaving(from, token.score, token.link,
                                                  [this](const BackEntry& entry) { return addBackEntry(entry); });
        nextToken(state) = token;

        int16_t loopScore = kNoPathScore;
        if (alternates()) {
            // A successor may have to sit the next frame out, so it is handed a score now.
            const amodel2& record = recordOf(state);
            loopScore = saturateScore(score + penalties_.shortfall(record, formerDuration - 1) +
                                      (chargesPerFrame() ? 0 : record.penalty));
        }
        decoder_.activateSuccessors(state, now_ + 1, loopScore);
    }

    // The path is lost, but the state stays awake as long as a predecessor may bring a better one.
    void pruneState(size_t state) {
        const auto isPromising = [&](const Token& token) {
            return token.isActive() && token.score >= thresholdOf(state);
        };
        for (const uint32_t predecessor : predecessorsOf(search_, state)) {
            const bool hasAdvanced = predecessor < state;  // a loop state, whose new token counts as well
            if (isPromising(tokens_[predecessor]) || (hasAdvanced && isPromising(nextToken(predecessor)))) {
                return wake(state);
            }
        }
        nextToken(state) = {};
    }

    [[gnu::noinline]] void addSpeakerScore(Token& token, const amodel2& record) const {
        if (isSpotting() && !chargesPerFrame()) return;
        const int16_t speakerScore = decoder_.scoreVector_[record.svModel];
        if (search_.svMode >= 0) {
            if (chargesPerFrame()) return addSpeakerMargin(token, speakerScore, search_.svMode);
            std::puts("ERROR: nnsv SV not implemented for this block of legacy code");
        }
        addSpeakerProbability(token, speakerScore);
    }

    void setScore(Token& token, int32_t score) {
        token.score = saturateScore(score);
        best_ = std::max(best_, token.score);
    }

    BackLink rootLink() {
        if (root_ == kNoLink) root_ = addBackEntry(decoder_.rootEntry());
        return root_;
    }

    // A store of fixed size gives up paths for room, and grows only when there is none left to give up.
    BackLink addBackEntry(const BackEntry& entry) {
        bool canPrune = hasFixedStore();
        while (canPrune && decoder_.store_.freeCount() == 0) {
            canPrune = pruneForRoom();
            ++decoder_.statistics_.prunePasses;
            decoder_.backTableMarkLive(entry.previous);
        }
        return decoder_.store_.add(entry);
    }

    bool holdsSpareHistory(uint32_t state) {
        const Token& token = latestToken(state);
        return state != current_ && decoder_.entryIndex_[state] == kNoEntry && token.isActive() &&
               token.link != kNoLink;
    }

    // Drops the paths in the lower half of the range of margins over their thresholds. False when there is no path.
    [[gnu::noinline]] bool pruneForRoom() {
        const auto marginAt = [&](uint32_t state, const Token& token) {
            return token.score - std::max<int32_t>(thresholdOf(state), hasFloors() ? INT16_MIN : kNoPathScore);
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
            latestToken(state) = nextToken(state) = emptied;
        }
        return true;
    }

    FastSearch& decoder_;
    const searchfC16& search_;
    const std::span<Token> tokens_;
    // What every state reads, held here: the compiler cannot know that the sweep's stores leave the decoder's copies.
    const amodel2* const records_;  // one for each state
    const uint8_t* const chainLinks_;
    const int16_t* const scores_;
    const DurationPenalties penalties_;
    const uint16_t now_;
    const uint16_t next_;  // the frame from which a token that enters now counts
    const bool recordsStates_;
    const uint8_t bareArrivals_;  // the chain links' flags of a way in that records no more than the state left
    const int32_t garbage_;       // a spotter scores against it

    int32_t threshold_ = 0;
    uint32_t current_ = kNowhere;
    BackLink root_ = kNoLink;  // shared by the paths that start in this frame
    int16_t best_ = kNoPathScore;
};

// What the builders make of a list of phrases.
bool FastSearch::isPlainSpotter() const {
    return isSpotting() && (search_.flags & kSearchHasSpotParams) && !(search_.flags & kSearchJoinedGraph) &&
           !search_.stateValues && search_.numLoopStates == 0 && !perPhrase_ && !alternatesFrames() && !hasFixedStore();
}

void FastSearch::searchFrame() {
    if (frame_ == kRebaseFrame) rebaseFrames();

    bestScore_ = isPlainSpotter() ? FrameStep<true>::run(*this) : FrameStep<false>::run(*this);
    commitLoopStates();
    if (!isSpotting()) normaliseScores();  // a spotter's must stay comparable with 0
    collectHistory();
    beam_ = adaptBeam(beam_, tuning_, noteNeededSlots(), search_.numStates);
    ++frame_;
}

void FastSearch::noteChainLinks() {
    const auto endsOnly = [&](uint32_t state, auto isAllowed) {
        const StateArcs arcs = successorsOf(search_, state);
        return std::all_of(arcs.begin(), arcs.end(), isAllowed);
    };
    const auto isState = [&](uint32_t arc) { return isStateArc(search_, arc); };
    const auto isNoWord = [&](uint32_t arc) { return !isWordArc(search_, arc); };
    const auto leadsOnlyBack = [&](uint32_t state) {
        const StateArcs arcs = successorsOf(search_, state);
        return state > 0 && std::count_if(arcs.begin(), arcs.end(), isState) == 1 &&
               *std::find_if(arcs.begin(), arcs.end(), isState) == state - 1;
    };
    chainLinks_.assign(search_.numStates, 0);
    for (uint32_t state = search_.numLoopStates; state < search_.numStates; ++state) {
        if (search_.predCount[state] != kChainArc || entryIndex_[state] != kNoEntry) continue;
        chainLinks_[state] = kChainLink;
        if (winsTie(recordOfState_[state + 1], recordOfState_[state])) chainLinks_[state] |= kArrivalWinsTie;
        if (!leadsOnlyBack(state)) continue;
        if (endsOnly(state + 1, isState)) chainLinks_[state] |= kBareArrival;
        if (endsOnly(state + 1, isNoWord)) chainLinks_[state] |= kBareUnlessPhones;
    }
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

// Makes the scores relative to the best one, and books what that takes off.
void FastSearch::normaliseScores() {
    for (Token& token : tokens_) {
        if (token.isActive()) token.score = saturateScore(token.score - bestScore_);
    }
    totals_.append(static_cast<int16_t>(garbageScore()), bestScore_);
}

// Notes the slots that the next frame will read. Returns the number of active states.
uint32_t FastSearch::noteNeededSlots() {
    // Local views, since a store to a byte could change any member for all that the compiler knows.
    const std::span<uint8_t> needed = modelNeeded_;
    const std::span<const Token> tokens = tokens_;
    const amodel2* const records = recordOfState_.data();

    std::fill(needed.begin(), needed.end(), 0);
    uint32_t activeStates = 0;
    for (size_t state = 0; state < tokens.size(); ++state) {
        if (!tokens[state].isActive()) continue;
        ++activeStates;
        needed[records[state].model] = 1;
    }
    if (search_.flags & kSearchDecoderFlag) {
        // Downwards, because the second block of slots begins on the fillers of the first.
        const size_t twinDistance = search_.numOutputs - kFillerSlots;
        for (size_t slot = search_.numOutputs; slot-- > 0;) needed[slot + twinDistance] |= needed[slot];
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
