#include "runtime/objects/session.h"

#include <cstdarg>

#include "runtime/base/formatted.h"
#include "zyn/memory.h"

namespace zyn {

bool appendErrorPiece(zynSession_t& session, const char* piece) {
    return !piece || strcat_s(session.lastError, sizeof session.lastError, piece) == ZYN_COPY_OK;
}

bool appendErrorPiece(zynSession_t& session, Quoted piece) {
    return appendErrorPiece(session, "\"") && appendErrorPiece(session, piece.text) && appendErrorPiece(session, "\"");
}

bool appendErrorPiece(zynSession_t& session, QuotedTail piece) {
    constexpr std::string_view kCut = "...";
    constexpr ptrdiff_t kQuotes = 2;
    const std::string_view text = piece.text ? piece.text : "";
    const ptrdiff_t room =
        std::ssize(session.lastError) - 1 - std::ssize(std::string_view(session.lastError)) - kQuotes;
    if (std::ssize(text) <= room || room < std::ssize(kCut)) return appendErrorPiece(session, Quoted{piece.text});
    const HeapString tail =
        HeapString(kCut).append(text.substr(text.size() - static_cast<size_t>(room - std::ssize(kCut))));
    return appendErrorPiece(session, Quoted{tail.c_str()});
}

Failure failFormatted(zynSession_t* session, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const HeapString text = formattedV(format, arguments);
    va_end(arguments);
    return fail(session, text.substr(0, sizeof session->lastError - 1).c_str());
}

}  // namespace zyn

using namespace zyn;

void zynSessionDestroy(zynSession_t* session) { heapDelete(session); }

const char* zynGetLastError(const zynSession_t* session) {
    return session ? session->lastError : "zynSessionCreate failed: Could not initialize.";
}

void zynResetLastError(zynSession_t* session) {
    if (session) session->lastError[0] = '\0';
}
