// Warming the front end before recognition starts, so that its running averages suit the room.
#include "recog/recognizer/recognizer.h"
#include "recog/recognizer/refusals.h"
#include "runtime/objects/session.h"
#include "zyn/recog_run.h"

namespace zyn {
namespace {

constexpr uint32_t kPrimingMs = 160;

bool feedAndDiscard(zynSession_t* session, featureExtractor& frontEnd, std::span<const int16_t> samples, bool flush) {
    const uint32_t expected = frontEnd.pending(flush, samples.size());
    if (expected == 0) return fail(session, "zynRecogPrep failed: Need at least 160ms of audio to prep");
    FrameBlock frames = frontEnd.allocFrames(expected + frontEnd.contextFrames);
    uint32_t count = 0;
    return frontEnd.process(session, flush, samples, frames.rows(), {}, count) == FeatureCode::kOk;
}

}  // namespace
}  // namespace zyn

using namespace zyn;

int zynRecogPrep(zynSession_t* session, zynRecog* recog, uint32_t sampleCount, const int16_t* samples) {
    if (!recog || recog->isStub()) return fail(session, "zynRecogPrep failed: ", kNoRecognizer);
    // The reset comes before the samples are looked at, so a call with null or no samples is a
    // plain reset that succeeds.
    recog->frontEnd.reset(/*keepMean=*/false);
    if (recog->detector) sdetReset(*recog->detector, /*keepCounter=*/false, /*keepLevels=*/false);
    if (!samples || sampleCount == 0) return 1;

    // At 16000 Hz the cut falls at 16000 * 160 / 1000 = 2560 samples, and later ones are ignored.
    const std::span audio(samples, std::min(sampleCount, recog->model.sampleRate * kPrimingMs / 1000));
    // The same stretch goes through three times, and each pass drops its frames, so only the state
    // of the front end carries over. A pass that yields no frames ends the call with 0, after the
    // reset has already happened.
    for (const bool flush : {true, false, false}) {
        if (!feedAndDiscard(session, recog->frontEnd, audio, flush)) return 0;
    }
    return 1;
}
