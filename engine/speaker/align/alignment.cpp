#include "speaker/align/alignment.h"

#include "speaker/subjects/refusal.h"
#include "zyn/speaker.h"

namespace zyn {
namespace {

// With more, the decoder would move its clock back.
constexpr uint32_t kMaxFrames = 0xFFFD;
constexpr uint32_t kMaxShift = 0xFFFE;

// Fills the decoder's score vector with the outputs that it needs. Either may have more slots than the other.
class FrameScorer {
public:
    FrameScorer(FastSearch& decoder, cnnEval& net) : decoder_(decoder), net_(net), needed_(net.scores().size()) {
        std::ranges::fill(decoder.scoreVector(), kNoPathScore);
    }

    void score(std::span<const int16_t> frame) {
        const std::span<int16_t> slots = decoder_.scoreVector();
        const size_t shared = std::min(slots.size(), needed_.size());
        std::copy_n(decoder_.modelNeeded().begin(), shared, needed_.begin());
        const std::span<const int16_t> outputs = cnnForward(net_, frame.data(), needed_);
        for (size_t slot = 0; slot < shared; ++slot) slots[slot] = needed_[slot] ? outputs[slot] : kNoPathScore;
    }

private:
    FastSearch& decoder_;
    cnnEval& net_;
    HeapVector<uint8_t> needed_;
};

}  // namespace

std::optional<Alignment> alignFrames(FastSearch& decoder, cnnEval& net, FeatureRows frames,
                                     const AlignOptions& options) {
    decoder.resetSearchState();
    if (frames.empty()) return std::nullopt;
    if (frames.count > kMaxFrames) return refuseValue("Error: %u frames are too many to align\n", frames.count);
    if (const size_t inputs = viewOf(*net.net).featureCount(); inputs > frames.width) {
        return refuseValue("Error: the network needs %zu features, but frames have %u\n", inputs, frames.width);
    }

    FrameScorer scorer(decoder, net);
    std::optional<Alignment> best;
    for (uint32_t frame = 0; frame < frames.count; ++frame) {
        scorer.score(frames[frame]);
        decoder.setFillerScores(options.garbage, options.any, options.nota);
        decoder.searchFrame();
        const Alignment* spot = decoder.checkSpotResult(
            {.isFinal = frame + 1 == frames.count, .anyScore = true, .ignoreDurations = options.ignoreDurations});
        if (spot && (!best || spot->words.*options.rankBy > best->words.*options.rankBy)) best = *spot;
    }
    decoder.resetSearchState();
    return best;
}

void disablePruning(FastSearch& decoder) {
    decoder.tuning().maxBeam = kMaxScore;
    decoder.tuning().absoluteFloor = -kMaxScore;
}

void shiftFrames(wordGraph& graph, uint16_t frames) {
    for (Segment& segment : graph.segments) {
        segment.begin += frames;
        segment.end += frames;
    }
}

}  // namespace zyn

using namespace zyn;

wordGraph* copyWordgraphShifted(const wordGraph* graph, uint32_t shift) {
    if (!graph || shift > kMaxShift) return nullptr;
    HeapPtr<wordGraph> copy = makeHeap<wordGraph>(*graph);
    copy->svScore = 0;
    shiftFrames(*copy, static_cast<uint16_t>(shift));
    return copy.release();
}

int speakerWordgraphSegment(const wordGraph* graph, uint32_t index, uint16_t* begin, uint16_t* end, uint16_t* labelId,
                            const char** name) {
    if (!graph || index >= graph->segments.size()) return 0;
    const Segment& segment = graph->segments[index];
    if (begin) *begin = segment.begin;
    if (end) *end = segment.end;
    if (labelId) *labelId = segment.labelId;
    if (name) *name = segment.name.data();  // graphs that are handed out own their names, which end in a NUL
    return 1;
}

void speakerFreeWordgraph(wordGraph* graph) { heapDelete(graph); }
