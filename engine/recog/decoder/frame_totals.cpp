#include "recog/decoder/frame_totals.h"

#include "runtime/base/fixed_point.h"

namespace zyn {

void FrameTotals::clear() {
    frames_.clear();
    droppedOffset_ = 0;
}

void FrameTotals::append(int16_t garbageScore, int16_t removedScore) {
    const int32_t before = frames_.empty() ? droppedOffset_ : frames_.back().offset;
    frames_.push_back({wrapAdd(before, removedScore), garbageScore});
}

void FrameTotals::dropFirst(uint16_t count) {
    droppedOffset_ = offsetAt(count);
    frames_.erase(frames_.begin(), frames_.begin() + std::min<size_t>(count, frames_.size()));
}

int32_t FrameTotals::offsetAt(uint16_t frame) const {
    const size_t known = std::min<size_t>(frame, frames_.size());
    return known > 0 ? frames_[known - 1].offset : droppedOffset_;
}

int32_t FrameTotals::sumFrameScores(uint16_t begin, uint16_t end) const {
    int32_t sum = 0;
    for (size_t frame = begin; frame < std::min<size_t>(end, frames_.size()); ++frame)
        sum += frames_[frame].garbageScore;
    return sum;
}

uint16_t FrameTotals::leadingZeroOffsets() const {
    const auto first =
        std::find_if(frames_.begin(), frames_.end(), [](const Frame& frame) { return frame.offset != 0; });
    return static_cast<uint16_t>(first - frames_.begin());
}

}  // namespace zyn
