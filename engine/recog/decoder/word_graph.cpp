#include "recog/decoder/word_graph.h"

namespace zyn {

wordGraph::wordGraph(const wordGraph& other)
    : segments(other.segments), totalScore(other.totalScore), spotScore(other.spotScore), svScore(other.svScore) {
    ownNames();
}

void wordGraph::ownNames() {
    size_t bytes = 0;
    for (const Segment& segment : segments) bytes += segment.name.size() + 1;

    HeapVector<char> pool(bytes);  // the names may lie in the old pool
    char* place = pool.data();
    for (Segment& segment : segments) {
        const size_t length = segment.name.copy(place, segment.name.size());
        segment.name = {place, length};
        place += length + 1;
    }
    namePool_ = std::move(pool);
}

void wordGraph::rebaseFrameTimes(uint16_t frames) {
    for (Segment& segment : segments) {
        segment.begin = rebasedFrame(segment.begin, frames);
        segment.end = rebasedFrame(segment.end, frames);
    }
}

}  // namespace zyn
