/*
 * Keeps one current text in an inline array, an engine heap block or a caller's buffer, together
 * with the function that releases it. Setting, appending and formatting pass through assign and
 * append, which build the new text before adopt lets go of the old one. That order allows a result
 * to be given a piece of its own text.
 */
#include "runtime/io/result_text.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/base/formatted.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr size_t kMaxFormattedLength = 16347;
constexpr uintptr_t kLargestBufferIndex = 9;

// Its address also serves as a mark: append grows a text in place only if this function is its
// owner.
void releaseHeapText(const char* text) { heapFree(text); }

HeapString formattedWithinLimit(const char* format, va_list arguments) {
    return formattedV(format, arguments).substr(0, kMaxFormattedLength);
}

// Either piece may already lie at the destination.
void join(char* destination, std::string_view head, std::string_view rest) {
    // The rest moves first, because writing the head could overwrite a rest that lies at the
    // destination. A head that lies there ends where the rest begins, so it is not harmed.
    std::char_traits<char>::move(destination + head.size(), rest.data(), rest.size());
    std::char_traits<char>::move(destination, head.data(), head.size());
    destination[head.size() + rest.size()] = '\0';
}

}  // namespace

void GS_Result::adopt(const char* text, GS_ReleaseFunc release) {
    // Adopting the current text again changes only who releases it.
    if (ownership_ && text_ != text) ownership_(text_);
    text_ = text;
    ownership_ = release;
    textLength_ = std::strlen(text);
}

void GS_Result::assign(std::string_view text) { store(text, {}, text.size() + 1); }

void GS_Result::append(std::string_view text) {
    const size_t needed = textLength_ + text.size() + 1;
    // Inline and borrowed texts count as capacity 0 and go through store, so a borrowed text is
    // never written to.
    const size_t textCapacity = ownership_ == releaseHeapText ? static_cast<size_t>(heapBlockSize(text_)) : 0;
    // Doubling keeps repeated appends cheap: a full block of 400 bytes that needs 401 grows to
    // 800.
    if (needed > textCapacity) return store({text_, textLength_}, text, std::max(needed, 2 * textCapacity));
    join(const_cast<char*>(text_) + textLength_, text, {});
    textLength_ += text.size();
}

void GS_Result::store(std::string_view head, std::string_view rest, size_t heapCapacity) {
    // Up to 199 characters fit beside the NUL, and heapCapacity is then ignored. Appending 30
    // characters to an inline 150 stays inline, while appending 100 moves the text to a heap
    // block.
    const bool fitsInline = head.size() + rest.size() < sizeof inlineText_;
    char* place = fitsInline ? inlineText_ : static_cast<char*>(heapAlloc(bytesOf<char>(heapCapacity)));
    join(place, head, rest);
    adopt(place, fitsInline ? nullptr : releaseHeapText);
}

void GS_SetResult(GS_Result* result, const char* text, GS_Mode mode) {
    // A static text gets no release function and is only borrowed.
    if (mode != GS_Mode::kCopy) return GS_SetResult(result, text, mode == GS_Mode::kHeap ? releaseHeapText : nullptr);
    if (result) result->assign(text ? text : "");
}

void GS_SetResult(GS_Result* result, const char* text, GS_ReleaseFunc release) {
    if (!text) return GS_ResetResult(result);
    if (result) result->adopt(text, release);
}

void GS_AppendResult(GS_Result* result, std::initializer_list<std::string_view> texts) {
    if (!result) return;
    for (const std::string_view text : texts) result->append(text);
}

void GS_SpfResult(GS_Result* result, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    if (result) result->assign(formattedWithinLimit(format, arguments));
    va_end(arguments);
}

void GS_ApfResult(GS_Result* result, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    if (result) result->append(formattedWithinLimit(format, arguments));
    va_end(arguments);
}

void GS_ResetResult(GS_Result* result) {
    // Goes back to the inline array, which also releases a heap or adopted text.
    if (result) result->assign("");
}

const char* GS_ErrnoText() { return std::strerror(errno); }

char* GS_Spf(char* buffer, const char* format, ...) {
    // Taking the smaller of the two catches a value from 0 to 9, null included, in either
    // argument.
    if (std::min(reinterpret_cast<uintptr_t>(buffer), reinterpret_cast<uintptr_t>(format)) <= kLargestBufferIndex) {
        DBPanic(
            "GS_Spf() called with buffer index as first argument, should be pointer to stack-allocated char "
            "buffer[GS_SPFL].");
    }
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, GS_SPFL, format, arguments);
    va_end(arguments);
    return buffer;
}

}  // namespace zyn
