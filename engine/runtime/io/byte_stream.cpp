/*
 * Routes reads and writes on a shared stream handle through the operation table of its kind.
 * Opening, closing and moving bytes start by checking the handle and clearing the last error,
 * after which a single routine checks the request, opens the stream if needed and counts what
 * moved. Skipping, line reading, copying and formatted output are built on those two calls, so
 * they inherit the lazy opening and the permission checks. Their loops stop on the error the
 * stream holds, so a kind of stream must set one when it moves fewer bytes than asked.
 */
#include "runtime/io/byte_stream.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace zyn {
namespace {

constexpr size_t kPieceBytes = 1024;

// Indexed by streamErrorCode, so the order must follow the enum.
constexpr const char* kErrorTexts[] = {
    "",
    "Cannot read or write past the end of the stream.",
    "Operation failed.",
    "Stream is not open.",
    "Resource not found.",
    "Out of heap memory.",
    "Incorrect stream mode (read or write).",
    "Interrupted.",
    "Invalid argument.",
    "Invalid mode.",
    "Cannot re-open this stream.",
    "The stream handle is invalid.",
    "Function is not implemented for this stream type.",
    "Delimiter character not encountered.",
    "Stream format is not supported.",
    "Buffer overrun, stream not read from in time.",
    "Buffer underrun, stream not written to in time.",
};
// Catches a code added without its text, but not two texts that have changed places.
static_assert(std::size(kErrorTexts) == kStreamUnderrun + 1);

// In the order of StreamField, whose value is the index here.
constexpr uint32_t bytestream::*kFields[] = {&bytestream::bytesRead, &bytestream::bytesWritten, &bytestream::isOpen,
                                             &bytestream::readable,  &bytestream::writable,     &bytestream::openCount};

// The close operation may still need the impl, so it runs before freeImpl. streamClose can check
// the handle here because rcRelease marks the block as destroyed only after this returns.
void streamDestroy(void* payload) {
    auto& stream = *static_cast<bytestream*>(payload);
    if (stream.isOpen) streamClose(&stream);
    if (stream.ops->freeImpl) stream.ops->freeImpl(stream);
    stream.~bytestream();
}

constexpr rcTypeDesc kStreamType = {.name = "bytestream", .destroy = streamDestroy};

// False for null. Any other pointer that is no live stream ends the process.
bool exists(const bytestream* stream) {
    if (stream) rcCheck(stream);
    return stream != nullptr;
}

// How every call starts. False for a null stream.
bool beginCall(bytestream* stream) {
    if (!exists(stream)) return false;
    streamSetError(*stream, kStreamOk);
    return true;
}

// Sets the code directly and returns the 0 items that the caller passes on.
size_t refuse(bytestream& stream, streamErrorCode code) {
    stream.error = code;
    return 0;
}

// Reading and writing differ only in their permission, their operation and their counter.
template <class Bytes>
size_t transfer(bytestream& stream, bool permitted, size_t (*operation)(bytestream&, Bytes*, size_t), uint32_t& counter,
                Bytes* items, size_t itemSize, size_t itemCount) {
    if (!permitted) return refuse(stream, kStreamWrongDirection);
    if (!operation) return refuse(stream, kStreamNotImplemented);
    // Comes before the pointer check, so an empty transfer with null items is no error, and it
    // leaves a closed stream closed.
    if (itemSize == 0 || itemCount == 0) return 0;
    // The division tests whether itemSize * itemCount would overflow without computing the
    // product.
    if (!items || itemCount > SIZE_MAX / itemSize) return refuse(stream, kStreamInvalidArgument);
    if (streamOpen(&stream) != kStreamOk) return 0;

    // Only whole items count: if 10 bytes move with an itemSize of 4, the result is 2 and the
    // counter grows by 8.
    const size_t moved = operation(stream, items, itemSize * itemCount) / itemSize;
    counter += static_cast<uint32_t>(moved * itemSize);
    return moved;
}

}  // namespace

// The stream keeps a pointer to `ops`, which must therefore outlive it. `impl` is handed to the
// kind's operations and ends with freeImpl. The remaining fields start at zero, so the stream is
// closed.
Shared<bytestream> streamCreate(const streamOps& ops, void* impl, bool readable, bool writable) {
    auto stream = makeShared<bytestream>(kStreamType);
    stream->ops = &ops;
    stream->impl = impl;
    stream->readable = readable;
    stream->writable = writable;
    return stream;
}

streamErrorCode streamOpen(bytestream* stream) {
    if (!beginCall(stream)) return kStreamInvalidHandle;
    // Opening an open stream succeeds without resetting its counters, which lets transfer call
    // this before each operation.
    if (stream->isOpen) return kStreamOk;
    stream->bytesRead = stream->bytesWritten = 0;
    if (stream->ops->open) stream->error = stream->ops->open(*stream);
    // beginCall has set the error to kStreamOk, so a kind without an open operation counts as
    // opened.
    if (stream->error == kStreamOk) {
        stream->isOpen = true;
        ++stream->openCount;
    }
    return stream->error;
}

streamErrorCode streamClose(bytestream* stream) {
    if (!beginCall(stream)) return kStreamOk;
    // The flag falls before the operation runs, so a failed close is not tried again when the
    // stream is destroyed. A second close reports kStreamNotOpen.
    if (!std::exchange(stream->isOpen, false)) {
        stream->error = kStreamNotOpen;
    } else if (stream->ops->close) {
        stream->error = stream->ops->close(*stream);
    }
    return stream->error;
}

