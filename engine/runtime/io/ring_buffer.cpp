/*
 * Moves fixed-size elements through a ring whose read and write counters keep running and are
 * reduced to positions only on access. Spare slots behind the ring's end let a window that crosses
 * the end stay contiguous: a commit copies written spare slots back to the start, and a read
 * window copies the start into them. A write window must be committed before the next is given,
 * and a read window is followed by bufferConsume. The bulk calls are built on these windows and on
 * ranges split at the end.
 */
#include "runtime/io/ring_buffer.h"

#include <algorithm>
#include <array>

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

void bufferDestroy(void* payload) { static_cast<RingBuffer*>(payload)->~RingBuffer(); }

constexpr rcTypeDesc kRingType = {.name = "buffer", .destroy = bufferDestroy};

uint32_t positionOf(const RingBuffer& ring, uint64_t counter) { return static_cast<uint32_t>(counter % ring.capacity); }

size_t bytesIn(const RingBuffer& ring, uint32_t count) { return size_t{count} * ring.elemSize; }

auto* elementAt(auto& ring, uint32_t position) { return ring.storage.data() + bytesIn(ring, position); }

struct Piece {
    const std::byte* start = nullptr;
    uint32_t count = 0;
};

// A range of readable elements: what lies before the ring's end, and what continues at its start.
std::array<Piece, 2> piecesOf(const RingBuffer& ring, uint32_t offset, uint32_t count) {
    // Also returns early for an empty ring, so a capacity of 0 never reaches the modulo in
    // positionOf.
    if (offset >= bufferAvailable(ring)) return {};
    const uint32_t total = std::min(count, bufferAvailable(ring) - offset);
    const uint32_t position = positionOf(ring, ring.readCount + offset);
    // With capacity 8, a read position of 6 and 5 elements wanted, the pieces are 2 at position 6
    // and 3 at position 0.
    const uint32_t beforeEnd = std::min(total, ring.capacity - position);
    return {{{elementAt(ring, position), beforeEnd}, {elementAt(ring, 0), total - beforeEnd}}};
}

}  // namespace

Shared<RingBuffer> bufferCreate(uint32_t capacity, uint32_t elemSize, uint32_t tail, RingMode mode) {
    auto ring = makeShared<RingBuffer>(kRingType);
    ring->capacity = capacity;
    ring->elemSize = elemSize;
    ring->tail = std::max(tail, 1u);
    ring->mode = mode;
    ring->storage.resize(static_cast<size_t>(bufferStorageBytes(capacity, elemSize, tail)));
    return ring;
}

void bufferReset(RingBuffer& ring) {
    ring.readCount = ring.writeCount = 0;
    // Drops an uncommitted write window too.
    ring.pendingCount = ring.pendingTail = 0;
}

RingWindow bufferWriteWindow(RingBuffer& ring, uint32_t count) {
    const uint32_t vacant = ring.capacity - bufferAvailable(ring);
    // Old elements are given up only once the ring is full; until then the window covers just the
    // vacant part.
    const bool overwrites = vacant == 0 && ring.mode == RingMode::kOverwrite;
    const uint32_t wanted = std::min(count, overwrites ? ring.capacity : vacant);
    if (ring.pendingCount != 0 || wanted == 0) return {};

    const uint32_t position = positionOf(ring, ring.writeCount);
    const uint32_t beforeEnd = ring.capacity - position;
    // With capacity 8, tail 4, position 6 and 5 wanted, 2 slots lie before the end, so the window
    // is 4 long and its last 2 elements land in the spare slots. The fifth needs another window.
    ring.pendingCount = std::min(wanted, std::max(beforeEnd, ring.tail));
    ring.pendingTail = ring.pendingCount - std::min(ring.pendingCount, beforeEnd);
    // The oldest elements leave the readable range now, not at the commit, because the caller is
    // about to write over them.
    if (overwrites) ring.readCount += ring.pendingCount;
    return {elementAt(ring, position), ring.pendingCount};
}

