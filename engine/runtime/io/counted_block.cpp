/*
 * Allocates blocks with a hidden header in front of the payload, counts their owners and runs the
 * type's operations at birth, copy and death. Callers hold only the payload pointer, and rcCheck
 * steps back from it to the header, where a pointer to the payload itself proves the block alive.
 */
#include "runtime/io/counted_block.h"

#include <cstdlib>
#include <cstring>

#include "runtime/base/heap.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr uintptr_t kDestroyedMark = 0xDECEA5ED;
// Keeps the payload, which follows the header, as aligned as the heap block.
static_assert(sizeof(rcHeader) % kHeapAlignment == 0);

constexpr rcTypeDesc kMemorySegmentType = {
    .name = "memory segment",
    .init = [](void* payload, int32_t size) { return std::memset(payload, 0, size); },
    .copy = [](void* destination, const void* source, int32_t size) { return std::memcpy(destination, source, size); },
};

}  // namespace

void* rcAlloc(int32_t size, const rcTypeDesc* type) {
    if (!type) type = &kMemorySegmentType;
    // A negative size goes on unchanged, since adding the header could turn it into a small
    // positive one.
    HeapPtr<rcHeader> header(static_cast<rcHeader*>(heapAlloc(size < 0 ? size : size + int64_t{sizeof(rcHeader)})));
    void* payload = header.get() + 1;
    new (header.get()) rcHeader{0, size, payload, type};
    // When init refuses, the HeapPtr frees the block without calling destroy.
    if (type->init && type->init(payload, size) != payload) return nullptr;
    return header.release() + 1;
}

void rcRetain(void* block) { ++rcCheck(block).refCount; }

int32_t rcRelease(void* block) {
    if (!block) return 0;
    rcHeader& header = rcCheck(block);
    if (header.refCount > 1) return --header.refCount;

    header.refCount = 0;
    // The block must still pass rcCheck here, because a destroy operation may call functions that
    // check it.
    if (header.typeDesc->destroy) header.typeDesc->destroy(block);
    header.self = reinterpret_cast<const void*>(kDestroyedMark);
    heapFree(&header);
    return 0;
}

void* rcCopy(const void* block) {
    const rcHeader& header = rcCheck(block);
    if (!header.typeDesc->copy) return nullptr;
    void* twin = rcAlloc(header.payloadSize, header.typeDesc);
    if (twin && header.typeDesc->copy(twin, block, header.payloadSize) == twin) return twin;
    // A refused copy is destroyed like any other block, so destroy must cope with a payload that
    // copy left incomplete.
    rcRelease(twin);
    return nullptr;
}

rcHeader& rcCheck(const void* block) {
    if (!block) {
        logError("NULL reference-counted object.\n");
        std::abort();
    }
    rcHeader& header = static_cast<rcHeader*>(const_cast<void*>(block))[-1];
    if (header.self == block) return header;
    if (reinterpret_cast<uintptr_t>(header.self) == kDestroyedMark) {
        logError("object %p has been deleted and is no longer valid.\n", block);
    } else {
        logError("%p does not point to a reference-counted object.\n", block);
    }
    std::abort();
}

}  // namespace zyn
