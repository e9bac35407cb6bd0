// A stream of bytes that several writers can share; the last reference closes it.
//
// A stream opens itself on the first read or write. Every call first clears the error, which therefore always
// describes the last call. A null stream is accepted and does nothing. A writer that must know whether its bytes
// arrived calls streamClose itself, since the last release has nobody to tell.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/base/heap.h"
#include "runtime/io/counted_block.h"

namespace zyn {

enum streamErrorCode : int32_t {
    kStreamOk,
    kStreamEnd,
    kStreamFailed,
    kStreamNotOpen,
    kStreamNotFound,
    kStreamOutOfMemory,
    kStreamWrongDirection,
    kStreamInterrupted,
    kStreamInvalidArgument,
    kStreamInvalidMode,
    kStreamCannotReopen,
    kStreamInvalidHandle,
    kStreamNotImplemented,
    kStreamNoDelimiter,
    kStreamUnsupportedFormat,
    kStreamOverrun,
    kStreamUnderrun,
};

struct bytestream;

// One kind of stream. Any operation may be null. read and write return the bytes moved and set the error themselves.
struct streamOps {
    const char* name;
    streamErrorCode (*open)(bytestream&);
    streamErrorCode (*close)(bytestream&);
    void (*freeImpl)(bytestream&);
    size_t (*read)(bytestream&, void* bytes, size_t count);
    size_t (*write)(bytestream&, const void* bytes, size_t count);
};

struct bytestream {
    const streamOps* ops;
    streamErrorCode error;
    void* impl;
    uint32_t bytesRead;  // since the last open
    uint32_t bytesWritten;
    uint32_t openCount;
    uint32_t isOpen;
    uint32_t readable;
    uint32_t writable;
    Shared<char> printfBuffer;
    char message[80];  // details of the last failure, if any
};

enum class StreamField { kBytesRead, kBytesWritten, kIsOpen, kReadable, kWritable, kOpenCount };

Shared<bytestream> streamCreate(const streamOps& ops, void* impl, bool readable, bool writable);

streamErrorCode streamOpen(bytestream* stream);

// The stream is closed afterwards, even when this fails.
streamErrorCode streamClose(bytestream* stream);

// Each returns the number of whole items.
size_t streamRead(bytestream* stream, void* items, size_t itemSize, size_t itemCount);
size_t streamWrite(bytestream* stream, const void* items, size_t itemSize, size_t itemCount);
size_t streamSkip(bytestream* stream, size_t itemSize, size_t itemCount);

// Stores the bytes up to and including the delimiter, then a NUL. Returns their number.
size_t streamReadLine(bytestream* stream, std::span<char> line, char delimiter);

// Each returns the bytes written. streamCopy passes an error of the source, its end included, on to the target.
size_t streamCopy(bytestream* target, bytestream* source, size_t byteCount);
[[gnu::format(printf, 2, 3)]] size_t streamPrintf(bytestream* stream, const char* format, ...);
size_t streamVPrintf(bytestream* stream, const char* format, va_list arguments);

streamErrorCode streamError(const bytestream* stream);
const char* streamErrorText(int32_t code);
inline bool streamAtEnd(const bytestream* stream) { return streamError(stream) == kStreamEnd; }

// The details of the last failure, or else the fixed text of its code.
const char* streamMessage(const bytestream* stream);

// Reading a field clears the error, like any other call.
uint32_t streamGetField(bytestream* stream, StreamField field);
void streamSetField(bytestream* stream, StreamField field, uint32_t value);

// For the kinds of stream.
void streamSetError(bytestream& stream, streamErrorCode code);
[[gnu::format(printf, 2, 3)]] void streamSetMessage(bytestream& stream, const char* format, ...);
void streamSetMessageV(bytestream& stream, const char* format, va_list arguments);
inline void* streamImpl(const bytestream& stream) { return stream.impl; }
inline const streamOps* streamGetOps(const bytestream& stream) { return stream.ops; }

}  // namespace zyn
