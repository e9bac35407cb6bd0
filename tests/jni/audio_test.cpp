/*
 * Checks the audio capture client against a fake daemon on a Unix socket, and the recorder that
 * writes WAVE files. A capture test usually creates its FakeDaemon first, since opening a capture
 * connects to the socket that the daemon binds. Audio is then queued on the daemon and polled out
 * of the capture one period at a time. The recording tests follow the frame counts that writing
 * returns and the bytes left on the card.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "jni/audio/capture.h"
#include "jni/audio/recording.h"
#include "jni/rig/await.h"
#include "jni/rig/fake_daemon.h"

namespace halvenmoor::test {
namespace {

using Capture = DeviceTest;

// Polls, because the capture returns null while a period is incomplete. The samples are copied
// out, so a result does not depend on later calls.
Samples nextPeriod(TQRAudioCapture& capture) {
    const int16_t* samples = nullptr;
    await("a period", [&] { return (samples = TQRAudioCaptureSample(&capture)) != nullptr; });
    return {samples, samples + capture.period_size};
}

TEST_F(Capture, SpeaksTheDaemonsProtocol) {
    const FakeDaemon daemon;
    CapturePtr capture(TQRAudioCaptureOpen(47, jnilog));
    ASSERT_TRUE(capture);
    EXPECT_EQ(log_.text(), "Capturing audio: 1 ch, 16000 hz, 512 samples/frame (32001 uS/frame), gain 47");
    EXPECT_EQ(TQRAudioCaptureGetParam(capture.get(), "rate"), 16000u);
    EXPECT_EQ(TQRAudioCaptureGetParam(capture.get(), "period_size"), 512u);
    // Parameter names are case-sensitive, and an unknown one gives UINT32_MAX.
    EXPECT_EQ(TQRAudioCaptureGetParam(capture.get(), "Rate"), UINT32_MAX);
    EXPECT_EQ(TQRAudioCaptureSetGain(capture.get(), -7), 1);
    capture.reset();
    // The first five bytes come from opening: 0xFE asks for the buffer size, 0xFA carries the gain
    // 47 as 9, and 0xFF starts the stream. The second 0xFA carries -7 as 0xFF, a signed -1. The
    // final 0 is sent by closing, so the capture must be reset before this line.
    EXPECT_EQ(daemon.commands(8), (Bytes{0xFE, 0xFA, 0x09, 0xFD, 0xFF, 0xFA, 0xFF, 0x00}));
    EXPECT_EQ(TQRAudioCaptureSetGain(nullptr, 5), -1);
}

TEST_F(Capture, GathersDribbledBytesIntoWholePeriods) {
    // An odd buffer size: 33 bytes hold 16 whole samples. The audio is twelve times that, so the
    // loop below ends exactly on a period.
    FakeDaemon daemon({.bufferBytes = 33, .dribbles = true});
    const Samples audio = zyn::test::noise(16 * 12, 9000);
    daemon.send(std::as_bytes(std::span(audio)));
    const CapturePtr capture(TQRAudioCaptureOpen(0, jnilog));
    ASSERT_TRUE(capture);

    Samples received;
    while (received.size() < audio.size()) received = zyn::test::joined({received, nextPeriod(*capture)});
    EXPECT_EQ(received, audio);
}

TEST_F(Capture, KeepsHalfASampleThroughAStallAndReportsTheEndOnce) {
    FakeDaemon daemon({.bufferBytes = 4});
    const CapturePtr capture(TQRAudioCaptureOpen(0, jnilog));
    const Samples audio = {0x0102, 0x0304};
    const auto bytes = std::as_bytes(std::span(audio));

    // A period is 4 bytes, or two samples. Three bytes leave the second sample split, and its
    // first half must survive until the last byte arrives.
    daemon.send(bytes.first(3));
    await("three bytes", [&] { return TQRAudioCaptureSample(capture.get()) || capture->bytesGathered == 3; });
    EXPECT_EQ(TQRAudioCaptureSample(capture.get()), nullptr);
    daemon.send(bytes.subspan(3));
    EXPECT_EQ(nextPeriod(*capture), audio);

    daemon.hangUp();
    await("the end", [&] { return TQRAudioCaptureSample(capture.get()) || capture->broken; });
    EXPECT_EQ(TQRAudioCaptureSample(capture.get()), nullptr);
    EXPECT_EQ(linesWith("Audio device capture failed 0"), 1u);
}

TEST_F(Capture, SurvivesWritingToADeadDaemon) {
    std::optional<FakeDaemon> daemon(std::in_place);
    CapturePtr capture(TQRAudioCaptureOpen(0, jnilog));
    // Destroying the daemon closes both of its sockets. A write to a closed peer raises SIGPIPE by
    // default, which would end the whole test process.
    daemon.reset();
    EXPECT_EQ(TQRAudioCaptureTrigger(capture.get()), 0);
    capture.reset();
    EXPECT_TRUE(log_.contains("Audio device stop failed -1"));
}

TEST_F(Capture, RefusesDaemonsThatAreOfNoUse) {
    // This must come before any FakeDaemon: a daemon leaves its socket file behind, and connecting
    // to that would be refused with another error than a missing file.
    EXPECT_EQ(TQRAudioCaptureOpen(0, jnilog), nullptr);
    EXPECT_TRUE(log_.contains("connect() failed (No such file or directory)"));
    const std::string logged = log_.text();
    EXPECT_EQ(TQRAudioCaptureOpen(0, nullptr), nullptr);
    EXPECT_EQ(log_.text(), logged) << "without a log function it fails silently";

    // No value means that the daemon never answers the size request, so the read has to time out.
    const std::pair<std::optional<uint32_t>, const char*> kCases[] = {
        {0, "Unable to allocate 0 bytes"},
        {1, "Unable to allocate 1 bytes"},
        {UINT32_MAX - 8, "Unable to allocate 4294967287 bytes"},
        {std::nullopt, "Audio device get buffer size read failed -1 (Connection timed out)"},
    };
    for (const auto& [bufferBytes, line] : kCases) {
        const FakeDaemon daemon({.bufferBytes = bufferBytes});
        EXPECT_EQ(TQRAudioCaptureOpen(0, jnilog), nullptr);
        EXPECT_TRUE(log_.contains(line)) << line;
    }
}

TEST_F(Capture, DoesNotHangOnADaemonThatTakesNoCalls) {
    sockaddr_un address{.sun_family = AF_UNIX};
    // The copy adds no terminator. The last byte of the zeroed path is left alone to serve as one.
    root_.file("dev/socket/daemon_tolbi").copy(address.sun_path, sizeof address.sun_path - 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nobody accepts on this socket, so once its queue is full a further connect gets no answer
    // and has to time out.
    listen(listener, 0);

    // The first callers fill its queue.
    for (int caller = 0; caller < 3; ++caller) EXPECT_FALSE(openCapture(0, jnilog, [] { return true; }));
    EXPECT_TRUE(log_.contains("connect() failed (Connection timed out)"));
    close(listener);
}

using Recording = DeviceTest;

TEST_F(Recording, WritesAWaveFileOfTheGivenFormat) {
    CaptureRecording* recording = open_wav(8000, 2, 1);
    EXPECT_EQ(write_wav(recording, "abcd", 2), 2);
    EXPECT_EQ(write_wav(recording, "ef", 1), 1);
    EXPECT_EQ(close_wav(recording, onCard("out.wav").c_str()), 50);

    using namespace std::string_literals;
    // Writes count frames: 2 channels of 1 byte make a frame of 2 bytes, so 2 + 1 frames are 6
    // bytes of data. With the 44-byte header that is 50, and the RIFF size is 50 - 8 = 0x2A. The
    // byte rate is 8000 * 2 = 0x3E80.
    EXPECT_EQ(zyn::test::readTextFile(onCard("out.wav")),
              "RIFF\x2A\0\0\0WAVEfmt \x10\0\0\0\1\0\2\0\x40\x1F\0\0\x80\x3E\0\0\2\0\x08\0data\6\0\0\0abcdef"s);
}

TEST_F(Recording, HoldsTwentySeconds) {
    // Zeros choose the defaults, and 20 seconds at 16000 Hz are 320000 samples. After 319950 only
    // 50 of the next 100 fit, and a write to a full recording returns a negative number.
    CaptureRecording* recording = open_wav(0, 0, 0);
    const Samples audio(320000 - 50);
    EXPECT_EQ(write_wav(recording, audio.data(), 319950), 319950);
    EXPECT_EQ(write_wav(recording, audio.data(), 100), 50);
    EXPECT_EQ(write_wav(recording, audio.data(), 100), -27);
    EXPECT_EQ(close_wav(recording, onCard("missing/out.wav").c_str()), -1);

    EXPECT_EQ(write_wav(nullptr, audio.data(), 1), -22);
    EXPECT_EQ(close_wav(nullptr, ""), -22);
    EXPECT_EQ(open_wav(0, 256, 256), nullptr);
}

}  // namespace
}  // namespace halvenmoor::test
