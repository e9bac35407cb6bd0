// Feature rows: what the front ends write, the speech detector hands on and the nets read.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/base/heap.h"

namespace zyn {

// A view of equally spaced rows. They overlap when a row stacks several frames: it is then wider than the stride.
struct FeatureRows {
    int16_t* values = nullptr;
    uint32_t count = 0;
    uint32_t width = 0;
    uint32_t stride = 0;

    bool empty() const { return count == 0; }
    std::span<int16_t> operator[](uint32_t row) const { return {values + size_t{row} * stride, width}; }

    FeatureRows slice(uint32_t start, uint32_t length) const {
        return {values + size_t{start} * stride, length, width, stride};
    }
    FeatureRows first(uint32_t length) const { return slice(0, length); }
    FeatureRows from(uint32_t start) const { return slice(start, count - start); }
};

// Owns zero-filled rows.
class FrameBlock {
public:
    FrameBlock() = default;
    FrameBlock(uint32_t count, uint32_t width) : FrameBlock(count, width, width) {}
    FrameBlock(uint32_t count, uint32_t width, uint32_t stride)
        : values_(valueCount(count, width, stride)), count_(count), width_(width), stride_(stride) {}

    uint32_t count() const { return count_; }
    uint32_t width() const { return width_; }
    FeatureRows rows() { return {values_.data(), count_, width_, stride_}; }
    std::span<const int16_t> operator[](uint32_t row) const { return {values_.data() + size_t{row} * stride_, width_}; }

    // All of the block: the frames, one after the other.
    std::span<int16_t> values() { return values_; }
    std::span<const int16_t> values() const { return values_; }

private:
    // An absurd size stays absurd, for the heap to refuse, and does not wrap into a small one.
    static size_t valueCount(uint32_t count, uint32_t width, uint32_t stride) {
        if (count == 0) return 0;
        return static_cast<size_t>(std::min<uint64_t>(uint64_t{count - 1} * stride + width, INT32_MAX / 2));
    }

    HeapVector<int16_t> values_;
    uint32_t count_ = 0;
    uint32_t width_ = 0;
    uint32_t stride_ = 0;
};

}  // namespace zyn
