// Measures what the engine's heap asks of the C library from the meter's construction on. One meter at a time.
#pragma once

#include <cstdint>

namespace zyn::test {

class AllocationMeter {
public:
    AllocationMeter();

    int64_t allocations() const;  // reallocations included
    int64_t liveBytes() const;    // allocated less freed
    int64_t peakBytes() const;

private:
    int64_t allocationsBefore_;
    int64_t bytesBefore_;
};

}  // namespace zyn::test
