// A ring of fixed-size elements that is written and read in place, through contiguous windows.
//
// A mirror area of `tail` - 1 elements behind the ring keeps windows of up to `tail` elements in one piece across the
// wrap. Nothing here fails: a refusal is a count of 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "runtime/base/heap.h"
#include "runtime/io/counted_block.h"

namespace zyn {

// What a full ring does with more elements.
enum class RingMode : uint32_t { kRefuse = 0, kOverwrite = 1 };

struct RingBuffer {
    HeapVector<std::byte> storage;
    uint32_t capacity;
    uint32_t elemSize;
    uint32_t tail;
    // Elements since the last reset. In 32 bits, three days of audio would wrap them and scramble the positions.
    uint64_t readCount;
    uint64_t writeCount;
    uint32_t pendingCount;  // reserved and not yet committed
    uint32_t pendingTail;   // of those, how many lie in the mirror area
    RingMode mode;
};

struct RingWindow {
    std::byte* start = nullptr;
    uint32_t count = 0;
};

Shared<RingBuffer> bufferCreate(uint32_t capacity, uint32_t elemSize, uint32_t tail, RingMode mode);

// The bytes that bufferCreate asks of the heap, so that a caller can refuse a ring that the heap cannot give.
constexpr int64_t bufferStorageBytes(uint32_t capacity, uint32_t elemSize, uint32_t tail) {
    return (int64_t{capacity} + std::max(tail, 1u) - 1) * elemSize;
}
void bufferReset(RingBuffer& ring);

// Reserves room for up to `count` elements. No other window is granted until bufferCommit, which may commit fewer.
RingWindow bufferWriteWindow(RingBuffer& ring, uint32_t count);
void bufferCommit(RingBuffer& ring, uint32_t count);

// The oldest elements that lie in one piece.
RingWindow bufferReadWindow(RingBuffer& ring);
void bufferConsume(RingBuffer& ring, uint32_t count);
void bufferSkipAll(RingBuffer& ring);

// Each moves up to `count` elements and returns how many it moved. Rings of different element sizes exchange none.
uint32_t bufferWrite(RingBuffer& ring, const void* source, uint32_t count);
uint32_t bufferRead(RingBuffer& ring, void* destination, uint32_t count);
uint32_t bufferCopy(RingBuffer& destination, RingBuffer& source, uint32_t count);

// Likewise, but from `offset` elements behind the oldest, and without consuming them.
uint32_t bufferPeek(void* destination, size_t destinationBytes, const RingBuffer& ring, uint32_t offset,
                    uint32_t count);
uint32_t bufferCopyRange(RingBuffer& destination, const RingBuffer& source, uint32_t offset, uint32_t count);

inline uint32_t bufferAvailable(const RingBuffer& ring) {
    return static_cast<uint32_t>(ring.writeCount - ring.readCount);
}
inline uint32_t bufferCapacity(const RingBuffer& ring) { return ring.capacity; }
inline uint32_t bufferElemSize(const RingBuffer& ring) { return ring.elemSize; }
inline uint32_t bufferTail(const RingBuffer& ring) { return ring.tail; }
inline uint32_t bufferPending(const RingBuffer& ring) { return ring.pendingCount; }
inline RingMode bufferMode(const RingBuffer& ring) { return ring.mode; }

// The low 32 bits of the counters.
inline uint32_t bufferReadCount(const RingBuffer& ring) { return static_cast<uint32_t>(ring.readCount); }
inline uint32_t bufferWriteCount(const RingBuffer& ring) { return static_cast<uint32_t>(ring.writeCount); }

}  // namespace zyn
