// A stretch of a recording.
#pragma once

#include <cstdint>

namespace zyn {

// Both are indexes of samples. A range that holds nothing may end at -1.
struct SampleRange {
    int32_t start = 0;
    int32_t end = 0;

    bool operator==(const SampleRange&) const = default;
};

}  // namespace zyn
