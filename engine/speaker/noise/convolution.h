// Fast convolution, which puts a recording into a room, and the Fourier transform that it rests on.
#pragma once

#include <span>

#include "runtime/base/heap.h"

namespace zyn {

enum class FftDirection { kForward, kInverse };

// In place, for a power of two of values. The forward transform divides by their number.
void fftComplex(FftDirection direction, std::span<double> real, std::span<double> imaginary);

// As many samples as are given; the response is Q12.
HeapVector<int16_t> convolve(std::span<const int16_t> samples, std::span<const int16_t> response);

// Adds a half and truncates, so a negative whole number comes out one too high. Cached features depend on it.
int16_t toSample(double value);

}  // namespace zyn
