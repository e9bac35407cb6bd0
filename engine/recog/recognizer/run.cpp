/*
 * Takes audio in, piece by piece, and reports how far the recognition has come. zynRecogPipe
 * checks the request, turns the samples into frames, stores them in the rings and the kept audio,
 * and gives the frames to the detector, the decoder or both, as the mode says. zynRecogPipeFlush
 * decodes what the front end still holds when no more audio will come. zynRecogReset prepares for
 * a new utterance and is needed once the detector has reached an end, because the detecting modes
 * then take no more samples.
 */
#include "recog/recognizer/frames.h"
#include "recog/recognizer/refusals.h"
#include "runtime/base/fixed_point.h"
#include "runtime/objects/session.h"
#include "zyn/recog_run.h"

namespace zyn {
namespace {

constexpr int kClippingLevel = 32000;
constexpr uint16_t kAllLevels = kLevelPhones | kLevelStateEntries | kLevelStates | kLevelStateIds;

// By detector state.
constexpr zynRecogStatus_t kDetectorStatus[] = {RECOG_SILENCE, RECOG_SILENCE, RECOG_SPEECH,    RECOG_SPEECH,
                                                RECOG_DONE,    RECOG_MAXREC,  RECOG_TOO_SHORT, RECOG_SILENCE_TIMEOUT};
// The table is indexed by the detector's state without a range check, so its length has to match
// the states.
static_assert(std::size(kDetectorStatus) == SDET_NO_SPEECH + 1);

bool usesDetector(uint16_t mode) { return mode == RECOG_PIPE_SDET || mode == RECOG_PIPE_SDET_DECODE; }

// Runs before anything is counted or stored, so a refused call leaves the recogniser unchanged.
// Only RECOG_PIPE_SDET can do without a decoder, yet it needs an acoustic model too.
bool isReadyForMode(zynSession_t* session, const zynRecog& recog, uint16_t mode) {
    if (!recog.decoder() && mode != RECOG_PIPE_SDET) {
        return fail(session, "zynRecogPipe failed: no search object, sdet only");
    }
    if (usesDetector(mode) && !recog.detector) return fail(session, "zynRecogPipe failed: speech detector not found.");
    if (!recog.scorer) return fail(session, "zynRecogPipe failed: acoustic model not found");
    if (recog.fastState() && recog.speaker.collectsFrames()) return checkSpeakerDelay(session, recog.settings.delayMs);
    return true;
}

void countSamples(Utterance& utterance, std::span<const int16_t> samples) {
    utterance.samplesSeen += samples.size();
    // The sample is widened to int, so that -32768 has an absolute value, 32768, and counts as
    // clipped. A sample of exactly 32000 does not.
    utterance.clippedSamples +=
        std::count_if(samples.begin(), samples.end(), [](int sample) { return std::abs(sample) > kClippingLevel; });
}

// Counts are in elements, as the rings were made. Writing fewer than asked is a failure.
bool writeAll(RingBuffer& ring, const void* elements, size_t count) {
    return bufferWrite(ring, elements, static_cast<uint32_t>(count)) == count;
}

bool fillRings(zynSession_t* session, zynRecog& recog, std::span<const int16_t> samples, const SpeechRun& frames) {
    Sequence& sequence = recog.sequence;
    // The flag is taken and cleared in one step, so audio from zynRecogPrepSeq enters the ring at
    // most once.
    const bool audioPending = std::exchange(sequence.audioPending, false);
    if (sequence.audioRing) {
        const std::span<const int16_t> earlier = recog.keptAudio.samples();
        // The earlier audio goes in ahead of the new samples to keep the ring in order of time.
        // This relies on keepAudio running later; otherwise the new samples would be written
        // twice.
        if (audioPending && !writeAll(*sequence.audioRing, earlier.data(), earlier.size())) {
            return fail(session, "zynRecogPipe failed: failed to buffer all sequential audio samples");
        }
        if (!writeAll(*sequence.audioRing, samples.data(), samples.size())) {
            return fail(session, "zynRecogPipe failed: failed to buffer all audio samples");
        }
    }
    if (!sequence.hasRings()) return true;
    // Energies and features of the same run are written together, so one position means the same
    // frame in both rings.
    if (!writeAll(*sequence.energyRing, frames.energies.data(), frames.energies.size())) {
        return fail(session, "zynRecogPipe failed: failed to buffer all features(e)");
    }
    if (!writeAll(*sequence.featureRing, frames.rows.values, frames.rows.count)) {
        return fail(session, "zynRecogPipe failed: failed to buffer all features(m)");
    }
    return true;
}

void keepAudio(zynRecog& recog, std::span<const int16_t> samples, uint16_t mode) {
    if (!recog.settings.keepsAudio()) return;
    // The detector's positions count from the reset, so the speech can be cut out only if no sample is dropped.
    const bool hasDetectorTimes =
        usesDetector(mode) || (mode == RECOG_PIPE_DECODE && recog.detector && recog.detector->frameIndex == 0);
    // A spotting or per-phrase search, or a speaker object, may listen without end, so with those
    // the kept audio stays within its cap.
    if (hasDetectorTimes && !recog.fastState() && !recog.speaker) {
        recog.keptAudio.append(samples);
    } else {
        recog.keptAudio.appendWithinCap(samples);
    }
}

// A phrase that starts at or below the floor would be pruned at once, and so never be heard.
bool phrasesCanStart(const FastSearch* fast) {
    // Only the first frame needs the check; a search that has moved on has started its phrases
    // already.
    return !fast || fast->frame() != 0 || startScoresClear(*fast, 0, fast->tuning().absoluteFloor);
}

void decideStatus(zynRecog& recog, const SpeechRun& frames, uint16_t mode, zynRecogStatus_t& status) {
    switch (mode) {
        case RECOG_PIPE_SDET: {
            SpeechRuns unused;  // asked for all the same, so that a later call in another mode has its look-back
            status = kDetectorStatus[sdetProcess(*recog.detector, frames.energies, frames.rows, unused)];
            break;
        }
        case RECOG_PIPE_DECODE:
            status = recogProcessFrames(recog, frames) ? RECOG_DONE : RECOG_SPEECH;
            // Lets finishDecoding in zynRecogResult know that the remaining frames go to the
            // decoder without a detector.
            recog.utterance.decodeState = DecodeState::kEveryFrame;
            break;
        case RECOG_PIPE_SDET_DECODE:
            status = RECOG_DONE;
            // RECOG_DONE stands if the decoder has finished; otherwise the detector's state
            // decides.
            if (!decodeDetectedSpeech(recog, frames)) status = kDetectorStatus[recog.detector->state];
            break;
    }
}

// There must be at least one frame, or the count minus one would wrap around; zynRecogPipeFlush
// checks that. The last frame goes in alone so that only it is marked as the end of the input.
bool decodeLastFrames(zynRecog& recog, const SpeechRun& frames) {
    const uint32_t last = frames.rows.count - 1;
    bool done = recogProcessFrames(recog, {frames.rows.first(last), frames.energies.first(last)});
    // The operator does not short-circuit, so the last frame is processed even if the decoder was
    // done before it.
    done |= recogProcessFrames(recog, {frames.rows.from(last), frames.energies.subspan(last)}, Input::kEnds);

    if (const std::optional<SpotSpan>& spot = recog.utterance.lastSpot; spot && recog.fastState()) {
        // The delay is the number of frames since the spot ended: at frame 530 with an end at 500
        // it is 30. Longer delays stop at the largest 16-bit value.
        recog.speaker.setDelay(saturate<uint16_t>(recog.fastState()->absoluteFrame() - spot->end));
    }
    return done;
}

// Empties the rings but keeps their storage. Those that were not configured are null and are
// passed over.
void resetRings(Sequence& sequence) {
    for (const auto* ring : {&sequence.audioRing, &sequence.energyRing, &sequence.featureRing}) {
        if (*ring) bufferReset(**ring);
    }
}

void resetDecoder(zynRecog& recog) {
    Decoder* decoder = recog.decoder();
    if (!decoder) return;
    decoder->restart();
    // At result level 0 the flags are left as they are.
    if (recog.settings.resultLevel == 0) return;
    const uint16_t phoneLevels = recog.fastState() ? kAllLevels : kLevelPhones;
    decoder->setLevelFlags(recog.settings.wantsPhoneAlignment() ? phoneLevels : 0);
}

}  // namespace
}  // namespace zyn

