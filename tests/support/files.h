// Files and file images for tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/objects/object_list.h"

namespace zyn::test {

using Bytes = std::vector<uint8_t>;

// A fresh folder that disappears with all its contents.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// A FIFO made at a path, with a peer that keeps a reader on it, drains what is written and now and then opens the
// writing end and closes it again. So nothing that opens the path waits for long, and what it wrote can be counted.
class Fifo {
public:
    explicit Fifo(std::string path);
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    ~Fifo();

    const std::string& path() const { return path_; }
    int64_t bytesWritten() const { return bytesWritten_; }

private:
    void serve(int reader);

    std::string path_;
    std::atomic<bool> done_ = false;
    std::atomic<int64_t> bytesWritten_ = 0;
    std::thread peer_;
};

Bytes readFile(const std::string& path);
std::string readTextFile(const std::string& path);
void writeFile(const std::string& path, std::span<const uint8_t> bytes);

// The bytes that an object file with these objects would hold.
Bytes imageOf(const ObjectList& objects);

// The stored fields of one record; two records are equal when these are.
Bytes storedBytes(const objType& type, const void* record);

template <class Record>
Bytes storedBytes(const Record& record) {
    return storedBytes(typeOf<Record>(), &record);
}

// Serves an image through a read callback: pass MemorySource::read, and the source as its context.
struct MemorySource {
    std::span<const uint8_t> rest;
    size_t maxBytesPerCall = SIZE_MAX;

    static size_t read(void* buffer, size_t itemSize, size_t itemCount, void* source, int* status);
};

ObjectList readImage(zynSession_t* session, std::span<const uint8_t> image);

}  // namespace zyn::test
