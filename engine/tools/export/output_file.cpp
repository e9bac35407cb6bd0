/*
 * Passes bytes and formatted text to an optional stream, with one failure flag shared by all steps
 * from open() to close().
 */
#include "tools/export/output_file.h"

#include "runtime/io/file_stream.h"

namespace zyn {

OutputFile::OutputFile(const char* path) {
    if (path) stream_ = fileStreamCreate(path, "w");
}

bool OutputFile::open() {
    if (stream_) failed_ = streamOpen(stream_.get()) != kStreamOk;
    return !failed_;
}

void OutputFile::write(std::span<const uint8_t> bytes) {
    if (takesData()) failed_ = streamWrite(stream_.get(), bytes.data(), 1, bytes.size()) != bytes.size();
}

void OutputFile::print(const char* format, ...) {
    if (!takesData()) return;
    va_list arguments;
    va_start(arguments, format);
    streamVPrintf(stream_.get(), format, arguments);
    va_end(arguments);
    failed_ = streamError(stream_.get()) != kStreamOk;
}

bool OutputFile::close() {
    // The stream is closed even after a failure, and success here does not clear the flag.
    if (stream_ && streamClose(stream_.get()) != kStreamOk) failed_ = true;
    return !failed_;
}

}  // namespace zyn