// May take fewer elements than the window offered; the rest of the window is forfeited.
void bufferCommit(RingBuffer& ring, uint32_t count) {
    const uint32_t committed = std::min(count, ring.pendingCount);
    const uint32_t beforeEnd = ring.pendingCount - ring.pendingTail;
    // Elements past the end were written to the spare slots, but readers look for them at the
    // start.
    if (committed > beforeEnd)
        std::copy_n(elementAt(ring, ring.capacity), bytesIn(ring, committed - beforeEnd), elementAt(ring, 0));
    ring.pendingCount = ring.pendingTail = 0;
    ring.writeCount += committed;
}

RingWindow bufferReadWindow(RingBuffer& ring) {
    if (bufferAvailable(ring) == 0) return {};
    const auto [first, wrapped] = piecesOf(ring, 0, UINT32_MAX);
    // Fills the window up to `tail` elements. With tail 4, 2 elements before the end and 3 after
    // it, 2 are mirrored and the window holds 4. If 4 or more lie before the end, nothing is
    // copied.
    const uint32_t mirrored = std::min(wrapped.count, ring.tail - std::min(ring.tail, first.count));
    std::copy_n(wrapped.start, bytesIn(ring, mirrored), elementAt(ring, ring.capacity));
    return {elementAt(ring, positionOf(ring, ring.readCount)), first.count + mirrored};
}

void bufferConsume(RingBuffer& ring, uint32_t count) { ring.readCount += std::min(count, bufferAvailable(ring)); }

// Unlike bufferReset, this leaves the write counter and a pending window as they are.
void bufferSkipAll(RingBuffer& ring) { ring.readCount = ring.writeCount; }

uint32_t bufferWrite(RingBuffer& ring, const void* source, uint32_t count) {
    uint32_t written = 0;
    // One window may stop at the ring's end, so the loop asks again until the count is met or no
    // window is given. An overwriting ring takes the whole input and keeps its last elements.
    for (RingWindow window; (window = bufferWriteWindow(ring, count - written)).count > 0; written += window.count) {
        std::copy_n(static_cast<const std::byte*>(source) + bytesIn(ring, written), bytesIn(ring, window.count),
                    window.start);
        bufferCommit(ring, window.count);
    }
    return written;
}

uint32_t bufferRead(RingBuffer& ring, void* destination, uint32_t count) {
    // SIZE_MAX lifts the byte limit, so `destination` must have room for `count` elements.
    const uint32_t copied = bufferPeek(destination, SIZE_MAX, ring, 0, count);
    bufferConsume(ring, copied);
    return copied;
}

uint32_t bufferCopy(RingBuffer& destination, RingBuffer& source, uint32_t count) {
    const uint32_t copied = bufferCopyRange(destination, source, 0, count);
    // Elements that did not fit the destination stay in the source.
    bufferConsume(source, copied);
    return copied;
}

uint32_t bufferPeek(void* destination, size_t destinationBytes, const RingBuffer& ring, uint32_t offset,
                    uint32_t count) {
    // Only whole elements fit: 10 bytes take 2 elements of 4. The test for 0 avoids a division by
    // zero.
    if (ring.elemSize > 0) count = std::min(count, saturate<uint32_t>(destinationBytes / ring.elemSize));
    uint32_t copied = 0;
    for (const Piece& piece : piecesOf(ring, offset, count)) {
        std::copy_n(piece.start, bytesIn(ring, piece.count),
                    static_cast<std::byte*>(destination) + bytesIn(ring, copied));
        copied += piece.count;
    }
    return copied;
}

uint32_t bufferCopyRange(RingBuffer& destination, const RingBuffer& source, uint32_t offset, uint32_t count) {
    if (destination.elemSize != source.elemSize) return 0;
    const auto [first, wrapped] = piecesOf(source, offset, count);
    const uint32_t written = bufferWrite(destination, first.start, first.count);
    // The second piece follows only a complete first one, or the destination would have a gap in
    // its sequence.
    return written < first.count ? written : written + bufferWrite(destination, wrapped.start, wrapped.count);
}

}  // namespace zyn
