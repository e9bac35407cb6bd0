/*
 * Lets a recogniser go on from the last spot of another one, or of its own, without hearing the
 * audio again. setSequenceBuffer gives a recogniser rings for its newest audio, energies and
 * features. zynRecogPrepSeq works out how much of them lies after the resume point, copies the
 * front end, and then places the frames and samples in the destination. Positions count from the
 * start of the rings' input, which is why a spot can be compared with a ring's read and write
 * counts.
 */
#include "recog/recognizer/resuming.h"

#include "recog/recognizer/refusals.h"
#include "runtime/base/fixed_point.h"
#include "runtime/objects/session.h"
#include "zyn/recog_run.h"

namespace zyn {
namespace {

// The audio runs ahead of the frames: by their context, a window's overlap and a frame that is not complete yet.
constexpr int kAudioLeadFrames = 2;

// An element is a whole frame or a single sample, so all counts on these rings are in frames or
// samples, not in bytes. In overwrite mode new input displaces the oldest.
Shared<RingBuffer> makeRing(int32_t capacity, uint32_t valuesPerElement) {
    return bufferCreate(static_cast<uint32_t>(capacity), valuesPerElement * sizeof(int16_t), 1, RingMode::kOverwrite);
}

bool ringFits(int32_t capacity, uint32_t valuesPerElement) {
    const int64_t bytes = bufferStorageBytes(static_cast<uint32_t>(capacity), valuesPerElement * sizeof(int16_t), 1);
    return heapCanGive(bytes);
}

// The elements from an absolute position to the newest, if the ring still has them all.
std::optional<uint32_t> elementsFrom(const RingBuffer& ring, uint64_t position) {
    // Below readCount the element is gone, above writeCount it has not come yet. With counts of
    // 100 and 400, position 250 gives 150 elements and position 90 gives nothing.
    if (position < ring.readCount || position > ring.writeCount) return std::nullopt;
    return static_cast<uint32_t>(ring.writeCount - position);
}

// Skips the older elements and peeks at the rest, so the source's ring is not consumed. A count
// below the one requested is a failure.
bool copyNewest(const RingBuffer& ring, uint32_t count, std::span<int16_t> destination) {
    return bufferPeek(destination.data(), destination.size_bytes(), ring, bufferAvailable(ring) - count, count) ==
           count;
}

// The spot must exist; handoverOf makes sure by calling framesToResume first. Starting from the
// spot's start repeats the phrase for the destination, starting from its end skips it.
int64_t resumeFrame(const zynRecog& source) {
    const SpotSpan& spot = *source.utterance.lastSpot;
    return source.sequence.fromStart ? spot.start : spot.end;
}

// How much of the source's newest input goes to the destination.
struct Handover {
    uint32_t frames = 0;
    uint32_t samples = 0;
};

std::optional<Handover> handoverOf(const zynRecog& source, bool withAudio) {
    const std::optional<uint32_t> frames = framesToResume(source);
    if (!frames) return std::nullopt;
    if (!withAudio) return Handover{.frames = *frames};

    // The ring of samples has its own positions. Frame 100 at 10 ms and 16000 Hz is sample 16000.
    const double firstSample = samplesInFrames(source, static_cast<double>(resumeFrame(source)));
    const std::optional<uint32_t> samples =
        elementsFrom(*source.sequence.audioRing, static_cast<uint64_t>(firstSample));
    if (!samples) return std::nullopt;
    return Handover{*frames, *samples};
}

Failure refuse(zynSession_t* session, const char* reason) { return fail(session, "zynRecogPrepSeq failed: ", reason); }

// The gain control is compared before anything is copied, so a mismatch leaves the destination as
// it was. A recogniser that resumes itself already has the right front end.
bool copyFrontEnd(zynSession_t* session, zynRecog& dst, const zynRecog& src) {
    if (featureExtractorGetOption(src.frontEnd, FBANK_AGC) != featureExtractorGetOption(dst.frontEnd, FBANK_AGC)) {
        return refuse(session, "src and dst recognizers have an incompatible feature AGC configuration");
    }
    const FeatureCode code = &src == &dst ? FeatureCode::kOk : src.frontEnd.copy(dst.frontEnd);
    if (code == FeatureCode::kOk) return true;
    return fail(session, "zynRecogPrepSeq failed: feature extractor failed: ", featureExtractorErrorText(code));
}

bool copyFrames(zynRecog& dst, const Sequence& source, uint32_t count) {
    dst.sequence.prefixFrames = count;
    // Must precede the copies, because it makes room for the prefix on top of the present
    // capacity. The copies then fill the front of the buffers.
    recogAllocFrameBuffers(dst, dst.frames.capacity + count);
    return copyNewest(*source.energyRing, count, dst.frames.energies) &&
           copyNewest(*source.featureRing, count, dst.frames.rows.values());
}

bool copyAudio(zynRecog& dst, const Sequence& source, uint32_t count) {
    if (count == 0) return true;
    // The samples pass through a buffer of their own, so that a failed read leaves the kept audio
    // alone.
    HeapVector<int16_t> samples(count);
    if (!copyNewest(*source.audioRing, count, samples)) return false;
    dst.keptAudio.append(samples);
    // Tells fillRings to write this audio to the destination's own ring before the next samples.
    dst.sequence.audioPending = true;
    return true;
}

}  // namespace

double samplesInFrames(const zynRecog& recog, double frames) {
    return frames * recog.frontEnd.framePeriodMs * recog.frontEnd.sampleRate / 1000;
}

bool setSequenceBuffer(zynRecog& recog, float lengthMs) {
    // A part of a frame counts as a whole one: 1005 ms at 10 ms per frame gives 101 frames.
    const int32_t frames = truncateToInt(std::ceil(lengthMs / recog.frontEnd.framePeriodMs));
    int32_t samples = 0;
    if (frames > 0 && recog.settings.keepsAudio()) {
        // With 100 frames and a context of 10 the audio ring covers 112 frames, which is 17920
        // samples at 10 ms and 16000 Hz.
        const double audioFrames = static_cast<double>(frames) + recog.frontEnd.contextFrames + kAudioLeadFrames;
        samples = truncateToInt(samplesInFrames(recog, audioFrames));
    }
    // A length of the caller's choosing: rings that the heap could not give are refused, and the old ones stay.
    if (frames > 0 && !(ringFits(frames, recog.frontEnd.baseDim) && ringFits(samples, 1))) return false;

    Sequence& sequence = recog.sequence;
    sequence.audioRing = sequence.energyRing = sequence.featureRing = {};
    if (frames <= 0) return true;
    sequence.energyRing = makeRing(frames, 1);
    sequence.featureRing = makeRing(frames, recog.frontEnd.baseDim);
    if (recog.settings.keepsAudio()) sequence.audioRing = makeRing(samples, 1);
    return true;
}

std::optional<uint32_t> framesToResume(const zynRecog& source) {
    if (!source.utterance.lastSpot) return std::nullopt;
    return elementsFrom(*source.sequence.featureRing, static_cast<uint64_t>(resumeFrame(source)));
}

}  // namespace zyn

