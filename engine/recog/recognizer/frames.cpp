/*
 * Turns samples into feature rows with energies, then scores and decodes the rows one by one until
 * a phrase is accepted. extractFrames writes into the recogniser's own buffers and returns a view
 * of them, so the view has to be used up before the next extraction. recogProcessFrames takes such
 * a view whole, or in the pieces that decodeDetectedSpeech gets from the detector. A FramePass
 * lives for one of these calls, and what must outlast it, such as the last accepted spot with its
 * score and texts, is kept in the recogniser.
 */
#include "recog/recognizer/frames.h"

#include "runtime/base/fixed_point.h"
#include "runtime/objects/session.h"

namespace zyn {
namespace {

constexpr uint16_t kFramesLateWithoutDelay = 2;  // how late a spot typically comes when no delay is set

bool isTimedDelay(uint16_t delayMs) { return delayMs < kDelayAsap; }

// Rounds down to whole frames: 100 ms at 15 ms per frame is 6. The N-best decoder, and settings
// from kDelayAsap upwards, which are no times, get 0.
uint16_t delayFramesOf(const zynRecog& recog) {
    const FastSearch* fast = recog.fastState();
    if (!fast || !isTimedDelay(recog.settings.delayMs)) return 0;
    return saturate<uint16_t>(floorToInt(recog.settings.delayMs / fast->search().frameMs));
}

// One call's pass over consecutive frames.
class FramePass {
public:
    // A search must be attached before this, as the decoder is dereferenced unchecked.
    FramePass(zynRecog& recog, Input input)
        : recog_(recog),
          decoder_(*recog.decoder()),
          fast_(recog.fastState()),
          spotCall_{.isFinal = input == Input::kEnds, .anyScore = recog.settings.anyScore},
          delayFrames_(delayFramesOf(recog)),
          measuresSnr_(recog.snr && recog.noise.needSnr()) {
        // Made anew each time, because adapting the speaker replaces the net.
        const cnnC* net = recog.speaker.subjectNet();
        // A speaker net that does not take rows of this width is dropped, and the members' own
        // scorers do the work.
        if (net && subjectScorer_.use(*net) && !subjectScorer_.fits(recog.frontEnd.featureDim)) subjectScorer_ = {};
    }

    // Once `done` is set, the short circuit keeps endsUtterance from being called again in this
    // pass, while scoring and advancing go on so that the decoder stays level with the audio.
    bool run(const SpeechRun& frames) {
        bool done = false;
        for (uint32_t frame = 0; frame < frames.rows.count; ++frame) {
            // This comes before advance(), while the running frame number is still that of this
            // row.
            if (measuresSnr_) snrUpdate(*recog_.snr, runningFrame(), frames.energies[frame]);
            if (!done) recog_.speaker.collectFrame(frames.rows[frame], speakerDelayFrames());
            fillScoreVector(frames.rows[frame]);
            decoder_.advance();
            done = done || endsUtterance(frames.rows.count - frame);
        }
        return done;
    }

private:
    uint32_t runningFrame() const { return fast_ ? static_cast<uint32_t>(fast_->absoluteFrame()) : decoder_.frame(); }

    uint16_t speakerDelayFrames() const {
        return fast_ && !isTimedDelay(recog_.settings.delayMs) ? kFramesLateWithoutDelay : delayFrames_;
    }

    // All nets write into one vector: each member from its own offset, the verification nets
    // behind the outputs of the search. The fillers are set last, so no net can write over them.
    void fillScoreVector(std::span<const int16_t> row) {
        const searchfC16& search = decoder_.search();
        const std::span<int16_t> scores = decoder_.scoreVector();
        for (size_t member = 0; member < recog_.members.size(); ++member) {
            const size_t offset = search.namesOffset[member];
            // The speaker's net stands in for a member only if its outputs fit behind that
            // member's offset. With 1000 scores and an offset of 700, a net with 400 outputs is
            // passed over and the member's own scorer is used.
            const bool bySubject = subjectScorer_ && subjectScorer_.outputCount() <= scores.size() - offset;
            NetScorer& scorer = bySubject ? subjectScorer_ : recog_.members[member]->scorer;
            scorer.recogScoreFrame(row, scores.subspan(offset), decoder_.modelNeeded().subspan(offset));
        }
        if (fast_) recog_.nnsv.scoreFrame(row, scores.subspan(search.numOutputs));
        decoder_.setFillerScores(recog_.search->garbage, recog_.search->any, recog_.search->nota);
    }

    // `framesLeft` counts the current frame too.
    bool endsUtterance(uint32_t framesLeft) {
        if (!fast_) return recog_.settings.earlyStop && decoder_.finalActive();
        // The order of these tests matters. The words must be known to be there before their first
        // and last segments are read, and the noise test may write a new measurement, so it runs
        // only for a spot that passed the others. A refused spot leaves the utterance as it was,
        // and the next frame is tried again.
        const Alignment* spot = fast_->isSpotting() ? fast_->checkSpotResult(spotCall_) : nullptr;
        if (!spot || spot->words.empty() || !followsLastSpot(spot->words) || !standsOutFromNoise(spot->words)) {
            return false;
        }
        accept(*spot);
        // With 50 rows and a spot on row 47, 3 frames are left, the current one included. A delay
        // of 6 frames makes that 9.
        if (recog_.speaker) recog_.speaker.framesAfterSpot = framesLeft + delayFrames_;
        return true;
    }

