/*
 * Copies a word graph's times, scores and labels, replaces the labels by the parser's ids and
 * texts, and lets the copy take over those texts.
 */
#include "tools/derive/label_mapping.h"

namespace zyn {
namespace {

// A label leads through widIndex to an id, and the id through widOffsets to its text; each index
// is checked before it is used. On failure the earlier segments are already changed, so the list
// must be discarded.
bool mapLabelIndexes(const WordIdMap& parser, std::span<Segment> segments) {
    for (Segment& segment : segments) {
        if (segment.labelId >= parser.widIndexSpan().size()) return false;
        segment.labelId = parser.widIndex[segment.labelId];
        if (segment.labelId >= parser.widOffsetSpan().size()) return false;
        const size_t offset = parser.widOffsets[segment.labelId];
        if (offset >= parser.widIdSpan().size()) return false;
        segment.name = textOf(parser.widIdSpan().subspan(offset));
    }
    return true;
}

}  // namespace

std::optional<wordGraph> wordGraphMapLabels(const WordIdMap& parser, const wordGraph& graph) {
    wordGraph mapped;
    mapped.totalScore = graph.totalScore;
    for (const Segment& segment : graph.segments) {
        mapped.segments.push_back({segment.begin, segment.end, segment.score, segment.labelId});
    }
    if (!mapLabelIndexes(parser, mapped.segments)) return std::nullopt;
    // Must follow the mapping, which sets the names that are to be owned.
    mapped.ownNames();
    return mapped;
}

}  // namespace zyn
