// A debug recording: up to 640000 bytes of audio, kept in memory and written as a WAVE file when it is closed.
#pragma once

#include "zyn/api.h"

struct CaptureRecording;

// An argument of 0 takes the default: 16000 Hz, one channel, two bytes. Null on failure.
ZYN_API CaptureRecording* open_wav(uint32_t rate, uint16_t channels, uint16_t bytesPerSample);

// The number of frames that found room, -EFBIG when none did, or -EINVAL without a recording.
ZYN_API int write_wav(CaptureRecording* recording, const void* frames, uint32_t frameCount);

// Writes the file and, whatever the outcome, frees the recording. The bytes written, -1 on failure, or -EINVAL without
// a recording.
ZYN_API int close_wav(CaptureRecording* recording, const char* path);
