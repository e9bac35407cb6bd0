#include "recog/decoder/nbest_search.h"

#include "recog/decoder/search_check.h"
#include "recog/decoder/token_list.h"

namespace zyn {
namespace {

constexpr uint16_t kLastFrame = 0xFFFF;

Tuning tuningOf(const NbestSettings& settings) {
    return {.pruningTarget = pruningTargetOf(settings.pruningTarget),
            .maxBeam = beamOf(settings.beam),
            .absoluteFloor = 0,
            .shortPenalty = penaltyOf(settings.shortPenalty, 0),
            .longPenalty = penaltyOf(settings.longPenalty, 0)};
}

}  // namespace

HeapPtr<NbestSearch> createNbestState(const searchfC16& search, NamesList names, const NbestSettings& settings) {
    if (!isSoundSearch(search) || !matchesNames(search, names)) return nullptr;
    return makeHeap<NbestSearch>(search, names, settings);
}

NbestSearch::NbestSearch(const searchfC16& search, NamesList names, const NbestSettings& settings)
    : Decoder(search, names, tuningOf(settings), search.numOutputs,
              BackTable(BackTable::kGrowth, settings.levelFlags ? LinkForm::kLong : LinkForm::kShort, Histories::kKept),
              settings.skipOddFrames),
      nbest_(std::clamp<uint16_t>(settings.nbest, 1, MAXBEST)),
      places_(search.numStates + search.numLoopStates),
      tokens_(places_.size() * nbest_) {
    setLevelFlags(settings.levelFlags);
    resetNbestState();
}

void NbestSearch::setLevelFlags(uint16_t flags) {
    levelFlags_ = flags & kLevelStates ? flags | kLevelStateEntries : flags;
}

void NbestSearch::resetNbestState(bool release) {
    if (release) {
        store_.recreate(BackTable::kGrowth, store_.linkForm());
        totals_ = FrameTotals();
    }
    store_.reset();
    totals_.clear();
    frame_ = 0;
    openBeam();

    std::fill(places_.begin(), places_.end(), Place{});
    for (const uint32_t state : search_.entryStateSpan()) {
        places_[state].tokenCount = 1;
        tokensAt(state).front() = {0, 0, kNoLink};
        nbestActivateSuccessors(state);
    }
    settleStates(0);
}

// The states are swept in rising order, so a predecessor still holds the last frame's tokens when it is read.
void NbestSearch::nbestSearchFrame() {
    if (frame_ == kLastFrame) return;

    int16_t bestScore = 0;
    if (alternatesFrames() && frame_ % 2 == 1) {
        scoreInPlace();
    } else {
        bestScore = propagateTokens();
        commitLoopStates();
        beam_ = adaptBeam(beam_, tuning_, settleStates(bestScore), search_.numStates);
        collectHistory();
    }
    totals_.append(static_cast<int16_t>(garbageScore()), bestScore);
    ++frame_;
}

void NbestSearch::scoreInPlace() {
    for (uint32_t state = 0; state < search_.numStates; ++state) {
        const amodel2& record = stateRecordOf(search_, state);
        for (Token& token : tokensAt(state)) {
            token.score =
                saturateScore(token.score + acousticScore(record.model) + overstayPenalty(record, durationOf(token)));
        }
    }
}

// Returns the best score.
int16_t NbestSearch::propagateTokens() {
    int16_t bestScore = kNoPathScore;
    for (uint32_t state = 0; state < search_.numStates; ++state) {
        if (!places_[state].awake) continue;
        TokenList list(nbest_);
        gatherStaying(state, list);
        if (gatherEntering(state, list)) places_[state].pending = true;
        list.dropBelow(-beam_);
        bestScore = std::max(bestScore, writeSurvivors(state, list));
    }
    return bestScore;
}

void NbestSearch::gatherStaying(uint32_t state, TokenList& list) const {
    const amodel2& record = stateRecordOf(search_, state);
    for (const Token& token : tokensAt(state)) {
        const int32_t score = token.score + overstayPenalty(record, durationOf(token));
        list.insertToken({score, store_.historyAt(token.link), false, state, token});
    }
}

// Returns whether any predecessor holds a token.
bool NbestSearch::gatherEntering(uint32_t state, TokenList& list) const {
    bool offered = false;
    for (const uint32_t predecessor : predecessorsOf(search_, state)) {
        const amodel2& left = stateRecordOf(search_, predecessor);
        for (const Token& token : tokensAt(predecessor)) {
            const int32_t score = token.score + shortfallPenalty(left, durationOf(token)) + left.penalty;
            list.insertToken({score, historyHash(predecessor, token.link), true, predecessor, token});
            offered = true;
        }
    }
    return offered;
}

// The history of a path once it has left the state.
uint16_t NbestSearch::historyHash(uint32_t state, BackLink link) const {
    const uint16_t history = store_.historyAt(link);
    const auto arcs = storedSuccessors(search_, state);
    if (arcs.empty() || !isWordArc(search_, arcs.front())) return history;
    const auto word = static_cast<uint16_t>(labelOfArc(search_, arcs.front()));
    return *labelText(search_, word) == '\0' ? history : extendHistory(history, word);
}

// Returns the best score that it wrote.
int16_t NbestSearch::writeSurvivors(uint32_t state, const TokenList& list) {
    const uint32_t place = nextPlaceOf(state);
    places_[place].tokenCount = static_cast<uint8_t>(list.contenders().size());
    const int32_t frameScore = acousticScore(stateRecordOf(search_, state).model);

    int16_t bestScore = kNoPathScore;
    bool entered = false;
    auto written = tokensAt(place).begin();
    for (const TokenList::Contender& survivor : list.contenders()) {
        Token token = survivor.token;
        if (survivor.enters) {
            token.entryFrame = frame_ + 1;
            token.link = recordLeaving(survivor.source, token.score, token.link,
                                       [this](const BackEntry& entry) { return store_.add(entry); });
            entered = true;
        }
        token.score = saturateScore(survivor.score + frameScore);
        bestScore = std::max(bestScore, token.score);
        *written++ = token;
    }
    if (entered) nbestActivateSuccessors(state);
    return bestScore;
}

void NbestSearch::nbestActivateSuccessors(uint32_t state) {
    for (const uint32_t arc : successorsOf(search_, state)) {
        if (isStateArc(search_, arc)) places_[arc].pending = true;
    }
}

void NbestSearch::commitLoopStates() {
    for (uint32_t state = 0; state < search_.numLoopStates; ++state) {
        const std::span<const Token> next = tokensAt(nextPlaceOf(state));
        places_[state].tokenCount = std::exchange(places_[nextPlaceOf(state)].tokenCount, 0);
        std::copy(next.begin(), next.end(), tokensAt(state).begin());
    }
}

// Makes all scores relative to the best, and notes the states and slots of the next frame. Returns how many states.
uint32_t NbestSearch::settleStates(int16_t bestScore) {
    std::fill(modelNeeded_.begin(), modelNeeded_.end(), 0);
    uint32_t activeStates = 0;
    for (uint32_t state = 0; state < search_.numStates; ++state) {
        Place& place = places_[state];
        place.awake = std::exchange(place.pending, false) || place.tokenCount > 0;
        if (!place.awake) continue;
        ++activeStates;
        modelNeeded_[stateRecordOf(search_, state).model] = 1;
        for (Token& token : tokensAt(state)) token.score = saturateScore(token.score - bestScore);
    }
    return activeStates;
}

void NbestSearch::collectHistory() {
    if (!store_.isRunningLow()) return;
    store_.markAllFree();
    for (uint32_t state = 0; state < search_.numStates; ++state) {
        for (const Token& token : tokensAt(state)) store_.markLive(token.link);
    }
    store_.makeHeadroom();
}

// A token that has only just entered its state does not count.
bool NbestSearch::nbestFinalActive() const {
    const auto exits = search_.exitStateSpan();
    return std::any_of(exits.begin(), exits.end(), [this](uint32_t state) {
        const auto tokens = tokensAt(state);
        return !tokens.empty() && tokens.front().entryFrame < frame_ && tokens.front().score == 0;
    });
}

std::optional<Hypothesis> NbestSearch::getNbestResult(int32_t previousScore, GarbageMode mode) {
    const int32_t limit = scoreLimitAfter(previousScore);
    PathEnd best{0, kNoPathScore, kNoLink};
    Token* chosen = nullptr;
    for (const uint32_t state : search_.exitStateSpan()) {
        if (!endsWord(state)) continue;
        for (Token& token : tokensAt(state)) {
            if (token.score <= best.score || token.score >= limit) continue;
            best = {state, token.score, token.link};
            chosen = &token;
        }
    }
    if (!chosen) return std::nullopt;
    if (previousScore == 0) chosen->score = kTakenScore;
    return hypothesisOf(best, totals_.leadingZeroOffsets(), mode);
}

}  // namespace zyn