using namespace zyn;

int zynRecogPrepSeq(zynSession_t* session, zynRecog* dst, zynRecog* src) {
    if (!dst || !src || dst->isStub()) return refuse(session, kNoRecognizer);
    const Sequence& source = src->sequence;
    if (!source.hasRings()) {
        return refuse(session, "src recognizer is not configured for sequential recognition (set PS_SEQ_BUFFER > 0)");
    }
    // Samples are looked up only if the source has them and the destination wants them. Otherwise
    // missing audio cannot make the handover fail.
    const std::optional<Handover> available = handoverOf(*src, source.audioRing && dst->settings.keepsAudio());
    if (!available && !source.ignoreMissing) return refuse(session, kSpotNotBuffered);

    // With ignoreMissing set, a lost or absent spot becomes a handover of 0 frames and 0 samples,
    // and the destination starts without a prefix.
    const Handover handover = available.value_or(Handover());
    // copyFrontEnd has already reported its reason, so only the 0 is passed on.
    if (!copyFrontEnd(session, *dst, *src)) return 0;
    if (!copyFrames(*dst, source, handover.frames)) return refuse(session, "failed to copy feature buffers");
    if (!copyAudio(*dst, source, handover.samples)) return refuse(session, "failed to copy audio buffers");
    return 1;
}
