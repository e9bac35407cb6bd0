// One file of an export. It remembers a failure and writes nothing after it, so a writer need only check close().
// Without a path it is a file that nobody wants: it takes everything and never fails.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/io/byte_stream.h"

namespace zyn {

class OutputFile {
public:
    explicit OutputFile(const char* path);

    [[nodiscard]] bool open();
    void write(std::span<const uint8_t> bytes);
    [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);

    // Whether everything has arrived.
    [[nodiscard]] bool close();

private:
    bool takesData() const { return stream_ && !failed_; }

    Shared<bytestream> stream_;
    bool failed_ = false;
};

}  // namespace zyn
