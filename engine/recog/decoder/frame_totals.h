// What a decoder remembers of each frame of an utterance in order to give its results absolute scores.
//
// To stay within 16 bits, path scores are made relative to the best one after every frame. What was taken off is summed
// up here, next to the garbage model's score against which results are rated.
#pragma once

#include "runtime/base/heap.h"

namespace zyn {

class FrameTotals {
public:
    bool empty() const { return frames_.empty(); }
    void clear();
    void append(int16_t garbageScore, int16_t removedScore);

    // Forgets the first frames, so that frame `count` becomes frame 0.
    void dropFirst(uint16_t count);

    // What to add to a score as it stood when this frame began. 0 for a decoder that keeps no totals.
    int32_t offsetAt(uint16_t frame) const;

    // The garbage score of the frames from `begin` up to, but without, `end`.
    int32_t sumFrameScores(uint16_t begin, uint16_t end) const;

    // The number of frames before the first that left an offset.
    uint16_t leadingZeroOffsets() const;

private:
    struct Frame {
        int32_t offset;  // removed up to and including this frame
        int16_t garbageScore;
    };

    int32_t droppedOffset_ = 0;
    HeapVector<Frame> frames_;
};

}  // namespace zyn
