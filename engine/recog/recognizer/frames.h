// The two halves of a run that piping, flushing and taking a result share: samples to frames, and frames to a decision.
#pragma once

#include "recog/recognizer/recognizer.h"

namespace zyn {

enum class Input { kGoesOn, kEnds };

// Runs the front end into the frame buffers. The frames that zynRecogPrepSeq left there come first.
// On failure the text names `caller`.
std::optional<SpeechRun> extractFrames(zynSession_t* session, const char* caller, zynRecog& recog,
                                       std::span<const int16_t> samples, Input input);

// Scores and decodes consecutive frames with the attached search. True when a phrase was accepted, or the N-best
// decoder may stop early; the frames after that are still decoded, but not searched for another phrase.
bool recogProcessFrames(zynRecog& recog, const SpeechRun& frames, Input input = Input::kGoesOn);

// Lets the detector follow the frames, and decodes those that it takes for speech.
bool decodeDetectedSpeech(zynRecog& recog, const SpeechRun& frames);

}  // namespace zyn
