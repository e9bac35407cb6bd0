#include "runtime/io/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/regular_file.h"

namespace zyn {
namespace {

// What fopen makes of a mode, by its first letter.
std::optional<int> openFlagsOf(const char* mode) {
    switch (mode[0]) {
        case 'r':
            return O_RDONLY;
        case 'w':
            return O_WRONLY | O_CREAT | O_TRUNC;
        case 'a':
            return O_WRONLY | O_CREAT | O_APPEND;
        default:
            return std::nullopt;
    }
}

constexpr mode_t kAnyoneMayReadAndWrite = 0666;  // as fopen, before the umask

}  // namespace

File File::open(const char* path, const char* mode) {
    const std::optional<int> flags = path && mode ? openFlagsOf(mode) : std::nullopt;
    if (!flags) {
        errno = EINVAL;
        return {};
    }
    // What is read must be a regular file: a device may never end. Output may go to one, as to /dev/null.
    const int descriptor = *flags == O_RDONLY ? platform::openRegularFile(path, *flags)
                                              : platform::openWithoutWaiting(path, *flags, kAnyoneMayReadAndWrite);
    if (descriptor < 0) return {};
    std::FILE* file = fdopen(descriptor, mode);
    if (!file) ::close(descriptor);
    return File(file);
}

std::optional<uint64_t> File::bytesLeftIn(std::FILE* file) {
    struct stat status {};
    const long position = std::ftell(file);
    if (position < 0 || fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return status.st_size > position ? static_cast<uint64_t>(status.st_size - position) : 0;
}

}  // namespace zyn
