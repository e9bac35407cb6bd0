#include "runtime/objects/session.h"

#include <cstdarg>

#include "runtime/base/formatted.h"
#include "runtime/objects/registry.h"
#include "zyn/memory.h"

namespace zyn {

bool appendErrorPiece(zynSession_t& session, const char* piece) {
    return !piece || strcat_s(session.lastError, sizeof session.lastError, piece) == ZYN_COPY_OK;
}

bool appendErrorPiece(zynSession_t& session, Quoted piece) {
    return appendErrorPiece(session, "\"") && appendErrorPiece(session, piece.text) && appendErrorPiece(session, "\"");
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

const char zynLibraryVersion[] = "Quillamberfort SDK v4.5.6";

const char* zynVersion() { return "4.5.6"; }

zynSession_t* zynSessionCreate() {
    auto session = makeHeap<zynSession_t>();
    return objSessionInit(*session) ? session.release() : nullptr;
}

void zynSessionDestroy(zynSession_t* session) { heapDelete(session); }

const char* zynGetLastError(const zynSession_t* session) {
    return session ? session->lastError : "zynSessionCreate failed: Could not initialize.";
}

void zynResetLastError(zynSession_t* session) {
    if (session) session->lastError[0] = '\0';
}
