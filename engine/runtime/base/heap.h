// The guarded heap that all engine memory comes from, and the standard owners over it.
//
// Every block carries its size and a guard word, so a pointer that is freed twice or was never ours ends the process,
// as does exhausted memory: no allocation returns null. Blocks are aligned to 8 bytes only, so vector code loads
// unaligned.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zyn {

inline constexpr size_t kHeapAlignment = 8;

// The largest payload of one block: its size and header must fit a signed 32-bit count.
inline constexpr int64_t kLargestBlockBytes = INT32_MAX - kHeapAlignment;

// For sizes that come from outside: whether the heap can give a block of them at all, or would end the process.
constexpr bool heapCanGive(int64_t size) { return size >= 0 && size <= kLargestBlockBytes; }

// Sizes are taken in 64 bits so that a product cannot wrap on its way here. A block holds less than 2 GiB.
[[gnu::returns_nonnull]] void* heapRawAlloc(int64_t size);  // no header; released with free()
[[gnu::returns_nonnull]] void* heapAlloc(int64_t size);
[[gnu::returns_nonnull]] void* heapAllocZeroed(int64_t size);
[[gnu::returns_nonnull]] void* heapRealloc(void* block, int64_t size);
void heapFree(const void* block);
int32_t heapBlockSize(const void* block);

// The bytes of `count` elements. An absurd count stays absurd and does not wrap into a small one.
template <class T>
constexpr int64_t bytesOf(size_t count) {
    return static_cast<int64_t>(std::min<uint64_t>(count, UINT32_MAX) * sizeof(T));
}

template <class T>
struct HeapAllocator {
    using value_type = T;

    HeapAllocator() = default;
    template <class Other>
    HeapAllocator(const HeapAllocator<Other>&) {}

    T* allocate(size_t count) {
        static_assert(alignof(T) <= kHeapAlignment);
        return static_cast<T*>(heapAlloc(bytesOf<T>(count)));
    }
    void deallocate(T* block, size_t) { heapFree(block); }

    bool operator==(const HeapAllocator&) const = default;
};

struct HeapDeleter {
    template <class T>
    void operator()(T* object) const {
        const void* block = object;
        if constexpr (std::is_polymorphic_v<T>) block = dynamic_cast<const void*>(object);
        object->~T();
        heapFree(block);
    }
};

template <class T>
using HeapPtr = std::unique_ptr<T, HeapDeleter>;
template <class T>
using HeapVector = std::vector<T, HeapAllocator<T>>;
using HeapString = std::basic_string<char, std::char_traits<char>, HeapAllocator<char>>;

template <class T, class... Arguments>
HeapPtr<T> makeHeap(Arguments&&... arguments) {
    return HeapPtr<T>(new (HeapAllocator<T>().allocate(1)) T(std::forward<Arguments>(arguments)...));
}

// For the C boundary, where an object that makeHeap made comes back as a bare handle. Accepts null.
template <class T>
void heapDelete(T* object) {
    if (object) HeapDeleter()(object);
}

}  // namespace zyn
