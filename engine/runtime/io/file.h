// An open C file that closes itself.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>

namespace zyn {

class File {
public:
    File() = default;

    // As fopen with "rb", "wb" or "ab", but never waiting on a FIFO or device, and reading regular files only
    // (platform/regular_file.h). On failure the result is false and errno says why. A null path fails.
    static File open(const char* path, const char* mode);
    static File openForReading(const char* path) { return open(path, "rb"); }
    static File openForWriting(const char* path) { return open(path, "wb"); }

    explicit operator bool() const { return file_ != nullptr; }
    std::FILE* get() const { return file_.get(); }

    // The bytes between the position and the end.
    static std::optional<uint64_t> bytesLeftIn(std::FILE* file);

    // A writer must call this and check it: buffered bytes may meet a full disk only now.
    [[nodiscard]] bool close() { return file_ && std::fclose(file_.release()) == 0; }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    explicit File(std::FILE* file) : file_(file) {}

    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace zyn
