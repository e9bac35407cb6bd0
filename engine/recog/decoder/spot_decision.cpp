#include "recog/decoder/spot_decision.h"

#include "recog/decoder/confidence.h"
#include "recog/decoder/duration_score.h"
#include "recog/decoder/fast_search.h"
#include "recog/decoder/path_lengths.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr uint16_t kDue = 0xFFFF;  // as a countdown in per-phrase mode
constexpr int32_t kUnverified = -kSvScoreOne - 1;
constexpr float kHoldOffMs = 300;
constexpr int kExitValueShift = 11;

int32_t minScoreFor(SpotCall call) { return call.anyScore ? -kMaxScore : 0; }

int32_t meanSpeakerScore(const FastSearch::Token& token) {
    constexpr int32_t kSumScale = FastSearch::Token::kSvOfCertainFrame;
    return token.svCount == 0 ? kUnverified : token.svSum * (kSvScoreOne / kSumScale) / token.svCount;
}

// Words like "user/open" and "user/close" are phrases of one speaker.
bool haveSameSpeaker(const wordGraph& first, const wordGraph& second) {
    const std::string_view name = first.segments.front().name;
    const size_t slash = name.find('/');
    return slash != std::string_view::npos && second.segments.front().name.starts_with(name.substr(0, slash + 1));
}

bool beats(const wordGraph& first, const wordGraph& second) {
    const bool bySpeaker = !haveSameSpeaker(first, second) && first.svScore >= 0 && second.svScore >= 0;
    return bySpeaker ? first.svScore > second.svScore : first.spotScore > second.spotScore;
}

bool isSpeech(const Segment& phone) { return !phone.name.empty() && phone.name.front() != '.'; }

// Several labels may have one text. The first stands for them all.
uint16_t wordNamed(const searchfC16& search, std::string_view name) {
    for (uint16_t word = 0; word < search.numWords; ++word) {
        if (name == labelText(search, word)) return word;
    }
    return 0;
}

}  // namespace

void SpotDecision::allocateSlots(bool perPhrase) {
    if (!decoder_.isSpotting()) return;
    const searchfC16& search = decoder_.search();
    slots_ = HeapVector<Slot>(perPhrase ? search.numExits : 1);
    holdOff_.resize(search.numWords);

    for (const Level level : {Level::kWord, Level::kPhone, Level::kState}) {
        const uint32_t longest = maxPathWords(search, level);
        graphOf(traced_, level).segments.reserve(longest);
        for (Slot& slot : slots_) graphOf(slot.spot, level).segments.reserve(longest);
    }
}

void SpotDecision::reset() {
    for (Slot& slot : slots_) slot.countdown = 0;
    std::fill(holdOff_.begin(), holdOff_.end(), 0);
    lastEnd_ = kNoFrame;
    candidateScore_ = -INT32_MAX;
    candidateSv_ = 0;
}

uint16_t SpotDecision::earliestPendingFrame() const {
    uint16_t earliest = UINT16_MAX;
    for (const Slot& slot : slots_) {
        if (slot.isPending()) earliest = std::min(earliest, slot.spot.words.segments.front().begin);
    }
    return earliest;
}

void SpotDecision::rebaseFrameTimes(uint16_t frames) {
    for (Slot& slot : slots_) {
        for (wordGraph* level : {&slot.spot.words, &slot.spot.phones, &slot.spot.states})
            level->rebaseFrameTimes(frames);
    }
}

// Traces the candidate aside, so that a pending spot stays whole if it is turned down. Gives the frames of its speech.
auto SpotDecision::trace(const Candidate& candidate, int32_t svScore) -> std::optional<FrameSpan> {
    if (!decoder_.traceSpotResult(candidate.exit, candidate.score, traced_)) return std::nullopt;
    traced_.words.svScore = svScore;

    // Words without a text, like phones of silence, are no speech.
    const HeapVector<Segment>& phones = traced_.phones.segments;
    const HeapVector<Segment>& segments = phones.empty() ? traced_.words.segments : phones;
    const auto isSpoken = [&](const Segment& segment) {
        return phones.empty() ? !segment.name.empty() : isSpeech(segment);
    };

    const auto first = std::find_if(segments.begin(), segments.end(), isSpoken);
    if (first == segments.end()) return FrameSpan{kNoFrame, kNoFrame};
    const int64_t base = decoder_.frameBase();
    return FrameSpan{base + first->begin, base + std::find_if(segments.rbegin(), segments.rend(), isSpoken)->end};
}

bool SpotDecision::overlapsLastSpot(const FrameSpan& span, uint16_t delay) const {
    return delay != 0 && lastEnd_ != kNoFrame && span.start <= lastEnd_;
}

// Puts the candidate that was traced last into the slot.
void SpotDecision::hold(Slot& slot, const Candidate& candidate, const FrameSpan& span) {
    std::swap(slot.spot, traced_);
    slot.exit = candidate.exit;
    candidateEnd_ = span.end;
}

// Sets the spot score, weighing in the phones' durations where the search asks for it. False when they sink the spot.
bool SpotDecision::rescore(Slot& slot, SpotCall call) const {
    const searchfC16& search = decoder_.search();
    wordGraph& words = slot.spot.words;
    words.spotScore = words.totalScore;
    if (call.ignoreDurations || search.exitValueSpan().empty() || slot.spot.phones.empty()) return true;

    const int32_t misfit = -durationScore(slot.spot.phones, decoder_.firstNames(), truncateToInt(search.frameMs));
    words.spotScore -= misfit * static_cast<uint16_t>(search.exitValues[slot.exit]) >> kExitValueShift;
    return words.spotScore >= 0;
}

