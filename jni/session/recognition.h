// The recognition step: one buffer of audio in, perhaps a text out.
//
// Its result buffer and its statistics exist once per process, so only the one worker thread may call it.
#pragma once

#include "jni/session/session.h"

// Feeds the samples to one of the session's recognisers, or flushes it when there are none, and resets it when the
// utterance is over. Returns what was recognised, valid until the next call, or null.
ZYN_API const char* TQRRecognizeBufferedAudio(TQRSession* session, zynRecog* recog, const int16_t* samples,
                                              uint32_t sampleCount);

// The same, but refuses samples whose rate is not the model's.
ZYN_API const char* TQRRecognizeLiveAudio(TQRSession* session, zynRecog* recog, const int16_t* samples,
                                          uint32_t sampleCount);
