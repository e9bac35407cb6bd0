#include "jni/worker/listening.h"

#include <unistd.h>

#include <algorithm>

#include "jni/session/recognition.h"
#include "platform/device_path.h"
#include "zyn/recog_run.h"

namespace halvenmoor {
namespace {

constexpr char kRecordingPath[] = "/sdcard/recogCapture.wav";
constexpr uint32_t kRecordingRate = 16000;

}  // namespace

void Listening::beginStream(uint32_t windowPeriods) {
    cycle_.setWindow(windowPeriods);
    cycle_.closeAtNextPeriod();
    streamIsNew_ = true;
}

void Listening::hear(std::span<const int16_t> period) {
    if (recording_ && write_wav(recording_.get(), period.data(), static_cast<uint32_t>(period.size())) < 0) {
        recording_.reset();
    }
    countPeriod();
    // A daemon may announce longer periods than the recognisers take.
    for (size_t start = 0; start < period.size(); start += kMaxSamplesPerCall) {
        const auto piece = period.subspan(start, std::min<size_t>(period.size() - start, kMaxSamplesPerCall));
        actOn(TQRRecognizeLiveAudio(&session_, chooseRecognizer(), piece.data(), static_cast<uint32_t>(piece.size())));
    }
}

void Listening::trigger() {
    // The outcome must not depend on whether the request or the stream's first period came first.
    if (streamIsNew_) countPeriod();
    chooseRecognizer();
    actOn(kWindowOpened);
}

void Listening::endStream() {
    if (cycle_.listener() == CommandCycle::Listener::kNone) return;
    actOn(TQRRecognizeLiveAudio(&session_, chooseRecognizer(), nullptr, 0));
}

// Looked up each time, since a native may have replaced the trigger recogniser.
zynRecog* Listening::chooseRecognizer() {
    const bool isTrigger = cycle_.chooseListener(session_.triggerRecog != nullptr) == CommandCycle::Listener::kTrigger;
    return (isTrigger ? session_.triggerRecog : session_.mainRecog).get();
}

void Listening::countPeriod() {
    streamIsNew_ = false;
    if (!cycle_.countPeriod()) return;
    reset(session_.mainRecog.get(), "%EzynRecogReset base failed: %s");
    recording_.reset();
    java_.deliver(kWindowClosed);
}

void Listening::actOn(const char* result) {
    if (!result) return;
    switch (cycle_.judge(result)) {
        case CommandCycle::Verdict::kWakePhrase:
            reset(session_.triggerRecog.get(), "%EzynRecogReset trigger failed: %s");
            startRecording();
            java_.deliver(kWindowOpened);
            break;
        case CommandCycle::Verdict::kDeliver:
            java_.deliver(result);
            break;
        case CommandCycle::Verdict::kHoldBack:
            break;
    }
}

void Listening::reset(zynRecog* recog, const char* failureLine) {
    if (!zynRecogReset(session_.engine.get(), recog)) session_.logEngineError(failureLine);
}

void Listening::startRecording() {
    if (access(platform::devicePath(kRecordingPath).c_str(), R_OK | W_OK) != 0) return;
    recording_.reset(open_wav(kRecordingRate, /*channels=*/1, sizeof(int16_t)));
}

void Listening::RecordingWriter::operator()(CaptureRecording* recording) const {
    close_wav(recording, platform::devicePath(kRecordingPath).c_str());
}

}  // namespace halvenmoor
