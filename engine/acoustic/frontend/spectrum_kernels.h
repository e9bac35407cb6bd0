// The inner loops of the spectrum, each in plain and in SIMD form, which give the same bits: pre-emphasis with the
// window, the stages of the transform, and the unfolding of its points into the powers of the real frame.
//
// Points are complex values stored as interleaved (re, im) pairs of 16 bits. A stage has constant geometry: butterfly i
// takes point i of the first half and point i of the second, turns the second by twiddle i, and writes their sum and
// difference as points 2i and 2i + 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zyn {

// Writes `length` samples, each the difference of a sample of `frame` and 0.97 times the one before it (`frame` holds
// one more, first), limited to +-32767 and multiplied by `window` with a shift by 16.
using WindowKernel = void (*)(size_t length, const int16_t* frame, const uint16_t* window, int16_t* out);

// The largest magnitude among the values.
int32_t peakMagnitude(std::span<const int16_t> values);

// `twiddles` holds a (cos, -sin) pair for each butterfly and then a (sin, cos) pair for each. The rotation is exact in
// 32 bits and then shifted right by the twiddles' fraction bits. Halving stages halve sum and difference, rounding
// down. Answers the peakMagnitude of the results.
using FftStage = int32_t (*)(size_t butterflies, const int16_t* points, const int16_t* twiddles, int16_t* results);

// The stages that the front ends use: with Q8 twiddles, halving or not, and with Q12 twiddles. The first stage turns
// every point by 0 degrees; q8Unturned gives q8's results for twiddles that are all (1, 0) without reading them.
struct FftStages {
    FftStage q8;
    FftStage q8Halving;
    FftStage q12;
    FftStage q8Unturned;
};

// Points k and n - k of a transform of n points, both in `points` and `mirrors` at k, hold bin k of the spectra of the
// even samples and of the odd ones. Writes the powers of bins k and n - k of the real frame that they unfold into, for
// k below n / 2. The odd part is turned by the half step between the bins: `twiddles` holds a (sin, -cos) pair for each
// k, then a (cos, sin) pair. Point 0 is its own mirror, which the caller unfolds.
using UnfoldKernel = void (*)(size_t count, const int16_t* points, const int16_t* mirrors, const int16_t* twiddles,
                              uint32_t* powers);

// The ways in which the front ends round: the MFCC front end halves or quarters the sums of the points and shifts the
// rotation's sums; the filter bank halves towards zero and shifts each product by itself.
struct UnfoldKernels {
    UnfoldKernel halving;
    UnfoldKernel quartering;
    UnfoldKernel truncating;
};

// re^2 + im^2, wrapping at 2^32.
uint32_t powerOfPoint(int16_t re, int16_t im);

// The SIMD kernels when that is asked for and the processor can run them, and otherwise the plain ones.
WindowKernel selectWindowKernel(bool useSimd);
FftStages selectFftStages(bool useSimd);
UnfoldKernels selectUnfoldKernels(bool useSimd);

}  // namespace zyn
