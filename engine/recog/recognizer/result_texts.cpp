/*
 * Builds the texts of results from the segments of a word graph and keeps those of an utterance.
 * Both alignment functions share one line format: a spot's frames are shifted by a base and score
 * 0, while a hypothesis counts from 0 and shows its segment scores scaled down.
 */
#include "recog/recognizer/result_texts.h"

#include <cmath>

#include "recog/decoder/decoder.h"
#include "runtime/base/fixed_point.h"
#include "runtime/base/formatted.h"

namespace zyn {
namespace {

// Taken off every segment score, so that one of 0 prints as "-0.00". Parsers of alignments may expect that.
constexpr double kScoreBias = 0.00001;

bool isMarker(std::string_view name) { return name == "<s>" || name == "<wp>" || name == "</s>"; }

HeapString alignmentLine(const Segment& segment, int64_t frameBase, double framePeriodMs, double score) {
    const auto timeMs = [&](uint16_t frame) {
        // The 16-bit frame is added to the 64-bit base before scaling, so long streams do not
        // wrap. Base 100 and frame 20 at 15 ms give 1800.
        return static_cast<long long>(roundHalfUp(static_cast<double>(frameBase + frame) * framePeriodMs));
    };
    const HeapString name(segment.name);
    return formatted("%lli %lli %s %.2f\n", timeMs(segment.begin), timeMs(segment.end), name.c_str(), score);
}

}  // namespace

HeapString phraseText(const wordGraph& words, Markers markers) {
    HeapString text;
    for (const Segment& word : words.segments) {
        // Skipped names are passed over before the blank is added, so no double or leading blanks
        // arise.
        if (word.name.empty() || (markers == Markers::kSkipped && isMarker(word.name))) continue;
        if (!text.empty()) text += ' ';
        text += word.name;
    }
    return text;
}

HeapString spotAlignmentText(const wordGraph& graph, int64_t frameBase, float framePeriodMs) {
    HeapString text;
    for (const Segment& segment : graph.segments) {
        if (!segment.name.empty()) text += alignmentLine(segment, frameBase, framePeriodMs, 0);
    }
    return text;
}

HeapString hypothesisAlignmentText(const wordGraph& graph, float framePeriodMs) {
    HeapString text;
    for (const Segment& segment : graph.segments) {
        text += alignmentLine(segment, 0, framePeriodMs, static_cast<double>(segment.score) / kRatioScale - kScoreBias);
    }
    return text;
}

bool ResultTexts::contains(std::string_view text) const {
    return std::any_of(texts_.begin(), texts_.end(), [&](const HeapPtr<char>& known) { return known.get() == text; });
}

// Adds without looking for duplicates; contains() answers that.
void ResultTexts::add(std::string_view text) { texts_.emplace_back(newText(text)); }

}  // namespace zyn
