#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Says why not in errno.
bool isRegularFile(int file) {
    struct stat status {};
    if (fstat(file, &status) != 0) return false;
    if (S_ISREG(status.st_mode)) return true;
    errno = S_ISDIR(status.st_mode) ? EISDIR : ENXIO;
    return false;
}

bool stopsNonBlocking(int file) {
    const int flags = fcntl(file, F_GETFL);
    return flags != -1 && fcntl(file, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int closeFailed(int file) {
    const int reason = errno;
    close(file);
    errno = reason;
    return -1;
}

}  // namespace

int openWithoutWaiting(const char* path, int flags, mode_t mode) {
    const int file = open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (file < 0) return file;
    const int savedErrno = errno;
    if (isRegularFile(file) && !stopsNonBlocking(file)) return closeFailed(file);
    errno = savedErrno;
    return file;
}

int openRegularFile(const char* path, int flags, mode_t mode) {
    const int file = openWithoutWaiting(path, flags, mode);
    if (file < 0 || isRegularFile(file)) return file;
    return closeFailed(file);
}

}  // namespace platform
