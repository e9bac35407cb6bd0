/*
 * Drives a ring and a plain vector with the same operations and compares them at each step.
 * RingAgainstQueue holds both: an operation works out from the queue what the ring should give,
 * checks it, and changes the queue where elements move. The first test picks operations and sizes
 * at random for small rings; the other two check skipping and copying on rings made by ringOf and
 * emptied by drained.
 */
#include "runtime/io/ring_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace zyn {
namespace {

using Values = std::vector<int16_t>;

// A ring beside the plain queue that it must behave like.
class RingAgainstQueue {
public:
    // Equal counters mean an empty ring. A firstCount of UINT32_MAX - 50 makes the write counter
    // pass 32 bits with the 51st element.
    RingAgainstQueue(uint32_t capacity, uint32_t tail, RingMode mode, uint64_t firstCount)
        : ring_(bufferCreate(capacity, sizeof(int16_t), tail, mode)) {
        ring_->readCount = ring_->writeCount = firstCount;
    }

    void write(uint32_t count) {
        const Values values = fresh(count);
        const uint32_t expected = ring_->mode == RingMode::kOverwrite ? count : std::min(count, vacant());
        ASSERT_EQ(bufferWrite(*ring_, values.data(), count), expected);
        push(values, expected);
    }

    void writeInPlace(uint32_t count) {
        const RingWindow window = bufferWriteWindow(*ring_, count);
        ASSERT_GE(window.count, std::min({count, ring_->tail, vacant()}));
        if (window.count == 0) return;
        ASSERT_EQ(bufferWriteWindow(*ring_, 1).count, 0u);
        const Values values = fresh(window.count);
        std::memcpy(window.start, values.data(), window.count * sizeof(int16_t));
        // Commits count though the window may be shorter; the ring must stop at what was reserved,
        // as the queue gets window.count.
        bufferCommit(*ring_, count);
        push(values, window.count);
    }

    void read(uint32_t count) {
        Values values(count);
        values.resize(bufferRead(*ring_, values.data(), count));
        ASSERT_EQ(values, range(0, count));
        pop(values.size());
    }

    void readInPlace(uint32_t count) {
        const RingWindow window = bufferReadWindow(*ring_);
        ASSERT_GE(window.count, std::min<size_t>(ring_->tail, queue_.size()));
        const auto* start = reinterpret_cast<const int16_t*>(window.start);
        ASSERT_EQ(Values(start, start + window.count), range(0, window.count));
        // The count may exceed both the window and what is queued; pop clamps it, and the ring
        // must do likewise.
        bufferConsume(*ring_, count);
        pop(count);
    }

    void peek(uint32_t offset, uint32_t count, uint32_t room) {
        Values values(room);
        values.resize(bufferPeek(values.data(), room * sizeof(int16_t), *ring_, offset, count));
        ASSERT_EQ(values, range(offset, std::min(count, room)));
        ASSERT_EQ(bufferAvailable(*ring_), queue_.size());
    }

private:
    uint32_t vacant() const { return ring_->capacity - static_cast<uint32_t>(queue_.size()); }

    // Consecutive numbers make a lost, repeated or swapped element visible. With at most 200 steps
    // of 11 values they stay far below the int16_t limit.
    Values fresh(uint32_t count) {
        Values values(count);
        for (int16_t& value : values) value = ++last_;
        return values;
    }

    // Clamps both ends: with three elements queued, range(1, 5) gives the last two and range(4, 1)
    // none. This is how short reads find their expected result.
    Values range(size_t offset, size_t count) const {
        return {queue_.begin() + std::min(offset, queue_.size()),
                queue_.begin() + std::min(offset + count, queue_.size())};
    }

    void push(const Values& values, uint32_t count) {
        queue_.insert(queue_.end(), values.begin(), values.begin() + count);
        if (queue_.size() > ring_->capacity) pop(queue_.size() - ring_->capacity);
    }

