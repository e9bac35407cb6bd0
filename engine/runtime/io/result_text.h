// A growable text in which the audio-file code collects its failures. Short texts need no allocation.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "runtime/base/heap.h"

namespace zyn {

using GS_ReleaseFunc = void (*)(const char* text);

// How GS_SetResult takes a text.
enum class GS_Mode {
    kStatic,  // borrows it; it outlives the result
    kHeap,    // takes over a block of the engine's heap
    kCopy,
};

class GS_Result {
public:
    GS_Result() = default;
    GS_Result(const GS_Result&) = delete;
    GS_Result& operator=(const GS_Result&) = delete;
    ~GS_Result() { adopt(inlineText_, nullptr); }

    const char* text() const { return text_; }

    // `release` frees the text once it is replaced; null for a text that is only borrowed.
    void adopt(const char* text, GS_ReleaseFunc release);
    void assign(std::string_view text);
    void append(std::string_view text);

private:
    void store(std::string_view head, std::string_view rest, size_t heapCapacity);

    char inlineText_[200] = "";
    const char* text_ = inlineText_;
    GS_ReleaseFunc ownership_ = nullptr;
    size_t textLength_ = 0;
};

inline HeapPtr<GS_Result> GS_NewResult() { return makeHeap<GS_Result>(); }
inline void GS_FreeResult(HeapPtr<GS_Result>& result) { result.reset(); }

// These ignore a null result. A null text empties it. Formatted texts are cut at 16347 characters.
void GS_SetResult(GS_Result* result, const char* text, GS_Mode mode);
void GS_SetResult(GS_Result* result, const char* text, GS_ReleaseFunc release);
void GS_AppendResult(GS_Result* result, std::initializer_list<std::string_view> texts);
[[gnu::format(printf, 2, 3)]] void GS_SpfResult(GS_Result* result, const char* format, ...);
[[gnu::format(printf, 2, 3)]] void GS_ApfResult(GS_Result* result, const char* format, ...);
void GS_ResetResult(GS_Result* result);

// The system's text for the current errno.
const char* GS_ErrnoText();

inline constexpr size_t GS_SPFL = 256;

// Formats into the GS_SPFL bytes at `buffer` and returns it.
[[gnu::format(printf, 2, 3)]] char* GS_Spf(char* buffer, const char* format, ...);

}  // namespace zyn
