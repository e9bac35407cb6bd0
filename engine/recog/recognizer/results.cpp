/*
 * Gathers everything that recognition has to say about the audio heard so far and lends it to the
 * caller through optional out-parameters. zynRecogResult lets takeResult fill one Result and then
 * copies out the fields that were asked for. A spotting search takes the short path through
 * spotResult. Other searches first decode the frames still held, then give the best hypothesis on
 * the first call and a differently worded one on later calls. The texts, alignments and audio stay
 * in the recogniser, so the pointers last only until it changes them.
 */
#include "recog/recognizer/frames.h"
#include "recog/recognizer/refusals.h"
#include "runtime/base/fixed_point.h"
#include "runtime/objects/session.h"
#include "zyn/recog_run.h"

namespace zyn {
namespace {

// Bounds both sides of the division in takeNextDifferent.
constexpr float kLowestScore = -30000;
constexpr float kNoSvScore = -1000;

// All that zynRecogResult hands out, borrowed from the recogniser.
struct Result {
    float score = 0;
    const char* text = nullptr;
    const char* wordAlignment = nullptr;
    const char* phoneAlignment = nullptr;
    std::span<const int16_t> audio;
    std::span<const int16_t> speech;
};

// With a speaker object the audio of a spot ends where the phrase does.
std::span<const int16_t> audioOfSpot(const zynRecog& recog) {
    const std::span<const int16_t> audio = recog.keptAudio.samples();
    if (!recog.speaker.framesAfterSpot) return audio;
    // At 16000 Hz and 10 ms a frame has 160 samples. With 8000 samples kept and 5 frames after the
    // spot, the audio is cut at 8000 - 800 = 7200.
    const int32_t samplesPerFrame = roundToInt(recog.model.sampleRate * double{recog.frontEnd.framePeriodMs} / 1000);
    const int64_t spotEnd = std::ssize(audio) - int64_t{*recog.speaker.framesAfterSpot} * samplesPerFrame;
    return spotEnd > 0 ? audio.first(static_cast<size_t>(spotEnd)) : audio;
}

// Without names objects the decoder cannot tell what its phones are.
bool hasPhoneNames(const searchfC16& search) {
    return !search.namesCrcSpan().empty() && search.namesCrcs[0] != kAnyNamesCrc;
}

// The run has built the texts already, when it accepted the spot.
Result spotResult(zynRecog& recog) {
    recog.speaker.publishSpot();
    Result result{.score = static_cast<float>(recog.utterance.score), .text = recog.utterance.texts.last()};
    if (recog.settings.keepsAudio()) result.audio = audioOfSpot(recog);
    // Without a text both alignments stay null.
    if (!result.text) return result;

    result.wordAlignment = recog.alignments.words.c_str();
    if (recog.alignments.phones && recog.settings.wantsWordAlignment() && hasPhoneNames(recog.decoder()->search())) {
        result.phoneAlignment = recog.alignments.phones->c_str();
    }
    return result;
}

// Cuts the detected speech out of the kept audio. Only SDET_END and SDET_MAX_SPEECH lead to a cut;
// without a detector, or in another state, the whole audio is returned.
std::span<const int16_t> speechWithin(std::span<const int16_t> audio, const zynRecog& recog) {
    const SpeechDetector* detector = recog.detector.get();
    if (!detector || (detector->state != SDET_END && detector->state != SDET_MAX_SPEECH)) return audio;
    const auto sampleAt = [&](double ms) {
        // 250 ms at 16000 Hz is sample 4000. The limit keeps subspan inside the audio when the
        // detector's time lies beyond what was kept.
        return std::min(audio.size(), static_cast<size_t>(roundToInt(ms * recog.model.sampleRate * 0.001)));
    };
    const TimeRange range = detectedSpeech(*detector);
    const size_t start = sampleAt(range.startMs), end = sampleAt(range.endMs);
    // A reversed or empty range gives an empty span, which handOut turns into a null pointer and a
    // count of 0.
    return end > start ? audio.subspan(start, end - start) : std::span<const int16_t>();
}

// Decodes the frames that the front end still holds, unless the detector has already said where the speech ended.
bool finishDecoding(zynSession_t* session, zynRecog& recog) {
    // A reference, so the assignment at the end moves the utterance itself on. In states other
    // than these two there is nothing left to decode.
    DecodeState& state = recog.utterance.decodeState;
    if (state != DecodeState::kThroughDetector && state != DecodeState::kEveryFrame) return true;

    const bool detecting = state == DecodeState::kThroughDetector;
    if (!detecting || recog.detector->state < SDET_END) {
        // A continuous recogniser must not tell its front end that the input has ended, since more
        // audio may follow.
        const Input input = recog.settings.continuous ? Input::kGoesOn : Input::kEnds;
        const std::optional<SpeechRun> frames = extractFrames(session, "zynRecogResult", recog, {}, input);
        // The state is still unchanged here and no text has been added, so a later zynRecogResult
        // tries the decoding again.
        if (!frames) return false;
        // While the detector is still in SDET_SILENCE, the frames go straight to the decoder
        // instead of through decodeDetectedSpeech.
        if (detecting && recog.detector->state != SDET_SILENCE) {
            decodeDetectedSpeech(recog, *frames);
        } else {
            recogProcessFrames(recog, *frames);
        }
    }
    // nextHypothesis answers only in this state, so it has to be set before takeBest runs.
    state = DecodeState::kResultTaken;
    return true;
}

// Asks the decoder for the hypothesis that follows the last one. Nothing comes back before the
// first decoded frame, before finishDecoding has run, or when the detector is in a state beyond
// SDET_END.
std::optional<Hypothesis> nextHypothesis(zynRecog& recog) {
    Utterance& utterance = recog.utterance;
    const bool wasCutOff = recog.detector && recog.detector->state > SDET_END;
    if (recog.decoder()->frame() == 0 || utterance.decodeState != DecodeState::kResultTaken || wasCutOff) {
        return std::nullopt;
    }
    // Given a positive score, the decoder would answer with the same hypothesis for ever.
    std::optional<Hypothesis> hypothesis = recog.decoder()->result(std::min(utterance.score, 0), GarbageMode::kRatio);
    // The score is the argument of the next decoder call, which is how repeated calls move down
    // the list.
    if (hypothesis) utterance.score = hypothesis->score;
    return hypothesis;
}

float naturalScore(const Hypothesis& hypothesis) { return static_cast<float>(hypothesis.score) / kScoreScale; }

std::optional<Hypothesis> takeBest(zynRecog& recog, Result& result) {
    Utterance& utterance = recog.utterance;
    std::optional<Hypothesis> best = nextHypothesis(recog);
    // An empty text is stored even without a hypothesis. It makes the list of texts non-empty, so
    // that later calls no longer count as the first.
    utterance.texts.add(best ? phraseText(best->words, Markers::kSkipped) : "");
    if (!best) return best;

    result.text = utterance.texts.last();
    result.score = static_cast<float>(best->garbageRatio) / kRatioScale;
    // Kept so that later hypotheses can be rated against the best one in takeNextDifferent.
    utterance.bestScoreProduct = result.score * naturalScore(*best);
    return best;
}

std::optional<Hypothesis> takeNextDifferent(zynRecog& recog, Result& result) {
    Utterance& utterance = recog.utterance;
    // Each round moves the stored score on, so a hypothesis whose text was already given is passed
    // over for good.
    while (std::optional<Hypothesis> next = nextHypothesis(recog)) {
        // Only the best result hides the markers. Callers compare these texts, so the oddity stays.
        const HeapString text = phraseText(next->words, Markers::kShown);
        if (utterance.texts.contains(text)) continue;

        utterance.texts.add(text);
        result.text = utterance.texts.last();
        const float score = std::max(naturalScore(*next), kLowestScore);
        // With a best ratio of 0.8 and a natural score of -100 the product is -80; a next
        // hypothesis scoring -160 then gets -80 / -160 = 0.5. A score of 0 cannot divide and gives
        // 0.
        result.score = score != 0 ? std::max(utterance.bestScoreProduct, kLowestScore) / score : 0;
        return next;
    }
    return std::nullopt;
}

// The strings are stored in the recogniser because Result holds bare pointers. The next call that
// wants alignments replaces them.
void addAlignments(zynRecog& recog, const Alignment& alignment, Result& result) {
    const float periodMs = recog.frontEnd.framePeriodMs;
    if (recog.settings.wantsWordAlignment()) {
        recog.alignments.words = hypothesisAlignmentText(alignment.words, periodMs);
        result.wordAlignment = recog.alignments.words.c_str();
    }
    if (recog.settings.wantsPhoneAlignment()) {
        recog.alignments.phones = hypothesisAlignmentText(alignment.phones, periodMs);
        result.phoneAlignment = recog.alignments.phones->c_str();
    }
}

bool takeResult(zynSession_t* session, zynRecog* recog, Result& result) {
    if (!recog) return fail(session, "zynRecogResult failed: ", kNoRecognizerWithPeriod);
    if (!recog->scorer) return fail(session, "zynRecogResult failed: recog object not initialized.");
    // Has to come before the general path, which would try to finish the decoding and step through
    // hypotheses.
    if (recog->fastState() && recog->fastState()->isSpotting()) {
        result = spotResult(*recog);
        return true;
    }

    result.audio = recog->keptAudio.samples();
    result.speech = speechWithin(result.audio, *recog);
    // A recogniser that only detects speech still succeeds, with its audio and speech but no text.
    if (!recog->decoder()) return true;

    // The stored texts tell whether a result was taken since zynRecogReset, which empties them.
    const bool isFirst = recog->utterance.texts.empty();
    const bool decoded = !isFirst || finishDecoding(session, *recog);
    std::optional<Hypothesis> hypothesis;
    if (decoded) hypothesis = isFirst ? takeBest(*recog, result) : takeNextDifferent(*recog, result);
    // Without a hypothesis the alignments are made from an empty one, so texts of an earlier
    // result do not linger.
    addAlignments(*recog, std::move(hypothesis).value_or(Hypothesis()), result);
    return decoded;
}

template <class Value>
void handOut(Value* out, Value value) {
    if (out) *out = value;
}

// The pointer and the count are useful only together, so if either is missing neither is written.
void handOut(const int16_t** samples, uint32_t* count, std::span<const int16_t> audio) {
    if (!samples || !count) return;
    *samples = audio.empty() ? nullptr : audio.data();
    *count = static_cast<uint32_t>(audio.size());
}

}  // namespace
}  // namespace zyn