using namespace zyn;

int zynRecogPipe(zynSession_t* session, zynRecog* recog, uint32_t sampleCount, const int16_t* samples, uint16_t mode,
                 zynRecogStatus_t* status) {
    // Without a session there is nowhere to put a message, so only the 0 is returned.
    if (!session) return 0;
    if (!recog) return fail(session, "zynRecogPipe failed: ", kNoRecognizer);
    if (!status) return fail(session, "zynRecogPipe failed: stateResult cannot be NULL");
    if (!samples || sampleCount == 0) {
        *status = RECOG_NODATA;
        return 1;
    }
    if (!isReadyForMode(session, *recog, mode)) return 0;
    // After the end of speech the samples are ignored, not even counted, and the same status is
    // repeated until a reset.
    if (usesDetector(mode) && recog->detector->state >= SDET_END) {
        *status = kDetectorStatus[recog->detector->state];
        return 1;
    }

    const std::span audio(samples, sampleCount);
    countSamples(recog->utterance, audio);
    const std::optional<SpeechRun> frames = extractFrames(session, "zynRecogPipe", *recog, audio, Input::kGoesOn);
    if (!frames || !fillRings(session, *recog, audio, *frames)) return 0;
    // Has to follow fillRings, which may still need the kept audio as it was before these samples.
    keepAudio(*recog, audio, mode);
    if (!phrasesCanStart(recog->fastState())) return fail(session, "zynRecogPipe failed: Absbeam too small for ParamA");

    // A count left from an earlier call would make audioOfSpot cut off audio at the wrong place.
    recog->speaker.framesAfterSpot.reset();
    decideStatus(*recog, *frames, mode, *status);
    return 1;
}

