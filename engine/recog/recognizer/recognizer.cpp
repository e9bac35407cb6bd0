/*
 * Sizes the frame buffers of a recogniser and answers questions about its SNR, the detected speech
 * and the start scores of a search. The capacity computed here is kept in the recogniser, while
 * the buffers can be allocated anew for another number of frames without changing it.
 */
#include "recog/recognizer/recognizer.h"

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr int64_t kMaxFrameCapacity = INT16_MAX;

}  // namespace

HeapVector<const Names*> namesListOf(const zynRecog& recog) {
    HeapVector<const Names*> names;
    for (const zynRecog* member : recog.members) names.push_back(member->model.names);
    return names;
}

void recogSetFrameCapacity(zynRecog& recog, uint16_t lookBackMs) {
    const featureExtractor& frontEnd = recog.frontEnd;
    const double callMs = recog.frames.maxSamples * 1000.0 / frontEnd.sampleRate;
    // With 1600 samples per call at 16000 Hz and a 15 ms period, 100 ms round up to 7 frames. A
    // look-back of 270 ms adds 18, and 10 context and held frames bring the capacity to 35.
    const int64_t callFrames = truncateToInt(std::ceil(callMs / frontEnd.framePeriodMs));
    const int64_t lookBackFrames = lookBackMs / std::max(1, truncateToInt(frontEnd.framePeriodMs));
    // A flush, and the first result of a search that is not spotting, also release the frames held back.
    const int64_t frontEndFrames = int64_t{frontEnd.contextFrames} + frontEnd.heldFrames;
    recog.frames.capacity =
        static_cast<uint32_t>(std::min(callFrames + lookBackFrames + frontEndFrames, kMaxFrameCapacity));
    recogAllocFrameBuffers(recog, recog.frames.capacity);
}

void recogAllocFrameBuffers(zynRecog& recog, uint32_t frameCount) {
    recog.frames.energies = recog.frontEnd.allocEnergy(frameCount);
    recog.frames.rows = recog.frontEnd.allocFrames(frameCount);
}

void recogResetSnr(zynRecog& recog) {
    if (recog.snr) {
        snrReset(*recog.snr);
    } else {
        recog.snr = snrCreate(SNR_MFCC_ENERGY, SNR_LEVEL_AT_END, recog.frontEnd.framePeriodMs);
    }
}

std::optional<float> measuredSnr(const zynRecog& recog) {
    if (!recog.snr || recog.snr->snrDb == recog.snr->unsetSnr) return std::nullopt;
    return recog.snr->snrDb;
}

TimeRange detectedSpeech(const SpeechDetector& detector) {
    const double periodMs = detector.periodUs / 1000.0;
    // The look-back is cut to the frames that exist: with speech starting at frame 10 and a
    // look-back of 25, the range starts at 0 instead of wrapping around.
    const double startFrame = detector.speechStart - std::min<uint32_t>(detector.speechStart, detector.lookBack);
    const bool hasEnded = detector.speechStart < detector.endMark;
    // While speech goes on, no end mark lies beyond its start, and the range runs up to the
    // current frame.
    const double endFrame =
        hasEnded ? static_cast<double>(detector.endMark) + detector.endSilence : detector.frameIndex;
    return {startFrame * periodMs, endFrame * periodMs};
}

bool startScoresClear(const FastSearch& fast, int32_t offset, int32_t floor) {
    const std::span<const int16_t> scores = fast.startScores();
    // A score equal to the floor does not clear it. With no start scores the answer is true.
    return std::all_of(scores.begin(), scores.end(), [=](int16_t score) { return score + offset > floor; });
}

}  // namespace zyn
