#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runtime/objects/object_block.h"

namespace zyn::test {

TempFolder::TempFolder() : path_(std::filesystem::temp_directory_path() / "halvenmoor-XXXXXX") {
    if (!mkdtemp(path_.data())) throw std::runtime_error("cannot create " + path_);
}

// Not std::filesystem: in a 32-bit process it may fail on the 64-bit offsets of directory entries.
TempFolder::~TempFolder() { [[maybe_unused]] const int status = std::system(("rm -rf '" + path_ + "'").c_str()); }

Fifo::Fifo(std::string path) : path_(std::move(path)) {
    if (mkfifo(path_.c_str(), 0666) != 0) throw std::runtime_error("cannot make " + path_);
    const int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0) throw std::runtime_error("cannot read " + path_);
    peer_ = std::thread([this, reader] { serve(reader); });
}

Fifo::~Fifo() {
    done_ = true;
    peer_.join();
}

void Fifo::serve(int reader) {
    constexpr auto kPause = std::chrono::milliseconds(5);
    while (!done_) {
        char drained[4096];
        for (ssize_t bytes; (bytes = read(reader, drained, sizeof drained)) > 0;) bytesWritten_ += bytes;
        if (const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) close(writer);
        std::this_thread::sleep_for(kPause);
    }
    close(reader);
}

std::string readTextFile(const std::string& path) {
    const std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

Bytes readFile(const std::string& path) {
    const std::string contents = readTextFile(path);
    return {contents.begin(), contents.end()};
}

void writeFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

Bytes imageOf(const ObjectList& objects) {
    WireWriter out;
    for (const typedObject& object : objects) {
        if (!objWriteBlock(nullptr, object, out))
            throw std::runtime_error(std::string("cannot store ") + object.type->typeName);
    }
    return {out.bytes().begin(), out.bytes().end()};
}

Bytes storedBytes(const objType& type, const void* record) {
    WireWriter out;
    if (!objDataWrite(nullptr, type, record, out))
        throw std::runtime_error(std::string("cannot store ") + type.typeName);
    return {out.bytes().begin(), out.bytes().end()};
}

size_t MemorySource::read(void* buffer, size_t itemSize, size_t itemCount, void* source, int* status) {
    auto& self = *static_cast<MemorySource*>(source);
    const size_t items = std::min({itemCount, self.rest.size() / itemSize, self.maxBytesPerCall / itemSize});
    std::copy_n(self.rest.begin(), items * itemSize, static_cast<uint8_t*>(buffer));
    self.rest = self.rest.subspan(items * itemSize);
    if (status) *status = items < itemCount && self.rest.size() < itemSize ? ZYN_READ_END : ZYN_READ_OK;
    return items;
}

ObjectList readImage(zynSession_t* session, std::span<const uint8_t> image) {
    MemorySource source{image};
    return ObjectList(objReadFunc(session, MemorySource::read, &source));
}

}  // namespace zyn::test
