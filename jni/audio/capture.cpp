#include "jni/audio/capture.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

namespace halvenmoor {
namespace {

using Progress = DaemonSocket::Progress;

enum Command : uint8_t { kStop = 0x00, kSetGain = 0xFA, kConfigure = 0xFD, kGetBufferSize = 0xFE, kStart = 0xFF };

constexpr int32_t kGainPerStep = 5;
constexpr uint32_t kMicrosecondsPerSecond = 1'000'000;
constexpr uint32_t kMaxBufferBytes = INT32_MAX - sizeof(TQRAudioCapture);
constexpr auto kSlicesOfPatience = std::chrono::seconds(3) / DaemonSocket::kSlice;

constexpr std::pair<std::string_view, uint32_t TQRAudioCapture::*> kParameters[] = {
    {"channels", &TQRAudioCapture::channels},
    {"rate", &TQRAudioCapture::rate},
    {"period_size", &TQRAudioCapture::period_size},
    {"sample_size", &TQRAudioCapture::sample_size},
    {"format", &TQRAudioCapture::format},
    {"start_threshold", &TQRAudioCapture::start_threshold},
    {"stop_threshold", &TQRAudioCapture::stop_threshold},
    {"silence_threshold", &TQRAudioCapture::silence_threshold},
};

void logNothing(const char*, ...) {}

// The line takes the result of the read or write, and the system's text. Always false.
bool reportFailure(const TQRAudioCapture& capture, const char* line) {
    capture.log(line, capture.socket.lastResult(), std::strerror(errno));
    return false;
}

bool sendOrReport(TQRAudioCapture& capture, Command command, const char* failureLine) {
    return capture.socket.send({command}) || reportFailure(capture, failureLine);
}

template <class Attempt>
bool persist(Attempt attempt, const std::function<bool()>& givesUp) {
    for (int slices = 1;; ++slices) {
        const Progress progress = attempt();
        if (progress != Progress::kPending) return progress == Progress::kDone;
        if (slices == kSlicesOfPatience || givesUp()) return false;
    }
}

bool connectToDaemon(TQRAudioCapture& capture, const std::function<bool()>& givesUp) {
    if (!capture.socket.exists()) {
        capture.log("%Esocket() failed (%s)", std::strerror(errno));
        return false;
    }
    if (persist([&] { return capture.socket.connect(); }, givesUp)) return true;
    capture.log("%Econnect() failed (%s)", std::strerror(errno));
    return false;
}

bool askBufferSize(TQRAudioCapture& capture, const std::function<bool()>& givesUp, uint32_t& bytes) {
    if (!sendOrReport(capture, kGetBufferSize, "%EAudio device get buffer size trigger failed %d (%s)")) return false;
    uint32_t bigEndian = 0;
    size_t filled = 0;
    const auto reply = std::as_writable_bytes(std::span(&bigEndian, 1));
    if (!persist([&] { return capture.socket.receive(reply, filled); }, givesUp)) {
        return reportFailure(capture, "%EAudio device get buffer size read failed %d (%s)");
    }
    bytes = ntohl(bigEndian);
    return true;
}

bool allocatePeriod(TQRAudioCapture& capture, uint32_t bytes) {
    capture.period_size = bytes / capture.sample_size;
    if (capture.period_size > 0 && bytes <= kMaxBufferBytes) {
        capture.period.reset(new (std::nothrow) int16_t[capture.period_size]);
    }
    if (!capture.period) capture.log("%EUnable to allocate %u bytes", bytes);
    return capture.period != nullptr;
}

bool startStream(TQRAudioCapture& capture, int32_t gain) {
    TQRAudioCaptureSetGain(&capture, gain);
    return sendOrReport(capture, kConfigure, "%EAudio device configure failed %d (%s)") &&
           sendOrReport(capture, kStart, "%EAudio device trigger failed %d (%s)");
}

}  // namespace

CapturePtr openCapture(int32_t gain, LogFunction log, const std::function<bool()>& givesUp) {
    auto capture = std::make_unique<TQRAudioCapture>();
    capture->log = log ? log : logNothing;
    uint32_t bufferBytes = 0;
    if (!connectToDaemon(*capture, givesUp) || !askBufferSize(*capture, givesUp, bufferBytes) ||
        !allocatePeriod(*capture, bufferBytes) || !startStream(*capture, gain)) {
        return nullptr;
    }
    capture->log("%ICapturing audio: %u ch, %u hz, %u samples/frame (%u uS/frame), gain %u", capture->channels,
                 capture->rate, capture->period_size,
                 (capture->period_size * kMicrosecondsPerSecond + capture->rate) / capture->rate, gain);
    return CapturePtr(capture.release());
}

}  // namespace halvenmoor

using namespace halvenmoor;

TQRAudioCapture* TQRAudioCaptureOpen(int32_t gain, LogFunction log) {
    return openCapture(gain, log, [] { return false; }).release();
}

const int16_t* TQRAudioCaptureSample(TQRAudioCapture* capture) {
    if (!capture || capture->broken) return nullptr;
    const std::span period(capture->period.get(), capture->period_size);
    const Progress progress = capture->socket.receive(std::as_writable_bytes(period), capture->bytesGathered);
    if (progress == Progress::kFailed) {
        reportFailure(*capture, "%EAudio device capture failed %d (%s)");
        capture->broken = true;
    }
    if (progress != Progress::kDone) return nullptr;
    capture->bytesGathered = 0;
    return period.data();
}

int TQRAudioCaptureSetGain(TQRAudioCapture* capture, int32_t gain) {
    return capture ? capture->socket.send({kSetGain, static_cast<uint8_t>(gain / kGainPerStep)}) : -1;
}

int TQRAudioCaptureTrigger(TQRAudioCapture* capture) { return capture ? capture->socket.send({kStart}) : -1; }

uint32_t TQRAudioCaptureGetParam(const TQRAudioCapture* capture, const char* name) {
    if (!capture || !name) return UINT32_MAX;
    for (const auto& [parameter, field] : kParameters) {
        if (parameter == name) return capture->*field;
    }
    return UINT32_MAX;
}

void TQRAudioCaptureClose(TQRAudioCapture* capture) {
    const std::unique_ptr<TQRAudioCapture> owner(capture);
    if (capture) sendOrReport(*capture, kStop, "%EAudio device stop failed %d (%s)");
}
