// From the end of a path back to its start: how either decoder turns its history into named, scored segments.
#include "acoustic/names/names.h"
#include "recog/decoder/decoder.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr std::string_view kRootName = "dummy";
constexpr std::string_view kUnknownStateName = "nope!";

// The word and the phone in which a path ends. A level without such a label is not traced.
struct HeadLabels {
    uint16_t word = kUnlabelled;
    uint16_t phone = kUnlabelled;
};

HeadLabels labelsEndedBy(const searchfC16& search, uint32_t state) {
    HeadLabels heads;
    for (const uint32_t arc : storedSuccessors(search, state)) {
        if (isWordArc(search, arc)) heads.word = static_cast<uint16_t>(labelOfArc(search, arc));
        if (isPhoneArc(search, arc)) heads.phone = static_cast<uint16_t>(labelOfArc(search, arc));
    }
    return heads;
}

void startLevel(wordGraph& graph, uint16_t head, uint16_t endFrame, int32_t totalScore) {
    graph.segments.clear();
    graph.totalScore = totalScore;
    graph.spotScore = 0;
    graph.svScore = kSvScoreOne;
    if (head != kUnlabelled) graph.segments.push_back({.end = endFrame, .score = totalScore, .labelId = head});
}

// The segments were gathered newest first, each with its end and the path's score there.
void finishLevel(wordGraph& graph, uint16_t firstBegin) {
    if (graph.empty()) return;
    std::reverse(graph.segments.begin(), graph.segments.end());
    uint16_t begin = std::min(firstBegin, graph.segments.front().end);
    int32_t scoreBefore = 0;
    for (Segment& segment : graph.segments) {
        segment.begin = std::exchange(begin, segment.end);
        segment.score = wrapSub(segment.score, std::exchange(scoreBefore, segment.score));
    }
}

void traceBack(const BackTable& store, const FrameTotals& totals, BackLink link, Alignment& alignment) {
    while (link != kNoLink) {
        const BackEntry entry = store[link];
        if (wordGraph& graph = graphOf(alignment, entry.level); !graph.empty()) {
            const int32_t score = wrapAdd(entry.score, totals.offsetAt(entry.frame));
            graph.segments.push_back({.end = entry.frame, .score = score, .labelId = entry.label});
        }
        link = entry.previous;
    }
}

void nameFromLabels(wordGraph& graph, const searchfC16& search) {
    for (Segment& segment : graph.segments) {
        segment.name = segment.labelId == kRootLabel ? kRootName : labelText(search, segment.labelId);
    }
}

int32_t garbageRatioOf(int32_t garbageScore, int32_t score) {
    return score == 0 ? 0 : saturate32(int64_t{garbageScore} * kRatioScale / score);
}

void rateAgainstGarbage(wordGraph& graph, const FrameTotals& totals, GarbageMode mode, std::string_view garbageName) {
    for (Segment& segment : graph.segments) {
        const int32_t garbage = totals.sumFrameScores(segment.begin, segment.end);
        if (mode == GarbageMode::kRatio) segment.score = garbageRatioOf(garbage, segment.score);
        if (mode == GarbageMode::kReplace && segment.score < garbage && !segment.name.empty()) {
            segment.score = garbage;
            segment.name = garbageName;
        }
    }
}

}  // namespace

bool Decoder::endsWord(uint32_t state) const { return labelsEndedBy(search_, state).word != kUnlabelled; }

int32_t Decoder::scoreLimitAfter(int32_t previousScore) const {
    return previousScore < 0 ? wrapSub(previousScore, totals_.offsetAt(frame_)) : kTakenScore - 1;
}

void Decoder::traceAlignment(const PathEnd& path, uint16_t firstBegin, uint16_t levelFlags,
                             Alignment& alignment) const {
    const HeadLabels heads = labelsEndedBy(search_, path.state);
    const int32_t total = wrapAdd(path.score, totals_.offsetAt(frame_));
    startLevel(alignment.words, heads.word, frame_, total);
    startLevel(alignment.phones, levelFlags & kLevelPhones ? heads.phone : kUnlabelled, frame_, total);
    startLevel(alignment.states, levelFlags & kLevelStates ? stateLabel(path.state) : kUnlabelled, frame_, total);

    traceBack(store_, totals_, path.link, alignment);
    for (wordGraph* graph : {&alignment.words, &alignment.phones, &alignment.states}) finishLevel(*graph, firstBegin);

    nameFromLabels(alignment.words, search_);
    nameFromLabels(alignment.phones, search_);
    for (Segment& segment : alignment.states.segments) {
        if (hasStateIds()) {
            segment.stateId = segment.labelId;
            segment.labelId = stateRecordOf(search_, segment.stateId).model;
        }
        segment.name = stateName(segment.labelId);
    }
}

std::string_view Decoder::stateName(uint16_t slot) const {
    const uint16_t model = findNamesIndex(search_.namesOffsetSpan(), slot);
    if (model >= names_.size() || !names_[model] || slot < search_.namesOffset[model]) return kUnknownStateName;
    const Names& names = *names_[model];
    const size_t state = stateOfSlot(names, size_t{slot} - search_.namesOffset[model]);
    return state < names.stateCount ? zyn::stateName(names, state) : kUnknownStateName;
}

Hypothesis Decoder::hypothesisOf(const PathEnd& path, uint16_t firstBegin, GarbageMode mode) const {
    Hypothesis hypothesis;
    traceAlignment(path, firstBegin, levelFlags_, hypothesis);
    hypothesis.score = hypothesis.words.totalScore;
    hypothesis.garbageRatio = hypothesis.score;
    if (totals_.empty()) return hypothesis;

    hypothesis.garbageRatio = garbageRatioOf(totals_.sumFrameScores(0, frame_), hypothesis.score);
    rateAgainstGarbage(hypothesis.words, totals_, mode, "*garbage");
    rateAgainstGarbage(hypothesis.phones, totals_, mode, ".garbage");
    return hypothesis;
}

}  // namespace zyn
