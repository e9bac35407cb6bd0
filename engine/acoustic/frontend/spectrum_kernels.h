// The inner loops of the spectrum, each in plain and in SIMD form, which give the same bits: pre-emphasis with the
// window, and the stages of the transform.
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

// The stages that the front ends use: with Q8 twiddles, halving or not, and with Q12 twiddles.
struct FftStages {
    FftStage q8;
    FftStage q8Halving;
    FftStage q12;
};

// The SIMD kernels when that is asked for and the processor can run them, and otherwise the plain ones.
WindowKernel selectWindowKernel(bool useSimd);
FftStages selectFftStages(bool useSimd);

}  // namespace zyn
