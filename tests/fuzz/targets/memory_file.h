// For the calls that take a path: a file that never touches the disk.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include "support/files.h"

namespace zyn::test {

class MemoryFile {
public:
    explicit MemoryFile(std::span<const uint8_t> contents = {}) { writeFile(path_, contents); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { close(descriptor_); }

    const char* path() const { return path_.c_str(); }
    Bytes contents() const { return readFile(path_); }

private:
    int descriptor_ = memfd_create("input", 0);
    std::string path_ = "/proc/self/fd/" + std::to_string(descriptor_);
};

}  // namespace zyn::test
