#include "jni/audio/recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/regular_file.h"
#include "zyn/audio.h"

// The image of the file. Until it is closed, riffSize is the capacity and dataSize the fill, both in frames.
struct CaptureRecording {
    zynWaveHeader header;
    uint8_t data[640000];
};

namespace {

constexpr uint32_t kBitsPerByte = 8;
constexpr uint32_t kHeaderBytesInRiffSize = sizeof(zynWaveHeader) - offsetof(zynWaveHeader, formType);
constexpr mode_t kAnyoneMayReadAndWrite = 0666;

}  // namespace

CaptureRecording* open_wav(uint32_t rate, uint16_t channels, uint16_t bytesPerSample) {
    zynWaveHeader header = wav_default;
    if (rate != 0) header.sampleRate = rate;
    if (channels != 0) header.channels = channels;
    const uint32_t sampleBytes = bytesPerSample != 0 ? bytesPerSample : header.bitsPerSample / kBitsPerByte;
    const uint32_t frameBytes = sampleBytes * header.channels;
    if (std::max(frameBytes, sampleBytes * kBitsPerByte) > UINT16_MAX) return nullptr;

    header.bitsPerSample = static_cast<uint16_t>(sampleBytes * kBitsPerByte);
    header.blockAlign = static_cast<uint16_t>(frameBytes);
    header.byteRate = header.sampleRate * frameBytes;
    header.riffSize = sizeof CaptureRecording::data / frameBytes;

    auto* recording = new (std::nothrow) CaptureRecording;
    if (recording) recording->header = header;
    return recording;
}

int write_wav(CaptureRecording* recording, const void* frames, uint32_t frameCount) {
    if (!recording) return -EINVAL;
    zynWaveHeader& header = recording->header;
    const uint32_t stored = std::min(frameCount, header.riffSize - header.dataSize);
    if (stored == 0) return -EFBIG;
    std::memcpy(&recording->data[header.dataSize * header.blockAlign], frames, stored * header.blockAlign);
    header.dataSize += stored;
    return static_cast<int>(stored);
}

int close_wav(CaptureRecording* recording, const char* path) {
    if (!recording) return -EINVAL;
    const std::unique_ptr<CaptureRecording> owner(recording);
    // Only into a regular file: a FIFO put at the path would hold the worker in the open.
    const int file = platform::openRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC, kAnyoneMayReadAndWrite);
    if (file < 0) return file;

    zynWaveHeader& header = recording->header;
    header.dataSize *= header.blockAlign;
    header.riffSize = header.dataSize + kHeaderBytesInRiffSize;
    const ssize_t written = write(file, recording, sizeof header + header.dataSize);
    close(file);
    return static_cast<int>(written);
}