// One pending candidate.

const Alignment* SpotDecision::checkBest(SpotCall call, int32_t& threshold) {
    const uint16_t endDelay = decoder_.endDelay();
    const uint16_t delay = endDelay == kDelayNone ? 0 : endDelay == kDelayAsap ? 1 : endDelay;
    const std::optional<Candidate> candidate = bestCandidate(minScoreFor(call), threshold);
    threshold = candidate ? candidate->score : minScoreFor(call);

    Slot& slot = slots_.front();
    if (candidate && takeAsBest(*candidate, call, delay)) {
        slot.countdown = delay;
    } else if (slot.isPending()) {
        --slot.countdown;
    } else {
        return nullptr;
    }

    if (!call.isFinal) {
        if (!slot.isPending() && decoder_.hasRival(slot.spot.states)) slot.countdown = 1;
        if (slot.isPending()) return nullptr;
    }
    slot.countdown = 0;
    return reportBest(call);
}

auto SpotDecision::bestCandidate(int32_t above, int32_t below) const -> std::optional<Candidate> {
    std::optional<Candidate> best;
    for (size_t exit = 0; exit < decoder_.search().numExits; ++exit) {
        const std::optional<int32_t> score = decoder_.exitScore(exit);
        if (score && *score > (best ? best->score : above) && *score < below) best = {exit, *score};
    }
    return best;
}

bool SpotDecision::takeAsBest(const Candidate& candidate, SpotCall call, uint16_t delay) {
    Slot& slot = slots_.front();
    if (slot.isPending() && candidate.score <= slot.spot.words.totalScore) return false;
    if (call.anyScore && candidate.score <= candidateScore_) return false;
    const std::optional<FrameSpan> span = trace(candidate, kSvScoreOne);
    if (!span || (!call.anyScore && overlapsLastSpot(*span, delay))) return false;

    candidateScore_ = candidate.score;
    hold(slot, candidate, *span);
    return true;
}

const Alignment* SpotDecision::reportBest(SpotCall call) {
    Slot& slot = slots_.front();
    wordGraph& words = slot.spot.words;
    if (!rescore(slot, call) && !call.anyScore) return nullptr;
    if (decoder_.endDelay() == kDelayNone && !passesHoldOff(words)) return nullptr;

    lastEnd_ = candidateEnd_;
    if (hasConfidenceStatistics(decoder_.search())) {
        words.spotScore = confScore(&decoder_.search(), saturate16(words.spotScore));
    }
    return &slot.spot;
}

// Without a delay a phrase is a candidate in many frames running, so each candidate silences its word for a while. A
// nota word is never reported; it is there to silence the word that it resembles.
bool SpotDecision::passesHoldOff(const wordGraph& words) {
    const searchfC16& search = decoder_.search();
    const uint16_t word = wordNamed(search, words.segments.back().name);
    const uint16_t target = notaTargetOf(search, word);
    const int64_t now = decoder_.absoluteFrame();
    const int64_t silentUntil = std::exchange(holdOff_[target], now + truncateToInt(kHoldOffMs / search.frameMs));
    return target == word && silentUntil < now;
}

// One pending candidate per exit.

const Alignment* SpotDecision::checkPerPhrase(SpotCall call) {
    for (size_t exit = 0; exit < slots_.size(); ++exit) {
        const std::optional<int32_t> score = decoder_.exitScore(exit);
        if (score && *score >= minScoreFor(call)) considerPhrase({exit, *score}, call);
    }

    bool allDue = true;
    for (Slot& slot : slots_) {
        if (!slot.isPending() || slot.countdown == kDue) continue;
        if (call.isFinal || --slot.countdown == 0) slot.countdown = kDue;
        allDue &= slot.countdown == kDue;
    }
    Slot* winner = allDue ? winningPhrase() : nullptr;
    if (!winner) return nullptr;

    winner->countdown = 0;
    if (winner->spot.words.svScore == kUnverified) winner->spot.words.svScore = kSvScoreOne;
    lastEnd_ = candidateEnd_;
    return &winner->spot;
}

void SpotDecision::considerPhrase(const Candidate& candidate, SpotCall call) {
    Slot& slot = slots_[candidate.exit];
    if (slot.isPending() && candidate.score <= slot.spot.words.totalScore) return;
    const int32_t svScore = meanSpeakerScore(decoder_.token(decoder_.search().exitStates[candidate.exit]));
    if (call.anyScore && svScore <= candidateSv_) return;
    const std::optional<FrameSpan> span = trace(candidate, svScore);
    if (!span || (!call.anyScore && overlapsLastSpot(*span, decoder_.endDelay()))) return;

    if (call.anyScore) candidateSv_ = svScore;
    hold(slot, candidate, *span);
    // This frame counts too. The sum wraps: kDelayAsap is due at once, and with kDelayNone nothing is ever pending.
    slot.countdown = rescore(slot, call) ? static_cast<uint16_t>(decoder_.endDelay() + 1) : 0;
}

// The due phrases meet in the order of their exits, and each loser is dropped. A tie goes to the later one.
auto SpotDecision::winningPhrase() -> Slot* {
    Slot* leader = nullptr;
    for (Slot& slot : slots_) {
        if (!slot.isPending()) continue;
        if (leader && beats(leader->spot.words, slot.spot.words)) {
            slot.countdown = 0;
            continue;
        }
        if (leader) leader->countdown = 0;
        leader = &slot;
    }
    return leader;
}

}  // namespace zyn
