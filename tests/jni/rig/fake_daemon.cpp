/*
 * Plays the audio daemon's side of the socket on a thread of its own. That thread does all the
 * reading and writing, while the tests only queue audio, set flags or poll for progress, with one
 * mutex guarding what they share. Commands from the client start the stream and ask for the buffer
 * size, and until the stream starts only replies are sent. A single client is served at a time.
 */
#include "jni/rig/fake_daemon.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "jni/rig/await.h"
#include "platform/device_path.h"

namespace halvenmoor::test {
namespace {

constexpr int kSocketBufferBytes = 8192;  // the kernel doubles it, and lets one write exceed it

int listenOnDeviceSocket() {
    sockaddr_un address{.sun_family = AF_UNIX};
    platform::devicePath("/dev/socket/daemon_tolbi").copy(address.sun_path, sizeof address.sun_path - 1);
    // The destructor leaves the socket file in place, and bind fails on an existing path.
    unlink(address.sun_path);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    listen(listener, SOMAXCONN);
    return listener;
}

bool hasUnreadOutput(int connection) {
    int bytes = 0;
    // Only zero or not zero matters here. A failed query, as for a client that has gone, counts as
    // nothing unread.
    return ioctl(connection, TIOCOUTQ, &bytes) == 0 && bytes > 0;
}

}  // namespace

FakeDaemon::FakeDaemon(DaemonManner manner)
    : manner_(std::move(manner)), listener_(listenOnDeviceSocket()), thread_([this] { serve(); }) {}

FakeDaemon::~FakeDaemon() {
    {
        const std::lock_guard lock(mutex_);
        isEnding_ = true;
    }
    // The lock must be released by now, since the thread needs it to see the flag. The sockets are
    // closed only after the join, because the thread uses them until then.
    thread_.join();
    if (client_ >= 0) close(client_);
    close(listener_);
}

void FakeDaemon::send(std::span<const std::byte> bytes) {
    const std::lock_guard lock(mutex_);
    audio_.insert(audio_.end(), bytes.begin(), bytes.end());
}

void FakeDaemon::play(const Samples& samples) {
    send(std::as_bytes(std::span(samples)));
    await("the audio to be read", [&] {
        const std::lock_guard lock(mutex_);
        // An empty queue is not enough: the last bytes may still sit in the kernel, unread by the
        // client.
        return audio_.empty() && !hasUnreadOutput(client_);
    });
}

void FakeDaemon::hangUp() {
    const std::lock_guard lock(mutex_);
    // Takes effect only when the queued audio has been sent.
    hangsUp_ = true;
}

Bytes FakeDaemon::commands(size_t atLeast) const {
    Bytes received;
    await("commands", [&] {
        const std::lock_guard lock(mutex_);
        received = commands_;
        return received.size() >= atLeast;
    });
    return received;
}

void FakeDaemon::awaitListener() const {
    const auto sent = [&] {
        const std::lock_guard lock(mutex_);
        return bytesSent_;
    };
    // The goal is 65536 bytes further on, more than the socket can buffer, so reaching it proves
    // that the client is reading.
    const size_t goal = sent() + 8 * kSocketBufferBytes;
    await("audio to be consumed", [&] { return sent() > goal; });
}

void FakeDaemon::serve() {
    // The lock is released before each poll, which lets the tests in. The short timeout makes the
    // loop notice what they have queued.
    for (pollfd event{.fd = listener_};; poll(&event, 1, /*timeout ms=*/1)) {
        const std::lock_guard lock(mutex_);
        if (isEnding_) return;
        if (client_ < 0 && (client_ = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK)) >= 0) {
            setsockopt(client_, SOL_SOCKET, SO_SNDBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
        }
        if (client_ >= 0 && !readCommands()) {
            close(std::exchange(client_, -1));
            isStreaming_ = false;
            reply_.clear();
            if (!manner_.loop.empty()) audio_.clear();  // what a test has queued is for the next client
        }
        if (isStreaming_ && audio_.empty()) {
            const auto loop = std::as_bytes(std::span(manner_.loop));
            audio_.assign(loop.begin(), loop.end());
            // Only the sending side is shut, so the client sees the end of the stream while its
            // commands can still be read.
            if (hangsUp_) shutdown(client_, SHUT_WR);
        }
        std::vector<std::byte>& output = isStreaming_ ? audio_ : reply_;
        write(output);
        // Asking for POLLOUT with nothing to send would make poll return at once, again and again.
        const bool isEager = !output.empty() && !manner_.dribbles;
        event = {.fd = client_ < 0 ? listener_ : client_,
                 .events = static_cast<short>(POLLIN | (isEager ? POLLOUT : 0))};
    }
}

// False when the client has gone.
bool FakeDaemon::readCommands() {
    uint8_t byte = 0;
    ssize_t result = 0;
    while ((result = read(client_, &byte, 1)) == 1) {
        commands_.push_back(byte);
        // The byte after 0xFA is a gain, whatever its value. Without this, a gain of 0xFF would
        // start the stream.
        if (std::exchange(expectsGain_, false)) continue;
        expectsGain_ = byte == 0xFA;
        if (byte == 0xFF) isStreaming_ = true;
        if (byte != 0xFE || !manner_.bufferBytes) continue;
        // The highest byte goes first: 33 is sent as 0, 0, 0, 33.
        for (const int shift : {24, 16, 8, 0}) reply_.push_back(static_cast<std::byte>(*manner_.bufferBytes >> shift));
    }
    // EAGAIN means no more commands for now, while a read of 0 means that the client has closed.
    return result < 0 && errno == EAGAIN;
}

// A dribbled piece waits until the last has been read, so that every read does come back short.
void FakeDaemon::write(std::vector<std::byte>& queue) {
    if (queue.empty() || (manner_.dribbles && hasUnreadOutput(client_))) return;
    // Dribbled replies go out in 1 to 3 bytes, so the four-byte size never arrives in one piece.
    const size_t piece = manner_.dribbles ? 1 + random_() % (&queue == &reply_ ? 3 : 7) : kSocketBufferBytes;
    const ssize_t sent = ::send(client_, queue.data(), std::min(piece, queue.size()), MSG_NOSIGNAL);
    if (sent <= 0) return;
    queue.erase(queue.begin(), queue.begin() + sent);
    bytesSent_ += static_cast<size_t>(sent);
}

}  // namespace halvenmoor::test
