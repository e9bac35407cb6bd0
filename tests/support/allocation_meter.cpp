#include "support/allocation_meter.h"

#include <malloc.h>

#include <atomic>

#include "runtime/objects/registry.h"

namespace {

// Relaxed, so that counting hides no race from the thread sanitiser.
constexpr auto kRelaxed = std::memory_order_relaxed;
std::atomic<int64_t> allocationCount, bytesLive, bytesAtPeak;

void* noteAllocated(void* block) {
    const auto size = static_cast<int64_t>(malloc_usable_size(block));
    const int64_t live = bytesLive.fetch_add(size, kRelaxed) + size;
    if (live > bytesAtPeak.load(kRelaxed)) bytesAtPeak.store(live, kRelaxed);
    allocationCount.fetch_add(1, kRelaxed);
    return block;
}

void noteReleased(void* block) { bytesLive.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)), kRelaxed); }

}  // namespace

// The linker sends the program's own calls here (--wrap).
extern "C" {
void* __real_malloc(size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);

void* __wrap_malloc(size_t size) { return noteAllocated(__real_malloc(size)); }

void* __wrap_realloc(void* block, size_t size) {
    noteReleased(block);
    return noteAllocated(__real_realloc(block, size));
}

void __wrap_free(void* block) {
    noteReleased(block);
    __real_free(block);
}
}

namespace zyn::test {

AllocationMeter::AllocationMeter() {
    objTypeTable();  // built once per process, and not the measured code's doing
    allocationsBefore_ = allocationCount;
    bytesAtPeak = bytesBefore_ = bytesLive;
}

int64_t AllocationMeter::allocations() const { return allocationCount - allocationsBefore_; }
int64_t AllocationMeter::liveBytes() const { return bytesLive - bytesBefore_; }
int64_t AllocationMeter::peakBytes() const { return bytesAtPeak - bytesBefore_; }

}  // namespace zyn::test
