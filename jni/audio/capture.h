// The client of the audio daemon, which owns the microphone and streams it one period at a time.
#pragma once

#include <functional>
#include <memory>

#include "jni/audio/daemon_socket.h"
#include "jni/log/jnilog.h"

// The daemon cannot be asked for its format: it is always mono 16-bit PCM at 16000 Hz.
struct TQRAudioCapture {
    uint32_t channels = 1;
    uint32_t rate = 16000;
    uint32_t period_size = 0;  // samples
    uint32_t sample_size = sizeof(int16_t);
    uint32_t format = 2;  // signed 16-bit
    uint32_t start_threshold = 0;
    uint32_t stop_threshold = 0;
    uint32_t silence_threshold = 0;

    halvenmoor::DaemonSocket socket;
    std::unique_ptr<int16_t[]> period;
    size_t bytesGathered = 0;  // of the next period
    bool broken = false;       // the stream has ended, and no period will come
    halvenmoor::LogFunction log = nullptr;
};

// Connects, sets the gain and starts the stream. Null on failure, which includes three seconds without an answer.
ZYN_API TQRAudioCapture* TQRAudioCaptureOpen(int32_t gain, halvenmoor::LogFunction log);

// The next period, valid until the next call. Null when the stream is broken, or when the period is still incomplete
// after a tenth of a second; the next call then goes on with it.
ZYN_API const int16_t* TQRAudioCaptureSample(TQRAudioCapture* capture);

// Both give 1 when the command was written, 0 when it was not, and -1 without a capture.
ZYN_API int TQRAudioCaptureSetGain(TQRAudioCapture* capture, int32_t gain);
ZYN_API int TQRAudioCaptureTrigger(TQRAudioCapture* capture);

// One of the first eight fields, by its name. All bits are set when there is no such thing.
ZYN_API uint32_t TQRAudioCaptureGetParam(const TQRAudioCapture* capture, const char* name);

// Stops the stream and frees the capture. Accepts null.
ZYN_API void TQRAudioCaptureClose(TQRAudioCapture* capture);

namespace halvenmoor {

struct CaptureCloser {
    void operator()(TQRAudioCapture* capture) const { TQRAudioCaptureClose(capture); }
};
using CapturePtr = std::unique_ptr<TQRAudioCapture, CaptureCloser>;

// TQRAudioCaptureOpen for a caller who may have to give up sooner. It is asked whenever the daemon has kept it waiting
// for a tenth of a second.
CapturePtr openCapture(int32_t gain, LogFunction log, const std::function<bool()>& givesUp);

}  // namespace halvenmoor
