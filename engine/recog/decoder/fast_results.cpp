// Reading the fast decoder's paths: the best ones of an utterance, and those that the spot decision asks about.
#include "acoustic/names/names.h"
#include "recog/decoder/fast_search.h"

namespace zyn {
namespace {

// A path that is within this much of a finished phrase may still beat it.
constexpr int32_t kRivalMargin = 100;

bool isProperWord(std::string_view name) { return !name.empty() && name.front() != '*' && name.front() != '.'; }

// Phone records come first, then maps; an unknown name gets the id after the last.
uint16_t phoneIdOf(const Names* names, std::string_view phone) {
    if (!names) return kUnlabelled;
    // With 40 phones and 5 maps an unknown name gets 45. durationScore finds no bounds for such an
    // id and leaves the phone out of its rating.
    return static_cast<uint16_t>(findPhone(*names, phone).value_or(names->phoneCount + names->mapCount));
}

}  // namespace

// Of equal scores, the later exit wins.
auto FastSearch::bestPathEnd(int32_t limit, bool needsWord) const -> std::optional<PathEnd> {
    std::optional<PathEnd> best;
    for (const uint32_t state : search_.exitStateSpan()) {
        const Token& token = tokens_[state];
        // The limit itself is excluded, so passing an earlier score finds only paths strictly
        // below it. An exit that is turned down for not ending a word leaves the best so far as it
        // was.
        if (!token.isActive() || token.score >= limit || token.score < (best ? best->score : kNoPathScore)) continue;
        if (!needsWord || endsWord(state)) best = {state, token.score, token.link};
    }
    return best;
}

std::optional<Hypothesis> FastSearch::getSearchResult(int32_t previousScore, GarbageMode mode) {
    const std::optional<PathEnd> path = bestPathEnd(scoreLimitAfter(previousScore), true);
    if (!path) return std::nullopt;
    // The path holds its own copy of the score, so the hypothesis below still gets the real one.
    // Overwriting a 0 also changes what fastSearchFinalActive() says, so that has to be asked
    // first.
    if (previousScore == 0) tokens_[path->state].score = kTakenScore;
    return hypothesisOf(*path, 0, mode);
}

bool FastSearch::fastSearchFinalActive() const {
    const auto exits = search_.exitStateSpan();
    // The best path of a frame has score 0, so this looks for an exit that holds it.
    return std::any_of(exits.begin(), exits.end(),
                       [this](uint32_t state) { return tokens_[state].isActive() && tokens_[state].score == 0; });
}

float FastSearch::bestPathGarbageRatio() const {
    const std::optional<PathEnd> path = bestPathEnd(INT32_MAX, false);
    if (!path) return 0;
    Alignment alignment;
    traceAlignment(*path, 0, 0, alignment);

    int64_t garbageSum = 0;
    int64_t wordSum = 0;
    for (const Segment& word : alignment.words.segments) {
        if (!isProperWord(word.name)) continue;
        garbageSum += totals_.sumFrameScores(word.begin, word.end);
        wordSum += word.score;
    }
    // Without a proper word there is nothing to divide by, and the ratio is 0.
    return wordSum == 0 ? 0 : static_cast<float>(garbageSum) / static_cast<float>(wordSum);
}

const Alignment* FastSearch::checkSpotResult(SpotCall call) {
    int32_t noThreshold = INT32_MAX;
    return checkSpotResult(call, noThreshold);
}

const Alignment* FastSearch::checkSpotResult(SpotCall call, int32_t& threshold) {
    if (!isSpotting()) return nullptr;
    // Only the search for the best spot gets the threshold; per phrase, the caller's value stays
    // untouched.
    return perPhrase_ ? decision_.checkPerPhrase(call) : decision_.checkBest(call, threshold);
}

std::optional<int32_t> FastSearch::exitScore(size_t exit) const {
    const uint32_t state = search_.exitStates[exit];
    const Token& token = tokens_[state];
    // A path entered after the present frame has not spent any time in the state yet. Turning it
    // away also keeps the duration below at 1 or more.
    if (token.entryFrame > frame_ || token.score == kNoPathScore || token.link == kNoLink || !endsWord(state)) {
        return std::nullopt;
    }
    if (!(search_.flags & kSearchAllSearches)) return token.score;
    // Counts both the entry frame and the present one: entered at 10 and now at 14 makes 5 frames,
    // so a minimum of 8 costs three short penalties.
    return token.score + shortfallPenalty(stateRecordOf(search_, state), frame_ + 1 - token.entryFrame);
}

bool FastSearch::traceSpotResult(size_t exit, int32_t score, Alignment& spot) const {
    const uint32_t state = search_.exitStates[exit];
    // Spots of a search with loops have only their words.
    traceAlignment({state, score, tokens_[state].link}, 0, search_.numLoopStates > 0 ? 0 : levelFlags_, spot);

    // The root's segment covers all that went before the phrase.
    HeapVector<Segment>& words = spot.words.segments;
    if (words.empty() || words.front().labelId != kRootLabel) return false;
    words.erase(words.begin());
    for (wordGraph* level : {&spot.phones, &spot.states}) {
        // The phones and states lose no root segment, so their first one is cut to start with the
        // phrase: if the first word begins at 120, so do they.
        if (!level->empty()) level->segments.front().begin = words.front().begin;
    }
    // durationScore looks bounds up by phone id, so the labels from the trace are replaced by ids
    // found through the names.
    for (Segment& phone : spot.phones.segments) phone.labelId = phoneIdOf(firstNames(), phone.name);
    return true;
}

bool FastSearch::hasRival(const wordGraph& states) const {
    if (lengthBias_.empty() || states.empty()) return false;
    // Only the as-soon-as-possible end fills lengthBias_, which makes paths of different progress
    // comparable. A total of -200 with a bias of 50 sets the bar at -250; a path at -300 with a
    // bias of 60 reaches it.
    const int32_t toBeat = states.totalScore + lengthBias_[states.segments.back().stateId] - kRivalMargin;
    for (uint32_t state = 0; state < tokens_.size(); ++state) {
        if (!tokens_[state].isActive() || tokens_[state].score + lengthBias_[state] < toBeat) continue;
        const auto isThisState = [state](const Segment& segment) { return segment.stateId == state; };
        // States on the finished path itself do not count, however well they score.
        if (std::none_of(states.segments.begin(), states.segments.end(), isThisState)) return true;
    }
    return false;
}

}  // namespace zyn
