// Big-endian values on their way into and out of a block of memory.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/base/heap.h"

namespace zyn {

class WireReader {
public:
    explicit WireReader(std::span<const uint8_t> bytes) : rest_(bytes) {}

    std::span<const uint8_t> rest() const { return rest_; }
    bool holds(int64_t count, int64_t width) const { return count >= 0 && count * width <= std::ssize(rest_); }

    // The caller has made sure that the bytes are there. `width` is 1, 2, 4 or 8.
    void read(void* values, size_t count, size_t width);
    void skip(size_t bytes) { rest_ = rest_.subspan(bytes); }

private:
    std::span<const uint8_t> rest_;
};

class WireWriter {
public:
    // Appends `count` values of `width` bytes; zeros when `values` is null.
    void write(const void* values, size_t count, size_t width);
    void reserve(size_t bytes) { bytes_.reserve(bytes); }

    std::span<const uint8_t> bytes() const { return bytes_; }

private:
    HeapVector<uint8_t> bytes_;
};

}  // namespace zyn