using namespace zyn;

int zynRecogResult(zynSession_t* session, zynRecog* recog, float* score, const char** text, const char** wordAlignment,
                   const char** phoneAlignment, const int16_t** audio, uint32_t* audioCount, const int16_t** speech,
                   uint32_t* speechCount) {
    Result result;
    const bool succeeded = takeResult(session, recog, result);
    // The fields are handed out after a failure too. For a null recogniser that is a score of 0,
    // null pointers and counts of 0.
    handOut(score, result.score);
    handOut(text, result.text);
    handOut(wordAlignment, result.wordAlignment);
    handOut(phoneAlignment, result.phoneAlignment);
    handOut(audio, audioCount, result.audio);
    handOut(speech, speechCount, result.speech);
    return succeeded;
}

int zynRecogResultPartial(zynSession_t* session, zynRecog* recog, void*) {
    if (!recog) return fail(session, "zynRecogResultPartial failed: recognizer must not be NULL");
    return fail(session, "zynRecogResultPartial failed: recognizer's resultpartial must not be NULL");
}

// A refusal is reported in the session and answered with kNoSvScore, since a float has no other
// way to say that there is none.
float zynRecogSVscore(zynSession_t* session, const zynRecog* recog) {
    const auto refuse = [session](const char* reason) {
        fail(session, "zynRecogSVscore failed: ", reason);
        return kNoSvScore;
    };
    if (!recog) return refuse(kNoRecognizer);
    if (!recog->fastState()) return refuse("search object not found");
    if (!recog->fastState()->isPerPhrase()) {
        return refuse("search not configured for 'deep' SV; consider using zynSpeakerVerify()");
    }
    const std::optional<float> snrDb = measuredSnr(*recog);
    // The score is corrected for noise only if a signal-to-noise ratio could be measured;
    // otherwise it is returned as it stands.
    return snrDb ? recog->noise.adjustedSvScore(recog->svScore, *snrDb) : recog->svScore;
}