    void pop(size_t count) { queue_ = range(count, queue_.size()); }

    Shared<RingBuffer> ring_;
    Values queue_;
    int16_t last_ = 0;
};

TEST(RingBuffer, BehavesLikeAQueueAlsoAcrossThe32BitCounter) {
    std::mt19937 random(1);
    const auto upTo = [&](uint32_t limit) { return static_cast<uint32_t>(random() % (limit + 1)); };
    for (uint32_t capacity = 1; capacity <= 9; ++capacity) {
        for (uint32_t tail = 1; tail <= 11; ++tail) {
            for (const RingMode mode : {RingMode::kRefuse, RingMode::kOverwrite}) {
                RingAgainstQueue pair(capacity, tail, mode, UINT32_MAX - 50);
                for (int step = 0; step < 200; ++step) {
                    constexpr void (RingAgainstQueue::*kOperations[])(uint32_t) = {
                        &RingAgainstQueue::write, &RingAgainstQueue::writeInPlace, &RingAgainstQueue::read,
                        &RingAgainstQueue::readInPlace};
                    (pair.*kOperations[upTo(3)])(upTo(capacity + 2));
                    pair.peek(upTo(capacity), upTo(capacity), upTo(capacity + 3));
                    // An ASSERT in a member function leaves just that function, so the loop has to
                    // stop the test itself.
                    ASSERT_FALSE(HasFailure()) << capacity << " elements, tail " << tail << ", step " << step;
                }
            }
        }
    }
}

Shared<RingBuffer> ringOf(uint32_t capacity, RingMode mode, const Values& values) {
    auto ring = bufferCreate(capacity, sizeof(int16_t), 1, mode);
    bufferWrite(*ring, values.data(), static_cast<uint32_t>(values.size()));
    return ring;
}

Values drained(RingBuffer& ring) {
    Values values(bufferAvailable(ring));
    // Asks for more than values can hold and relies on the ring to stop at what it has, which is
    // the size of values.
    bufferRead(ring, values.data(), UINT32_MAX);
    return values;
}

TEST(RingBuffer, SkipsAllThatIsWrittenButNotWhatIsReserved) {
    const auto ring = ringOf(3, RingMode::kRefuse, {1, 2});
    const int16_t reserved = 3;
    std::memcpy(bufferWriteWindow(*ring, 1).start, &reserved, sizeof reserved);
    // Both counters stand at 2 with one element pending: skipping moves reading up to the
    // committed end and leaves the reservation to be committed later.
    bufferSkipAll(*ring);
    EXPECT_EQ(std::tuple(bufferReadCount(*ring), bufferWriteCount(*ring), bufferPending(*ring)), std::tuple(2, 2, 1));
    bufferCommit(*ring, 1);
    EXPECT_EQ(drained(*ring), Values{3});
}

TEST(RingBuffer, CopiesBetweenRingsDropOnlyWhatTheyReplace) {
    const auto source = ringOf(3, RingMode::kOverwrite, {5, 6, 7, 8});
    const auto full = ringOf(4, RingMode::kOverwrite, {1, 2, 3, 4});
    const auto small = ringOf(1, RingMode::kRefuse, {});
    EXPECT_EQ(bufferCopy(*bufferCreate(4, 1, 1, RingMode::kRefuse), *source, 1), 0u);
    // The source holds 6, 7, 8. The range from offset 1 is 7, 8, but small has room for 7 alone,
    // and the source is not consumed. The copy that follows takes all three, pushes 1, 2 and 3 out
    // of full and empties the source.
    EXPECT_EQ(bufferCopyRange(*small, *source, 1, 2), 1u);
    EXPECT_EQ(bufferCopy(*full, *source, 4), 3u);
    EXPECT_EQ(drained(*small), Values({7}));
    EXPECT_EQ(drained(*full), Values({4, 6, 7, 8}));
    EXPECT_EQ(bufferAvailable(*source), 0u);
}

}  // namespace
}  // namespace zyn
