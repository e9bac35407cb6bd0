/* Mixing noise into recordings at a chosen signal-to-noise ratio.
 *
 * Power is measured behind a high-pass filter at 1000 Hz, which exists for the sample rates 8000, 11025, 16000, 18655,
 * 18656, 22050 and 44100. A returned signal is as long as the given one; free it with zynFree. The same arguments
 * always give the same result, and nothing is logged.
 */
#ifndef ZYN_NOISE_H
#define ZYN_NOISE_H

#include "zyn/api.h"

/* The background noise that enrollment mixes into its recordings: one second at 16000 Hz. */
enum { ZYN_ENROLL_NOISE_LENGTH = 16000 };
ZYN_API const int16_t* const enrollNoiseWave;

/* A copy of the samples with so much noise that the speech between startMs and endMs lies targetDb above all the noise,
 * the recording's own included. Equal times stand for the whole recording. The noise is repeated as needed; NULL asks
 * for uniform noise. A mix that would clip is scaled down.
 *
 * The copy is unchanged for a target of 255 or more, for a recording that is already noisier, for silent noise, for an
 * empty span and for a rate without a filter. The two ratios may be NULL; they are -1000 when they cannot be measured.
 * NULL when there are no samples. */
ZYN_API int16_t* addNoiseAtSNR(const int16_t* samples, uint32_t sampleCount, const int16_t* noise, uint32_t noiseCount,
                               float targetDb, uint16_t sampleRate, float startMs, float endMs, float* snrBeforeDb,
                               float* snrAfterDb);

/* Convolves the samples with an impulse response in Q12, and then adds noise at snrDb; either may be NULL. The noise is
 * at least as long as the samples. A mix that would clip is scaled down.
 *
 * The ratio holds over the spans, which are pairs of a first sample and the one after the last, or without any over the
 * whole signal. Nothing is added where the spans are empty or the noise is silent in them. NULL without samples, and
 * when noise is to be added at a rate without a filter. */
ZYN_API int16_t* waveMixNoise(const int16_t* samples, uint32_t sampleCount, uint16_t sampleRate, const int16_t* noise,
                              float snrDb, const uint32_t* spans, uint16_t spanValueCount, const int16_t* response,
                              uint16_t responseLength);

/* The samples behind the filter. NULL without samples, and for a rate without a filter. */
ZYN_API int16_t* waveWeightingFilter(const int16_t* samples, uint32_t sampleCount, uint16_t sampleRate);

/* A second-order recursive filter; its coefficients are Q12. */
typedef struct waveFilter {
    int16_t b0, b1, b2, a1, a2;
} waveFilter;

/* The mean square of the filtered samples. It is coarse for loud ones: up to 3 dB too high. */
ZYN_API uint32_t weightedEnergy(const int16_t* samples, uint32_t sampleCount, const waveFilter* filter);

/* Transforms 2^log2Size complex values in place. The forward transform divides by their number. */
enum { ZYN_FFT_FORWARD = 1, ZYN_FFT_INVERSE = -1 };
ZYN_API void fftComplex(int direction, int log2Size, double* real, double* imaginary);

#endif
