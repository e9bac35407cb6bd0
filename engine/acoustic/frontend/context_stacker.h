// Turns filter-bank frames into rows that stack a frame with its neighbours. The frames of a call are laid end to end
// behind those left over from the last, so the rows simply overlap and nothing is copied per row.
#pragma once

#include "acoustic/frontend/fbank_stream.h"

namespace zyn {

class ContextStacker {
public:
    ContextStacker(uint32_t bandCount, uint32_t contextLeft, uint32_t contextRight);

    // The first frame gets zero frames as its left context.
    void reset();

    // The number of rows that so many new frames complete.
    uint32_t rowsFrom(uint32_t newFrames, bool flush) const;

    bool fits(uint32_t newFrames, FeatureRows rows) const { return uint64_t{heldFrames_} + newFrames < rows.count; }

    // Returns the number of rows; each energy is that of its row's centre frame. A flush supplies zero frames as right
    // context. The new frames must fit.
    uint32_t run(fbankState& filterBank, std::span<const int16_t> samples, bool flush, FeatureRows rows,
                 std::span<int16_t> energies);

    bool hasContextOf(const ContextStacker& other) const { return left_ == other.left_ && right_ == other.right_; }

private:
    uint32_t left_;
    uint32_t right_;
    uint32_t heldFrames_ = 0;
    FrameBlock frames_;             // those that later rows still need
    HeapVector<int16_t> energies_;  // of the held frames from the left_-th on, whose rows are still to come
};

}  // namespace zyn
