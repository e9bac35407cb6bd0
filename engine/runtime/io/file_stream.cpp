/*
 * Implements the stream operations with C file calls on an impl that holds the file, its path and
 * its mode. Creation only records the arguments, and the file is opened when the stream is.
 * Failures turn errno into a stream code and a message that names the operation and the path.
 */
#include "runtime/io/file_stream.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "runtime/base/formatted.h"
#include "runtime/io/file.h"

namespace zyn {
namespace {

struct fileStreamImpl {
    File file;
    std::optional<HeapString> path;
    // The letter, 'b' and a NUL. It stays empty for an unknown mode, which File::open then
    // rejects.
    char mode[3] = "";
};

fileStreamImpl& implOf(const bytestream& stream) { return *static_cast<fileStreamImpl*>(streamImpl(stream)); }

// Describes errno. A path too long for the message keeps its end, which says more than its start.
streamErrorCode reportErrno(bytestream& stream, const char* operation) {
    constexpr std::string_view kClosing = "\")";
    constexpr std::string_view kEllipsis = "...";

    // Saved first, since the formatting below may change errno.
    const int cause = errno;
    const HeapString opening = formatted("%s (%s \"", std::strerror(cause), operation);
    const HeapString& path = *implOf(stream).path;
    // The 80-byte message leaves 77 characters after its NUL and the closing. An opening of 33
    // characters leaves 44 for the path: up to 43 are shown whole, and a longer path shows "..."
    // and its last 41.
    const int room = static_cast<int>(sizeof stream.message - 1 - kClosing.size()) - static_cast<int>(opening.size());
    if (std::ssize(path) < room) {
        streamSetMessage(stream, "%s%s\")", opening.c_str(), path.c_str());
    } else {
        const int kept = std::max(room - static_cast<int>(kEllipsis.size()), 0);
        streamSetMessage(stream, "%s...%s\")", opening.c_str(), path.c_str() + path.size() - kept);
    }
    return kStreamFailed;
}

streamErrorCode openFile(bytestream& stream) {
    fileStreamImpl& impl = implOf(stream);
    // Without a path no file is ever opened, so reportErrno can rely on having one.
    if (!impl.path) return kStreamInvalidArgument;
    impl.file = File::open(impl.path->c_str(), impl.mode);
    if (impl.file) return kStreamOk;
    // Read before reportErrno, whose calls may change errno.
    const bool isMissing = errno == ENOENT;
    reportErrno(stream, "open");
    return isMissing ? kStreamNotFound : kStreamFailed;
}

streamErrorCode closeFile(bytestream& stream) {
    return implOf(stream).file.close() ? kStreamOk : reportErrno(stream, "close");
}

void freeFile(bytestream& stream) { heapDelete(&implOf(stream)); }

size_t readFile(bytestream& stream, void* bytes, size_t count) {
    std::FILE* file = implOf(stream).file.get();
    const size_t done = std::fread(bytes, 1, count, file);
    // A short count means either the end or a failure, and feof tells them apart.
    if (done < count) streamSetError(stream, std::feof(file) ? kStreamEnd : reportErrno(stream, "read"));
    return done;
}

size_t writeFile(bytestream& stream, const void* bytes, size_t count) {
    const size_t done = std::fwrite(bytes, 1, count, implOf(stream).file.get());
    if (done < count) streamSetError(stream, reportErrno(stream, "write"));
    return done;
}

constexpr streamOps kFileOps = {"file name", openFile, closeFile, freeFile, readFile, writeFile};

}  // namespace

Shared<bytestream> fileStreamCreate(const char* path, const char* mode) {
    const std::string_view letter = mode ? mode : "";
    const bool isKnownMode = letter == "r" || letter == "w" || letter == "a";

    auto impl = makeHeap<fileStreamImpl>();
    if (path) impl->path = path;
    if (isKnownMode) {
        impl->mode[0] = letter[0];
        impl->mode[1] = 'b';
    }
    // From here the stream owns the impl, and freeFile deletes it.
    auto stream = streamCreate(kFileOps, impl.release(), letter == "r", letter != "r");
    // Lasts only until the next call that clears the error. Opening such a stream fails again by
    // itself.
    streamSetError(*stream, !path || !mode ? kStreamInvalidArgument : isKnownMode ? kStreamOk : kStreamInvalidMode);
    return stream;
}

}  // namespace zyn
