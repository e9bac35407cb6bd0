// What the worker does with one session's audio: the command cycle, put into effect.
#pragma once

#include <span>

#include "jni/audio/recording.h"
#include "jni/session/session.h"
#include "jni/worker/command_cycle.h"
#include "jni/worker/java_callbacks.h"

namespace halvenmoor {

// If "/sdcard/recogCapture.wav" exists when a wake phrase is heard, the command window's audio is written there.
class Listening {
public:
    Listening(TQRSession& session, JavaCallbacks& java) : session_(session), java_(java) {}

    CommandCycle& cycle() { return cycle_; }

    // A window does not outlast a pause: one that was open ends before anything of the new stream is heard.
    void beginStream(uint32_t windowPeriods);

    void hear(std::span<const int16_t> period);

    // Acts as if the recogniser that listens had reported kWindowOpened.
    void trigger();

    // Reports what the recogniser was still holding back.
    void endStream();

private:
    struct RecordingWriter {
        void operator()(CaptureRecording* recording) const;
    };

    zynRecog* chooseRecognizer();
    void countPeriod();
    void actOn(const char* result);
    void reset(zynRecog* recog, const char* failureLine);
    void startRecording();

    TQRSession& session_;  // may be gone by the time that this object is destroyed
    JavaCallbacks& java_;
    CommandCycle cycle_;
    bool streamIsNew_ = false;
    std::unique_ptr<CaptureRecording, RecordingWriter> recording_;
};

}  // namespace halvenmoor
