/*
 * Runs one buffer of audio through a recogniser and acts on the status that comes back. Each call
 * makes a RecognitionStep, which pipes the samples or flushes, then reads, logs and returns a text
 * or resets the recogniser, as the status demands. What must last between calls, namely the result
 * buffer, the previous status and the clipping tally, lives in variables shared by all sessions
 * and recognisers.
 */
#include "jni/session/recognition.h"

#include <cstring>
#include <optional>

#include "zyn/recog_run.h"

namespace halvenmoor {
namespace {

// How much of the utterance was clipped, for the debug log.
struct ClippingTally {
    float sum = 0;  // of percentages
    uint32_t speechBuffers = 0;
};

// Room for 255 bytes and the terminating zero.
char resultBuffer[256];
// Empty until a first step succeeds, so the first status counts as a change.
std::optional<zynRecogStatus_t> previousStatus;
ClippingTally clipping;

// Java's UTF-8 writes a character beyond 16 bits as two surrogates, of which the second opens with 0xED 0xB?.
bool continuesCharacter(const char* rest) {
    // The second byte is read only after 0xED, so at worst it is the terminating zero.
    return (rest[0] & 0xC0) == 0x80 || (rest[0] == '\xED' && (rest[1] & 0xF0) == 0xB0);
}

// A text that is too long is cut between two characters, since Java accepts no half of one.
const char* keepCopyOf(const char* text) {
    if (!text) return nullptr;
    // A text of 300 bytes starts at 255. If byte 255 is the last of a three-byte character, the
    // loop goes back to 253, where that character begins. A text that fits ends in a zero there,
    // and the loop does not run.
    size_t length = strnlen(text, sizeof resultBuffer - 1);
    while (length > 0 && continuesCharacter(text + length)) --length;
    std::memcpy(resultBuffer, text, length);
    resultBuffer[length] = '\0';
    return resultBuffer;
}

// Lives for one call, and carries the status and the score from the method that gets them to those
// that log them.
class RecognitionStep {
public:
    RecognitionStep(TQRSession& session, zynRecog* recog)
        : session_(session), engine_(session.engine.get()), recog_(recog) {}

    const char* run(const int16_t* samples, uint32_t sampleCount) {
        // A null pointer and a count of zero both mean a flush. After a failure the previous
        // status stays as it was.
        if (!(samples && sampleCount > 0 ? pipe(samples, sampleCount) : flush())) return nullptr;
        const char* text = actOnStatus();
        if (session_.debug) reportClipping();
        // Comes last, because logOnChange compares the new status with the old one.
        previousStatus = status_;
        return text;
    }

private:
    bool pipe(const int16_t* samples, uint32_t sampleCount) {
        if (zynRecogPipe(engine_, recog_, sampleCount, samples, RECOG_PIPE_SDET_DECODE, &status_)) return true;
        session_.logEngineError("%EPipe failed: %s");
        return false;
    }

    bool flush() {
        if (!zynRecogPipeFlush(engine_, recog_, RECOG_PIPE_SDET_DECODE, &status_)) {
            session_.logEngineError("%EFlush failed: %s");
            return false;
        }
        session_.log("%DFlushed");
        // No more audio follows a flush, so speech that is still going on counts as finished. It
        // then takes the path of RECOG_DONE, with its copy and its reset.
        if (status_ == RECOG_SPEECH) status_ = RECOG_DONE;
        return true;
    }

    const char* actOnStatus() {
        const char* text = nullptr;
        switch (status_) {
            case RECOG_SILENCE:
                logOnChange("%DAudio buffer contains no speech");
                break;
            case RECOG_SILENCE_TIMEOUT:
                logOnChange("%DAudio buffer contains silence exceeding lsilence value");
                abandonUtterance();
                break;
            case RECOG_SPEECH:
                // An interim text is returned as the engine's own pointer, and the recogniser is
                // not reset, so the utterance can go on.
                text = readResult();
                logResult(text, "%DSpeech Detected (Truncated) \"%s\" (%.3f)", "%DAudio buffer contains speech");
                ++clipping.speechBuffers;
                break;
            case RECOG_DONE:
                text = readResult();
                logResult(text, "%DSpeech Detected \"%s\" (%.3f)", "%DAudio buffer contains end of speech");
                // Copied before the reset below, so that the returned text does not depend on what
                // the engine keeps. The tally is not cleared here, since reportClipping reads it
                // after this.
                text = keepCopyOf(text);
                ++clipping.speechBuffers;
                zynRecogReset(engine_, recog_);
                break;
            case RECOG_MAXREC:
                // The copy must come before abandonUtterance, which resets the recogniser.
                text = keepCopyOf(readResult());
                logOnChange("%DMaximum recording timeout reached in audio buffer");
                abandonUtterance();
                break;
            case RECOG_TOO_SHORT:
                session_.log("%DSpeech found of insufficient length");
                break;
            case RECOG_NODATA:
                logOnChange("%DNo data found in audio buffer");
                ++clipping.speechBuffers;
                break;
        }
        return text;
    }

    const char* readResult() {
        const char* text = nullptr;
        if (zynRecogResult(engine_, recog_, &score_, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
            return text;
        }
        session_.logEngineError("%EzynRecogResult failed: %s");
        return nullptr;
    }

    void abandonUtterance() {
        zynRecogReset(engine_, recog_);
        clipping = {};
    }

    void logOnChange(const char* line) const {
        if (session_.debug && status_ != previousStatus) session_.log(line);
    }

    // In debug mode a text is logged each time, but the line without one only when the status
    // changes.
    void logResult(const char* text, const char* lineWithText, const char* lineWithout) const {
        if (!text) {
            logOnChange(lineWithout);
        } else if (session_.debug) {
            session_.log(lineWithText, text, double{score_});
        }
    }

    void reportClipping() const {
        // Stays 0 when the engine call fails, so that a failure adds nothing to the sum.
        float percentage = 0;
        if (!zynRecogGetClipping(engine_, recog_, &percentage)) {
            session_.logEngineError("%EzynRecogGetClipping failed: %s");
        }
        if (percentage > 0) clipping.sum += percentage;
        if (status_ == RECOG_DONE && clipping.sum > 0 && clipping.speechBuffers > 0) {
            // Three speech buffers with 10, 0 and 20 per cent give 30 / 3, so 10 per cent is
            // logged.
            session_.log("%W%f%% of speech is clipped", double{clipping.sum} / clipping.speechBuffers);
            clipping = {};
        }
    }

    TQRSession& session_;
    zynSession_t* engine_;
    zynRecog* recog_;
    zynRecogStatus_t status_ = RECOG_SILENCE;
    float score_ = 0;
};

}  // namespace
}  // namespace halvenmoor

const char* TQRRecognizeBufferedAudio(TQRSession* session, zynRecog* recog, const int16_t* samples,
                                      uint32_t sampleCount) {
    return halvenmoor::RecognitionStep(*session, recog).run(samples, sampleCount);
}

const char* TQRRecognizeLiveAudio(TQRSession* session, zynRecog* recog, const int16_t* samples, uint32_t sampleCount) {
    // A flush brings no samples, so it goes through whatever the rates are.
    if (samples && session->sampleRate != session->recogRate) {
        session->log("%EzynRecogSampleConvert not supported. Cannot use this audio.");
        return nullptr;
    }
    return TQRRecognizeBufferedAudio(session, recog, samples, sampleCount);
}
