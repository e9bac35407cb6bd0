#include "runtime/base/bounded_copy.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/base/heap.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr size_t kMaxCopySize = INT32_MAX;

// The destination of one call, and how that call fails.
class Destination {
public:
    enum class Holds { kBytes, kText };

    Destination(const char* function, void* start, size_t size, Holds holds)
        : function_(function), start_(static_cast<char*>(start)), size_(size), holds_(holds) {}

    // A destination that fails this check is never written to.
    int check() const {
        if (!start_) return report(ZYN_COPY_NULL_POINTER, "dest is NULL");
        if (size_ == 0) return report(ZYN_COPY_ZERO_SIZE, "dmax is 0");
        if (size_ > kMaxCopySize) return report(ZYN_COPY_SIZE_TOO_LARGE, "dmax exceeds RSIZE_MAX");
        return ZYN_COPY_OK;
    }

    int checkWithSource(const void* source) const {
        if (const int code = check()) return code;
        return source ? ZYN_COPY_OK : fail(ZYN_COPY_NULL_POINTER, "src is NULL");
    }

    int fail(int code, const char* reason) const {
        std::memset(start_, 0, holds_ == Holds::kBytes ? size_ : 1);
        return report(code, reason);
    }

    int failOverlapping() const { return fail(ZYN_COPY_OVERLAP, "overlapping objects"); }

    // Writes at most `maxLength` characters and a NUL from `position` on, never running into the other string.
    int putText(size_t position, const char* source, size_t maxLength, const char* noSpaceReason) const {
        for (size_t copied = 0; position < size_; ++copied, ++position) {
            if (start_ + position == source || source + copied == start_) return failOverlapping();
            start_[position] = copied < maxLength ? source[copied] : '\0';
            if (start_[position] == '\0') return ZYN_COPY_OK;
        }
        return fail(ZYN_COPY_NO_SPACE, noSpaceReason);
    }

private:
    int report(int code, const char* reason) const {
        char message[80];
        std::snprintf(message, sizeof message, "%s: %s", function_, reason);
        return constraintHandler(message, code);
    }

    const char* function_;
    char* start_;
    size_t size_;
    Holds holds_;
};

bool overlap(const void* first, const void* second, size_t size) {
    const auto firstAt = reinterpret_cast<uintptr_t>(first);
    const auto secondAt = reinterpret_cast<uintptr_t>(second);
    return firstAt != secondAt && (firstAt < secondAt ? secondAt - firstAt : firstAt - secondAt) < size;
}

size_t capacityOf(const void* block) { return static_cast<size_t>(heapBlockSize(block)); }

void require(const char* function, int code) {
    if (code != ZYN_COPY_OK) DBPanic("%s failed, error code %u", function, static_cast<unsigned>(code));
}

}  // namespace

int constraintHandler(const char* message, int code) {
    logError("ERROR: (%u) %s\n", static_cast<unsigned>(code), message);
    return code;
}

void* memcpy_c(void* dest, const void* src, size_t count) {
    if (!dest) DBPanic("memcpy_c error: s1 is NULL");
    if (!src) DBPanic("memcpy_c error: s2 is NULL");
    require("memcpy_s", memcpy_s(dest, capacityOf(dest), src, count));
    return dest;
}

char* strcpy_c(char* dest, const char* src) {
    require("strcpy_s", strcpy_s(dest, capacityOf(dest), src));
    return dest;
}

char* strcat_c(char* dest, const char* src) {
    require("strcat_s", strcat_s(dest, capacityOf(dest), src));
    return dest;
}

char* strncpy_c(char* dest, const char* src, size_t count) {
    require("strncpy_s", strncpy_s(dest, capacityOf(dest), src, count));
    return dest;
}

}  // namespace zyn

using namespace zyn;

int memcpy_s(void* dest, size_t dmax, const void* src, size_t smax) {
    const Destination destination("memcpy_s", dest, dmax, Destination::Holds::kBytes);
    if (const int code = destination.checkWithSource(src)) return code;
    if (smax == 0) return destination.fail(ZYN_COPY_ZERO_SIZE, "smax is 0");
    if (smax > dmax) return destination.fail(ZYN_COPY_SIZE_TOO_LARGE, "smax > dmax");
    if (overlap(dest, src, smax)) return destination.fail(ZYN_COPY_OVERLAP, "overlapping segments");
    std::memmove(dest, src, smax);
    return ZYN_COPY_OK;
}

int strcpy_s(char* dest, size_t dmax, const char* src) {
    const Destination destination("strcpy_s", dest, dmax, Destination::Holds::kText);
    if (const int code = destination.checkWithSource(src)) return code;
    return dest == src ? ZYN_COPY_OK : destination.putText(0, src, SIZE_MAX, "src longer than dmax");
}

int strcat_s(char* dest, size_t dmax, const char* src) {
    const Destination destination("strcat_s", dest, dmax, Destination::Holds::kText);
    if (const int code = destination.checkWithSource(src)) return code;
    size_t length = 0;
    for (; length < dmax && dest[length] != '\0'; ++length) {
        if (dest + length == src) return destination.failOverlapping();
    }
    if (length == dmax) return destination.fail(ZYN_COPY_UNTERMINATED, "unterminated dest string");
    return destination.putText(length, src, SIZE_MAX, "not enough space in dest for src");
}

int strncpy_s(char* dest, size_t dmax, const char* src, size_t slen) {
    const Destination destination("strncpy_s", dest, dmax, Destination::Holds::kText);
    if (const int code = destination.checkWithSource(src)) return code;
    if (slen == 0) return destination.fail(ZYN_COPY_ZERO_SIZE, "smax is 0");
    if (slen > kMaxCopySize) return destination.fail(ZYN_COPY_SIZE_TOO_LARGE, "slen exceeds RSIZE_MAX");
    return destination.putText(0, src, slen, "src longer than dmax");
}
