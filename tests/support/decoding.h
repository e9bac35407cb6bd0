// Driving a decoder with made-up scores, and reading its results.
#pragma once

#include <string>
#include <vector>

#include "recog/decoder/decoder.h"

namespace zyn::test {

inline constexpr int16_t kMissScore = -11789;  // the lowest that a net gives
inline constexpr uint16_t kNoSlot = 0xFFFF;

// One frame in which this slot, if any, is certain and all other acoustic slots are ruled out.
inline void advanceOn(Decoder& decoder, uint16_t slot) {
    std::fill_n(decoder.scoreVector().begin(), decoder.search().numOutputs, kMissScore);
    if (slot != kNoSlot) decoder.scoreVector()[slot] = 0;
    decoder.advance();
}

// "name begin-end", with blanks between the segments.
inline std::string describe(const wordGraph& graph, int64_t frameBase = 0) {
    std::string text;
    for (const Segment& segment : graph.segments) {
        text += (text.empty() ? "" : " ") + std::string(segment.name) + " " +
                std::to_string(frameBase + segment.begin) + "-" + std::to_string(frameBase + segment.end);
    }
    return text;
}

inline std::vector<int32_t> segmentScores(const wordGraph& graph) {
    std::vector<int32_t> scores;
    for (const Segment& segment : graph.segments) scores.push_back(segment.score);
    return scores;
}

}  // namespace zyn::test
