// The connection to the audio daemon. No call waits longer than one slice of time, whatever the daemon does.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace halvenmoor {

class DaemonSocket {
public:
    static constexpr std::chrono::milliseconds kSlice{100};

    // kPending asks for another call. After kPending and kFailed, errno has the reason.
    enum class Progress { kDone, kPending, kFailed };

    DaemonSocket();
    DaemonSocket(const DaemonSocket&) = delete;
    DaemonSocket& operator=(const DaemonSocket&) = delete;
    ~DaemonSocket();

    bool exists() const { return descriptor_ >= 0; }

    Progress connect();

    bool send(std::initializer_list<uint8_t> command);

    // Goes on filling the buffer, whose first `filled` bytes have already arrived.
    Progress receive(std::span<std::byte> buffer, size_t& filled);

    // What the last read or write returned, for the log.
    int lastResult() const { return static_cast<int>(lastResult_); }

private:
    bool awaitInput(std::chrono::steady_clock::time_point deadline) const;

    int descriptor_;
    ssize_t lastResult_ = 0;
};

}  // namespace halvenmoor
