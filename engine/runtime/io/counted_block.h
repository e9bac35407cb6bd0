// Heap blocks that several owners share and that die with the last of them.
//
// The count counts retains. A fresh block has none, and the release that finds one or none destroys it. A null,
// destroyed or foreign pointer ends the process. Code outside this folder holds blocks through Shared<T>.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

namespace zyn {

// Any of the three operations may be null. init and copy return the payload they filled, or null to refuse.
struct rcTypeDesc {
    const char* name;
    void* (*init)(void* payload, int32_t size);
    void* (*copy)(void* destination, const void* source, int32_t size);
    void (*destroy)(void* payload);
};

// Lies directly before the payload.
struct rcHeader {
    int32_t refCount;
    int32_t payloadSize;
    const void* volatile self;  // the payload while it lives; volatile, so that the last store is kept
    const rcTypeDesc* typeDesc;
};

// A null type gives a zero-filled "memory segment". Null when the type's init refuses.
void* rcAlloc(int32_t size, const rcTypeDesc* type = nullptr);
void rcRetain(void* block);

// Returns the references that remain. Accepts null.
int32_t rcRelease(void* block);

// Null when the type cannot be copied.
void* rcCopy(const void* block);

rcHeader& rcCheck(const void* block);
inline int32_t rcRefCount(const void* block) { return rcCheck(block).refCount; }
inline int32_t rcSize(const void* block) { return rcCheck(block).payloadSize; }
inline const rcTypeDesc* rcGetType(const void* block) { return rcCheck(block).typeDesc; }
inline bool rcIsShared(const void* block) { return rcRefCount(block) > 1; }

// One counted reference, or none.
template <class T>
class Shared {
public:
    Shared() = default;
    explicit Shared(T* block) : block_(block) {
        if (block_) rcRetain(block_);
    }
    Shared(const Shared& other) : Shared(other.block_) {}
    Shared(Shared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Shared& operator=(Shared other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~Shared() { rcRelease(block_); }

    explicit operator bool() const { return block_ != nullptr; }
    T* get() const { return block_; }
    T* operator->() const { return block_; }
    auto& operator*() const { return *block_; }

private:
    T* block_ = nullptr;
};

// A default-constructed T in a block of a type whose destroy operation ends its life.
template <class T>
Shared<T> makeShared(const rcTypeDesc& type) {
    return Shared<T>(new (rcAlloc(sizeof(T), &type)) T());
}

}  // namespace zyn
