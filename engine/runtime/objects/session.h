// The session, and how a public call reports failure into it.
#pragma once

#include <concepts>
#include <cstddef>

#include "runtime/base/heap.h"
#include "zyn/objects.h"
#include "zyn/session.h"

struct zynSession_t {
    char lastError[256] = "";      // first, so that callers may take the session's address for the text
    zyn::HeapString resultBuffer;  // the text that the pronunciation calls return; valid until the next of them
    const objType* lengthType = nullptr;
};

namespace zyn {

// What a failed call returns: null, false or 0, as the call's result type demands.
struct Failure {
    template <class Result>
    requires std::is_scalar_v<Result>
    constexpr operator Result() const { return Result{}; }

    template <class T, class Deleter>
    operator std::unique_ptr<T, Deleter>() const {
        return nullptr;
    }
};

// A name or path that is reported between double quotes.
struct Quoted {
    const char* text;
};
inline Quoted quoted(const char* text) { return {text}; }

// The same, but where the whole would not fit the text, only its end is kept, behind "...".
struct QuotedTail {
    const char* text;
};

// False when the piece does not fit, which empties the whole text. A null piece counts as empty.
bool appendErrorPiece(zynSession_t& session, const char* piece);
bool appendErrorPiece(zynSession_t& session, Quoted piece);
bool appendErrorPiece(zynSession_t& session, QuotedTail piece);

// Adds to the last error. Here and below, a null session takes no text.
template <class... Pieces>
Failure appendError(zynSession_t* session, Pieces... pieces) {
    if (session) (void)(appendErrorPiece(*session, pieces) && ...);
    return {};
}

// Replaces the last error by the pieces. A text that does not fit leaves it empty.
template <class... Pieces>
Failure fail(zynSession_t* session, Pieces... pieces) {
    zynSession_t scratch;  // a piece may be the last error itself
    appendError(&scratch, pieces...);
    zynResetLastError(session);
    return appendError(session, scratch.lastError);
}

// Replaces the last error by a formatted text, which is cut to fit.
[[gnu::format(printf, 2, 3)]] Failure failFormatted(zynSession_t* session, const char* format, ...);

}  // namespace zyn
