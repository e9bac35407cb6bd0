#include "jni/audio/daemon_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/device_path.h"

namespace halvenmoor {
namespace {

using Progress = DaemonSocket::Progress;

constexpr char kSocketPath[] = "/dev/socket/daemon_tolbi";

Progress withReason(Progress progress, int reason) {
    errno = reason;
    return progress;
}

bool isTransient(int error) { return error == EAGAIN || error == EINTR; }

}  // namespace

DaemonSocket::DaemonSocket() : descriptor_(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}

DaemonSocket::~DaemonSocket() {
    if (exists()) close(descriptor_);
}

Progress DaemonSocket::connect() {
    const std::string path = platform::devicePath(kSocketPath);
    sockaddr_un address{.sun_family = AF_UNIX};
    if (path.size() >= sizeof address.sun_path) return withReason(Progress::kFailed, ENAMETOOLONG);
    path.copy(address.sun_path, path.size());

    if (::connect(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return Progress::kDone;
    }
    if (!isTransient(errno)) return Progress::kFailed;
    // The daemon's queue of callers is full, and nothing signals when it no longer is.
    std::this_thread::sleep_for(kSlice);
    return withReason(Progress::kPending, ETIMEDOUT);
}

bool DaemonSocket::send(std::initializer_list<uint8_t> command) {
    do {
        lastResult_ = ::send(descriptor_, command.begin(), command.size(), MSG_NOSIGNAL);
    } while (lastResult_ < 0 && errno == EINTR);
    return lastResult_ == std::ssize(command);
}

Progress DaemonSocket::receive(std::span<std::byte> buffer, size_t& filled) {
    const auto deadline = std::chrono::steady_clock::now() + kSlice;
    while (filled < buffer.size()) {
        lastResult_ = read(descriptor_, &buffer[filled], buffer.size() - filled);
        if (lastResult_ > 0) {
            filled += static_cast<size_t>(lastResult_);
        } else if (lastResult_ == 0) {
            return withReason(Progress::kFailed, ECONNRESET);
        } else if (!isTransient(errno)) {
            return Progress::kFailed;
        } else if (!awaitInput(deadline)) {
            return withReason(Progress::kPending, ETIMEDOUT);
        }
    }
    return Progress::kDone;
}

// False once the deadline has passed. Whatever else ends the wait is left for the next read to find.
bool DaemonSocket::awaitInput(std::chrono::steady_clock::time_point deadline) const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd input{.fd = descriptor_, .events = POLLIN};
    return left.count() > 0 && poll(&input, 1, static_cast<int>(left.count())) != 0;
}

}  // namespace halvenmoor
