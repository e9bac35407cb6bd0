// An audio daemon on the real socket, run by a thread of the test, that can be made to misbehave.
#pragma once

#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "jni/rig/device.h"

namespace halvenmoor::test {

struct DaemonManner {
    std::optional<uint32_t> bufferBytes = kPeriod * sizeof(int16_t);  // without, it never answers
    bool dribbles = false;                                            // sends 1 to 7 bytes at a time
    Samples loop;                                                     // played for ever to every client
};

// Serves one client after the other.
class FakeDaemon {
public:
    explicit FakeDaemon(DaemonManner manner = {});
    ~FakeDaemon();

    // Queues the bytes, which go out once a client has started the stream.
    void send(std::span<const std::byte> bytes);

    // Returns when the client has read all of it.
    void play(const Samples& samples);

    // Ends the stream, behind what is queued.
    void hangUp();

    // All that the clients have sent, as soon as it is at least so long.
    Bytes commands(size_t atLeast = 0) const;

    // Returns when a client has read more than the socket can have held.
    void awaitListener() const;

private:
    void serve();
    bool readCommands();
    void write(std::vector<std::byte>& queue);

    const DaemonManner manner_;
    const int listener_;

    mutable std::mutex mutex_;
    int client_ = -1;
    bool expectsGain_ = false;
    bool isStreaming_ = false;
    bool hangsUp_ = false;
    bool isEnding_ = false;
    Bytes commands_;
    std::vector<std::byte> reply_;
    std::vector<std::byte> audio_;
    size_t bytesSent_ = 0;
    std::minstd_rand random_;

    std::thread thread_;
};

}  // namespace halvenmoor::test
