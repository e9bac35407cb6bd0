// Cuts a stream of samples, which arrive in pieces of any length, into overlapping frames.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "runtime/base/heap.h"

namespace zyn {

class FrameCutter {
public:
    FrameCutter(size_t windowLength, size_t frameShift) : buffer_(1 + windowLength), frameShift_(frameShift) {}

    void reset() {
        buffer_.front() = 0;
        bufferedSamples_ = 0;
    }

    // The number of frames that so many more samples complete.
    uint32_t framesFrom(size_t sampleCount) const {
        const uint64_t samples = uint64_t{sampleCount} + bufferedSamples_;
        return samples < windowLength() ? 0 : static_cast<uint32_t>((samples - windowLength()) / frameShift_ + 1);
    }

    // Calls `onFrame` for each frame that the samples complete. It is given the sample before the frame, which
    // pre-emphasis needs, followed by the frame.
    template <class OnFrame>
    void cut(std::span<const int16_t> samples, OnFrame onFrame) {
        while (!samples.empty()) {
            const size_t taken = std::min(samples.size(), windowLength() - bufferedSamples_);
            std::copy_n(samples.data(), taken, buffer_.data() + 1 + bufferedSamples_);
            samples = samples.subspan(taken);
            bufferedSamples_ += taken;
            if (bufferedSamples_ < windowLength()) return;

            onFrame(std::span<const int16_t>(buffer_));
            std::copy(buffer_.begin() + frameShift_, buffer_.end(), buffer_.begin());
            bufferedSamples_ -= frameShift_;
        }
    }

private:
    size_t windowLength() const { return buffer_.size() - 1; }

    HeapVector<int16_t> buffer_;  // the last sample before the window, then the window
    size_t frameShift_;
    size_t bufferedSamples_ = 0;
};

}  // namespace zyn
