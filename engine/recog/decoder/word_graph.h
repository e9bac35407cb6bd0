// A path through an utterance, cut into labelled segments: what the decoders report and the speaker code works on.
#pragma once

#include <string_view>

#include "runtime/base/heap.h"

namespace zyn {

// The speaker-verification score that means 1.0, which is also that of a result that was not verified.
inline constexpr int32_t kSvScoreOne = 8192;

struct Segment {
    uint16_t begin = 0;    // first frame
    uint16_t end = 0;      // the frame after the last, where the next segment begins
    int32_t score = 0;     // 1/32 natural-log units; the first segment's counts from the start of the utterance
    uint16_t labelId = 0;  // a label of the search; for the phones of a spot a phone id; for states a score slot
    uint16_t stateId = 0;  // for states: the number in the search, if that has at most 65535
    std::string_view name;
};

// One level of a result, in time order.
//
// The names are borrowed, usually from a search or a names object, until ownNames() is called. A copy always owns its
// names, so it may outlive the decoder that made the original.
class wordGraph {
public:
    HeapVector<Segment> segments;
    int32_t totalScore = 0;
    int32_t spotScore = 0;  // the phrase spotter's decision score or confidence; 0 in other results
    int32_t svScore = 0;    // in units of 1 / kSvScoreOne

    wordGraph() = default;
    wordGraph(const wordGraph& other);
    wordGraph(wordGraph&&) = default;
    wordGraph& operator=(const wordGraph& other) { return *this = wordGraph(other); }
    wordGraph& operator=(wordGraph&&) = default;

    bool empty() const { return segments.empty(); }

    // Gives the graph its own NUL-terminated copies of all names.
    void ownNames();

    // Moves all segments earlier, but not below frame 0.
    void rebaseFrameTimes(uint16_t frames);

private:
    HeapVector<char> namePool_;
};

// The levels of one result. A level that the decoder did not record is empty.
struct Alignment {
    wordGraph words;
    wordGraph phones;
    wordGraph states;
};

constexpr uint16_t rebasedFrame(uint16_t frame, uint16_t by) { return frame > by ? frame - by : 0; }

}  // namespace zyn
