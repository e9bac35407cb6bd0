// What the stored layouts have in common.
//
// A record is a plain struct. It owns the arrays it points to, which come from the engine's heap; an empty array is a
// null pointer. Its schema (schema.h) lets the generic walks copy, store and free it, so no record has code for that.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>

#include "runtime/base/heap.h"

namespace zyn {

// The name under which a record is stored. It is specialised right below each struct.
template <class Record>
inline constexpr const char* kTypeName = nullptr;

// An array member and its count as a span; empty when the array is absent.
template <class T>
constexpr std::span<T> spanOf(T* array, std::integral auto count) {
    return array && count > 0 ? std::span<T>(array, static_cast<size_t>(count)) : std::span<T>();
}

// The text at the start of a stored character array: up to the first NUL, or all of it.
inline std::string_view textOf(std::span<const char> characters) {
    return {characters.begin(), std::find(characters.begin(), characters.end(), '\0')};
}

// A zero-filled array for a record to own.
template <class T>
[[nodiscard]] T* newArray(size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    return count > 0 ? static_cast<T*>(heapAllocZeroed(bytesOf<T>(count))) : nullptr;
}

// A copy of any contiguous range for a record to own. What the elements point to is not copied.
template <class Range>
[[nodiscard]] auto* newArrayFrom(const Range& values) {
    auto* array = newArray<std::remove_cvref_t<decltype(*std::data(values))>>(std::size(values));
    std::copy_n(std::data(values), std::size(values), array);
    return array;
}

// A NUL-terminated copy, for a record or a C caller to own.
[[nodiscard]] inline char* newText(std::string_view text) {
    char* copy = newArray<char>(text.size() + 1);
    text.copy(copy, text.size());
    return copy;
}

// Puts `replacement`, which may be null, in place of an array of plain values.
template <class T>
void replaceArray(T*& array, std::type_identity_t<T*> replacement) {
    heapFree(std::exchange(array, replacement));
}

// Replaces an array of plain values, and its count, by a copy of `values`. The count must be able to hold their number.
template <class T, std::integral Count, class Range>
void assignArray(T*& array, Count& count, const Range& values) {
    const size_t size = std::size(values);  // `values` may view the old array
    replaceArray(array, newArrayFrom(values));
    count = static_cast<Count>(size);
}

// Changes an array's length, zero-filling what it gains. Elements that are cut off must own nothing.
template <class T, std::integral Count>
void resizeArray(T*& array, Count& count, size_t newCount) {
    const size_t kept = std::min(spanOf(array, count).size(), newCount);
    count = static_cast<Count>(newCount);
    if (newCount == 0) return replaceArray(array, nullptr);
    array = static_cast<T*>(heapRealloc(array, bytesOf<T>(newCount)));
    std::memset(static_cast<void*>(array + kept), 0, (newCount - kept) * sizeof(T));
}

}  // namespace zyn
