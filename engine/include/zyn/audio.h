/* Audio around the recogniser: WAVE files, a check of recordings, and conversion to a model's sample rate.
 * Samples are always signed, 16 bits wide and mono. */
#ifndef ZYN_AUDIO_H
#define ZYN_AUDIO_H

#include "zyn/api.h"

/* The 44 bytes in front of the samples of a plain WAVE file, as a little-endian machine sees them. */
typedef struct zynWaveHeader {
    char riffId[4];
    uint32_t riffSize; /* of all that follows this field */
    char formType[4];
    char formatId[4];
    uint32_t formatSize;
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    char dataId[4];
    uint32_t dataSize;
} zynWaveHeader;

/* A template for 16-bit mono PCM at 16000 Hz. Its dataSize is 0, and its riffSize is not a size but a capacity for
 * recorders: 320000 samples, or 20 seconds. Set both before the header goes into a file. */
ZYN_API const zynWaveHeader wav_default;

/* Reads a whole WAVE file of 8- or 16-bit PCM, u-law or G.721. Stereo PCM is averaged. Free *samples with zynFree.
 * A result that is not wanted may be NULL. */
ZYN_API int zynWaveFromFile(zynSession_t* session, const char* path, int16_t** samples, uint32_t* sampleCount,
                            uint32_t* sampleRate);

/* Writes a WAVE file of 16-bit PCM. */
ZYN_API int zynWaveSaveToFile(zynSession_t* session, const char* path, const int16_t* samples, uint32_t sampleCount,
                              uint32_t sampleRate);

/* 1 for a usable recording: at most three of the recogniser's frames are clipped or saturated, and the signal is
 * nowhere stuck for more than a millisecond. 0 otherwise, also for an empty one. Leaves no text in the session. */
ZYN_API int zynCheckAudioQuality(zynSession_t* session, const zynRecog* recog, const int16_t* samples,
                                 uint32_t sampleCount, uint16_t sampleRate);

/* Converts the next piece of a stream to the recogniser's sample rate, at 0.8 of its level. The two rates may differ
 * by a factor of up to 9.48.
 *
 * The filter holds some samples back. A sampleCount of 0 (samples must still not be NULL) flushes them and ends the
 * stream; another inputRate or a failed call drops them. Free *output with zynFree; it is NULL when *outputCount is 0.
 * Of the failures, only NULL samples leave a text in the session. */
ZYN_API int zynRecogSampleConvert(zynSession_t* session, zynRecog* recog, uint32_t inputRate, const int16_t* samples,
                                  uint32_t sampleCount, int16_t** output, uint32_t* outputCount);

#endif