int zynRecogPipeFlush(zynSession_t* session, zynRecog* recog, uint16_t, zynRecogStatus_t* status) {
    if (!recog || recog->isStub()) return fail(session, "zynRecogPipeFlush failed: ", kNoRecognizerWithPeriod);
    const std::optional<SpeechRun> frames = extractFrames(session, "zynRecogPipeFlush", *recog, {}, Input::kEnds);
    if (!frames) return 0;

    // Without a decoder, or without frames left to decode, the flush still succeeds and reports
    // RECOG_SILENCE.
    const bool done = recog->decoder() && !frames->rows.empty() && decodeLastFrames(*recog, *frames);
    // The input has ended, so the front end starts afresh, and its mean goes too, whatever the
    // settings say.
    recog->frontEnd.reset(/*keepMean=*/false);
    if (status) *status = done ? RECOG_DONE : RECOG_SILENCE;
    return 1;
}

int zynRecogReset(zynSession_t* session, zynRecog* recog) {
    if (!recog) return fail(session, "zynRecogReset failed: ", kNoRecognizerWithPeriod);
    const RunSettings& settings = recog->settings;
    if (recog->converter) recog->converter->clearHistory();
    if (!recog->isStub()) {
        // In continuous operation the front end keeps its state, so that the next audio joins on
        // without a gap.
        if (!settings.continuous) recog->frontEnd.reset(settings.keepMean);
        recogResetSnr(*recog);
    }
    if (recog->detector) sdetReset(*recog->detector, /*keepCounter=*/false, settings.keepLevels);
    resetRings(recog->sequence);
    resetDecoder(*recog);
    // Clears the texts, so the next result counts as the first, and also the last spot. Another
    // recogniser that is to resume from it must be prepared before this reset.
    recog->utterance = {};
    recog->keptAudio.clear();
    recog->speaker.framesAfterSpot.reset();
    return 1;
}
