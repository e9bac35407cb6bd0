#include "runtime/base/heap.h"

#include <cstdlib>
#include <cstring>

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "zyn/memory.h"

// To the address sanitiser a header is out of bounds, or it would miss an index of -1. Only this file may touch one.
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(start, size)
#endif

namespace zyn {
namespace {

constexpr uint32_t kLiveGuard = 0xBEDABB1E;
constexpr uint32_t kFreedGuard = 0xDECEA5ED;

struct BlockHeader {
    int32_t size;
    volatile uint32_t guard;  // volatile, or the compiler drops the store that precedes free()
};

constexpr int64_t kHeaderBytes = sizeof(BlockHeader);
static_assert(kHeaderBytes == kHeapAlignment);

int32_t requestedBytes(int64_t size) { return saturate32(saturate32(size) + kHeaderBytes); }

BlockHeader* headerOf(const void* block) { return static_cast<BlockHeader*>(const_cast<void*>(block)) - 1; }

[[gnu::no_sanitize_address]] BlockHeader* liveHeaderOf(const void* block) {
    if (!block || headerOf(block)->guard != kLiveGuard) {
        DBPanic("Unknown heap pointer %p: it was not returned by an allocation call for this heap memory manager.",
                block);
    }
    return headerOf(block);
}

void* openBlock(void* memory, int64_t size) {
    auto* header = new (memory) BlockHeader{static_cast<int32_t>(size), kLiveGuard};
    ASAN_POISON_MEMORY_REGION(header, sizeof *header);
    return header + 1;
}

}  // namespace

void* heapRawAlloc(int64_t size) {
    if (size == 0) DBPanic("Trying to allocate 0 bytes");
    void* memory = size > 0 && size <= INT32_MAX ? std::malloc(static_cast<size_t>(size)) : nullptr;
    if (!memory) DBPanic("Unable to malloc %d bytes\n", saturate32(size));
    return memory;
}

void* heapAlloc(int64_t size) {
    // A request that comes to nothing at all has a text of its own.
    if (!heapCanGive(size) && requestedBytes(size) != 0) DBPanic("Unable to malloc %d bytes\n", requestedBytes(size));
    return openBlock(heapRawAlloc(size + kHeaderBytes), size);
}

void* heapAllocZeroed(int64_t size) { return std::memset(heapAlloc(size), 0, static_cast<size_t>(size)); }

void* heapRealloc(void* block, int64_t size) {
    if (!block) return heapAlloc(size);
    BlockHeader* header = liveHeaderOf(block);
    void* memory = heapCanGive(size) ? std::realloc(header, static_cast<size_t>(size + kHeaderBytes)) : nullptr;
    if (!memory) DBPanic("Unable to realloc %d bytes\n", requestedBytes(size));
    return openBlock(memory, size);
}

[[gnu::no_sanitize_address]] void heapFree(const void* block) {
    if (!block) return;
    if (headerOf(block)->guard == kFreedGuard) DBPanic("Attempt to free already free()ed pointer.");
    BlockHeader* header = liveHeaderOf(block);
    header->guard = kFreedGuard;
    std::free(header);
}

[[gnu::no_sanitize_address]] int32_t heapBlockSize(const void* block) { return liveHeaderOf(block)->size; }

}  // namespace zyn

void* zynMalloc(int32_t size) { return zyn::heapAlloc(size); }

void zynFree(void* block) { zyn::heapFree(block); }
