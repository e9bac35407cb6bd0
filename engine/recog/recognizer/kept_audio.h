// The samples that a recogniser keeps to hand out with a result.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/base/heap.h"

namespace zyn {

class KeptAudio {
public:
    std::span<const int16_t> samples() const { return std::span(store_).subspan(dropped_); }

    // The most samples that appendWithinCap keeps.
    uint32_t cap() const { return cap_; }
    void setCap(uint32_t sampleCount) { cap_ = sampleCount; }

    void append(std::span<const int16_t> samples);

    // Drops the oldest samples beyond the cap, but none of the new ones. With a cap of 0 it keeps nothing.
    void appendWithinCap(std::span<const int16_t> samples);

    void clear();

private:
    HeapVector<int16_t> store_;
    size_t dropped_ = 0;  // samples at the front of the store that no longer count
    uint32_t cap_ = 0;
};

}  // namespace zyn