size_t streamRead(bytestream* stream, void* items, size_t itemSize, size_t itemCount) {
    if (!beginCall(stream)) return 0;
    return transfer(*stream, stream->readable, stream->ops->read, stream->bytesRead, items, itemSize, itemCount);
}

size_t streamWrite(bytestream* stream, const void* items, size_t itemSize, size_t itemCount) {
    if (!beginCall(stream)) return 0;
    return transfer(*stream, stream->writable, stream->ops->write, stream->bytesWritten, items, itemSize, itemCount);
}

// Reads and discards, so it also works for kinds that cannot seek, but needs read permission. With
// 30 bytes left, skipping 10 items of 4 bytes returns 7 and leaves the error of the short read.
size_t streamSkip(bytestream* stream, size_t itemSize, size_t itemCount) {
    if (!beginCall(stream) || itemSize == 0) return 0;
    const uint64_t wanted = uint64_t{itemSize} * itemCount;
    uint64_t skipped = 0;
    while (skipped < wanted && stream->error == kStreamOk) {
        char piece[kPieceBytes];
        skipped +=
            streamRead(stream, piece, 1, static_cast<size_t>(std::min<uint64_t>(sizeof piece, wanted - skipped)));
    }
    return static_cast<size_t>(skipped / itemSize);
}

size_t streamReadLine(bytestream* stream, std::span<char> line, char delimiter) {
    if (!beginCall(stream)) return 0;
    // One byte and the NUL are the least that a line can hold.
    if (line.size() < 2) {
        std::ranges::fill(line, '\0');
        return refuse(*stream, kStreamInvalidArgument);
    }
    size_t length = 0;
    while (streamRead(stream, &line[length], 1, 1) == 1 && line[length++] != delimiter) {
        // Reached only if the byte just stored was not the delimiter. With room for 4, "abcd"
        // stores "abc", returns 3 and reports kStreamNoDelimiter, while "ab\n" fits without an
        // error.
        if (length + 1 == line.size()) {
            stream->error = kStreamNoDelimiter;
            break;
        }
    }
    line[length] = '\0';
    return length;
}

// Works in pieces: 3000 bytes move as 1024, 1024 and 952. It ends early on an error of either
// stream.
size_t streamCopy(bytestream* target, bytestream* source, size_t byteCount) {
    if (!beginCall(target)) return 0;
    if (!source) return refuse(*target, kStreamInvalidArgument);
    size_t written = 0;
    while (written < byteCount && target->error == kStreamOk) {
        char piece[kPieceBytes];
        const size_t length = streamRead(source, piece, 1, std::min(sizeof piece, byteCount - written));
        // A short last piece is written before the source's error is looked at, so its bytes are
        // not lost. The write also clears the target's error, so the source's code can be passed
        // on only afterwards.
        written += streamWrite(target, piece, 1, length);
        if (source->error != kStreamOk) {
            streamSetMessage(*target, "%s", streamMessage(source));
            target->error = source->error;
        }
    }
    return written;
}

size_t streamPrintf(bytestream* stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const size_t written = streamVPrintf(stream, format, arguments);
    va_end(arguments);
    return written;
}

size_t streamVPrintf(bytestream* stream, const char* format, va_list arguments) {
    if (!beginCall(stream)) return 0;
    va_list measured;
    // Measuring uses up an argument list, and the second vsnprintf needs a fresh one.
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    if (length < 0) return refuse(*stream, kStreamInvalidArgument);

    Shared<char>& text = stream->printfBuffer;
    // The buffer is kept between calls and replaced only when too small. Five characters need 6
    // bytes with the NUL, so a block of 5 is replaced and one of 6 is reused.
    if (!text || rcSize(text.get()) <= length) text = Shared(static_cast<char*>(rcAlloc(length + 1)));
    std::vsnprintf(text.get(), static_cast<size_t>(length) + 1, format, arguments);
    return streamWrite(stream, text.get(), 1, static_cast<size_t>(length));
}

streamErrorCode streamError(const bytestream* stream) { return exists(stream) ? stream->error : kStreamInvalidHandle; }

const char* streamErrorText(int32_t code) {
    return code >= 0 && code < std::ssize(kErrorTexts) ? kErrorTexts[code] : "Operation failed (unknown error code.)";
}

// Leaves the error as it is, so it can be called repeatedly after a failure. A null stream gives
// the text of kStreamInvalidHandle.
const char* streamMessage(const bytestream* stream) {
    return exists(stream) && stream->message[0] != '\0' ? stream->message : streamErrorText(streamError(stream));
}

uint32_t streamGetField(bytestream* stream, StreamField field) {
    const auto index = static_cast<size_t>(field);
    return beginCall(stream) && index < std::size(kFields) ? stream->*kFields[index] : 0;
}

// Stores the bare value and leaves the error alone. Setting kIsOpen runs neither the open nor the
// close operation.
void streamSetField(bytestream* stream, StreamField field, uint32_t value) {
    const auto index = static_cast<size_t>(field);
    if (exists(stream) && index < std::size(kFields)) stream->*kFields[index] = value;
}

// Other codes keep the message, so a kind of stream may set its details before it returns the
// code.
void streamSetError(bytestream& stream, streamErrorCode code) {
    stream.error = code;
    if (code == kStreamOk) stream.message[0] = '\0';
}

void streamSetMessage(bytestream& stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    streamSetMessageV(stream, format, arguments);
    va_end(arguments);
}

// Text beyond 79 characters is cut.
void streamSetMessageV(bytestream& stream, const char* format, va_list arguments) {
    std::vsnprintf(stream.message, sizeof stream.message, format, arguments);
}

}  // namespace zyn
