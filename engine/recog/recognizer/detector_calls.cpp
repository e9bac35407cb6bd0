// The public calls that steer or query the speech detector.
#include "recog/recognizer/recognizer.h"
#include "recog/recognizer/refusals.h"
#include "runtime/objects/session.h"
#include "zyn/recog_run.h"

namespace zyn {
namespace {

// The result of fail() comes back as false here, so a query can pass it on as its 0. `caller` only
// shapes the text.
bool hasDetector(zynSession_t* session, const char* caller, const zynRecog* recog) {
    if (!recog) return fail(session, caller, " failed: ", kNoRecognizerWithPeriod);
    if (!recog->detector) return fail(session, caller, " failed: speech detector not found.");
    return true;
}

}  // namespace
}  // namespace zyn

using namespace zyn;

// Its refusals are worded differently from those of hasDetector, so both checks are written out
// here.
int zynRecogSdetForceDone(zynSession_t* session, zynRecog* recog) {
    if (!recog) return fail(session, "zynSdetForceDone failed: ", kNoRecognizerWithPeriod);
    if (!recog->detector) return fail(session, "zynSdetForceDone failed: no speech detector configured");
    sdetForceEnd(*recog->detector);
    return 1;
}

int zynRecogGetSpeechRange(zynSession_t* session, const zynRecog* recog, float* startMs, float* endMs) {
    if (!hasDetector(session, "zynRecogGetSpeechRange", recog)) return 0;
    const SpeechDetector& detector = *recog->detector;
    // With both marks at 0 the detector has found neither a start nor an end, and the call still
    // succeeds, with an empty range.
    const bool heardSpeech = detector.speechStart != 0 || detector.endMark != 0;
    const TimeRange range = heardSpeech ? detectedSpeech(detector) : TimeRange{};
    if (startMs) *startMs = static_cast<float>(range.startMs);
    // The end is held to the time the detector has followed so far: 300 frames of 10000 us make
    // 3000 ms, so an end mark at 3200 ms is reported as 3000.
    if (endMs) *endMs = static_cast<float>(std::min(range.endMs, detector.frameIndex * (detector.periodUs / 1000.0)));
    return 1;
}

int zynRecogGetClipping(zynSession_t* session, const zynRecog* recog, float* percentage) {
    if (!hasDetector(session, "zynRecogGetClipping", recog)) return 0;
    const auto clipped = static_cast<double>(recog->utterance.clippedSamples);
    const auto seen = static_cast<double>(recog->utterance.samplesSeen);
    // With no samples seen yet the share is 0 instead of a division by zero. 80 clipped samples
    // out of 16000 give 0.5.
    if (percentage) *percentage = seen > 0 ? static_cast<float>(clipped * 100 / seen) : 0;
    return 1;
}

int zynRecogResetLevel(zynSession_t* session, zynRecog* recog) {
    return hasDetector(session, "zynRecogResetLevel", recog);
}

int zynRecogCalibrateLevel(zynSession_t* session, zynRecog* recog) {
    return hasDetector(session, "zynRecogCalibrateLevel", recog);
}