    SpotSpan spanOfSpot(const wordGraph& words) const {
        return {fast_->frameBase() + words.segments.front().begin, fast_->frameBase() + words.segments.back().end};
    }

    bool followsLastSpot(const wordGraph& words) const {
        const std::optional<SpotSpan>& last = recog_.utterance.lastSpot;
        // Keeps one phrase from being reported twice. After a spot that ended at 120, with a delay
        // of 6 frames, the next must start at 127 or later.
        return !last || spanOfSpot(words).start > last->end + delayFrames_;
    }

    bool standsOutFromNoise(const wordGraph& words) {
        if (!recog_.snr) return false;
        // Has to come first, because the gate below reads the ratio in the same object.
        if (measuresSnr_) recogSpotSnr(words);
        return recog_.noise.passesGate(recog_.snr->snrDb) && recogNoiseAdjustedAccept(words.spotScore);
    }

    // Only the distances between these frames matter, so they need no frame base.
    void recogSpotSnr(const wordGraph& words) {
        snrCompute(*recog_.snr, decoder_.frame() - 1u, words.segments.front().begin, words.segments.back().end - 1u);
    }

    bool recogNoiseAdjustedAccept(int32_t spotScore) const {
        // Without a measured ratio there is nothing to adjust by, and the score passes.
        const std::optional<float> snrDb = measuredSnr(recog_);
        return !snrDb || recog_.noise.acceptsScore(spotScore, *snrDb);
    }

    void accept(const Alignment& spot) {
        Utterance& utterance = recog_.utterance;
        utterance.lastSpot = spanOfSpot(spot.words);
        utterance.score = spot.words.spotScore;
        utterance.texts.clear();
        utterance.texts.add(phraseText(spot.words, Markers::kShown));
        recog_.svScore = static_cast<float>(spot.words.svScore) / kSvScoreOne;

        const float frameMs = decoder_.search().frameMs;
        // Assigning the whole struct also removes the phones of an earlier spot, which would
        // otherwise remain when this one has none.
        recog_.alignments = {.words = spotAlignmentText(spot.words, fast_->frameBase(), frameMs)};
        if (!spot.phones.empty())
            recog_.alignments.phones = spotAlignmentText(spot.phones, fast_->frameBase(), frameMs);
        recog_.speaker.keepSpot(spot.states);
    }

    zynRecog& recog_;
    Decoder& decoder_;
    FastSearch* const fast_;  // the same decoder, if it is the fast one
    const SpotCall spotCall_;
    const uint16_t delayFrames_;
    const bool measuresSnr_;
    NetScorer subjectScorer_;
};

}  // namespace

std::optional<SpeechRun> extractFrames(zynSession_t* session, const char* caller, zynRecog& recog,
                                       std::span<const int16_t> samples, Input input) {
    featureExtractor& frontEnd = recog.frontEnd;
    const bool flush = input == Input::kEnds;
    // Added in 64 bits so that the sum cannot wrap around. A refusal here leaves the prefix frames
    // in place for another call.
    if (uint64_t{frontEnd.pending(flush, samples.size())} + frontEnd.contextFrames > recog.frames.capacity) {
        fail(session, caller, " failed: audio buffer exceeds maxbuf size");
        return std::nullopt;
    }

    // Taking the prefix count and clearing it makes those frames count once. With 4 of them and 10
    // new ones, the new rows start at index 4 and the run has 14.
    const uint32_t prefix = std::exchange(recog.sequence.prefixFrames, 0);
    const FeatureRows rows = recog.frames.rows.rows();
    const std::span<int16_t> energies = recog.frames.energies;
    uint32_t count = 0;
    if (frontEnd.process(session, flush, samples, rows.from(prefix), energies.subspan(prefix), count) !=
        FeatureCode::kOk) {
        return std::nullopt;
    }
    return SpeechRun{rows.first(prefix + count), energies.first(prefix + count)};
}

bool recogProcessFrames(zynRecog& recog, const SpeechRun& frames, Input input) {
    return !frames.rows.empty() && FramePass(recog, input).run(frames);
}

bool decodeDetectedSpeech(zynRecog& recog, const SpeechRun& frames) {
    SpeechRuns runs;
    sdetProcess(*recog.detector, frames.energies, frames.rows, runs);
    bool done = false;
    for (const SpeechRun& run : runs) {
        if (run.rows.empty()) continue;
        // `|=` does not short-circuit, so runs after an accepted phrase are decoded too. Each run
        // gets a pass of its own and may accept a further phrase.
        done |= recogProcessFrames(recog, run);
        recog.utterance.decodeState = DecodeState::kThroughDetector;
    }
    return done;
}

}  // namespace zyn
