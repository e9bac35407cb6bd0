// The dot products behind every unit of every net, and the table activations of four units, in plain and in SIMD form.
//
// The integer kernels take Q12 activations and a row of weights with its scale, and give the unit's Q12 sum. They wrap
// in 32 bits, and both forms give the same result. The two float forms round differently.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "acoustic/net/activations.h"

namespace zyn {

template <class Weight>
using FixedKernel = int32_t (*)(const int16_t* activations, const Weight* weights, size_t count, uint16_t scale);
using FloatKernel = float (*)(const float* activations, const float* weights, size_t count);

// Four consecutive rows of `count` weights, with their four scales, against the same activations, which are then read
// once for all four. Each sum is what the one-row kernel gives for its row.
inline constexpr size_t kRowsAtOnce = 4;
template <class Weight>
using FixedRowsKernel = void (*)(const int16_t* activations, const Weight* rows, size_t count, const uint16_t* scales,
                                 int32_t* sums);

// Units of a table activation four at a time, for a count that is a multiple of four: each is what tableSigmoid or
// tableLogSigmoid gives for its sum. A layer passes many at once, which spares a call for each four.
using FourActivationsKernel = void (*)(const int32_t* sumsQ12, size_t count, ActivationTable table, int16_t* units);

int32_t dotI16I8(const int16_t* activations, const int8_t* weights, size_t count, uint16_t scale);
int32_t dotI16I16(const int16_t* activations, const int16_t* weights, size_t count, uint16_t scale);
float dotF32(const float* activations, const float* weights, size_t count);

// Each gives the SIMD kernel when that is asked for and the processor can run it, and otherwise the plain one.
FixedKernel<int8_t> selectDotI16I8(bool useSimd);
FixedKernel<int16_t> selectDotI16I16(bool useSimd);
FloatKernel selectDotF32(bool useSimd);
FixedRowsKernel<int8_t> selectFourRowsI16I8(bool useSimd);
FixedRowsKernel<int16_t> selectFourRowsI16I16(bool useSimd);
FourActivationsKernel selectFourSigmoids(bool useSimd);
FourActivationsKernel selectFourLogSigmoids(bool useSimd);

// A float dot product summed in double precision. It gives the same bits on every processor.
double dotPrecise(const float* activations, const float* weights, size_t count);
// The same bits, for activations that were widened once for many rows; and for two rows at once, which is faster.
double dotPrecise(const double* activations, const float* weights, size_t count);
std::array<double, 2> dotPreciseTwoRows(const double* activations, const float* first, const float* second,
                                        size_t count);

// Adds `factor` times each of `values` to `target`, which is as long and lies apart from them.
void addScaled(std::span<float> target, float factor, std::span<const float> values);

// For each row, the first first: addScaled(gathered, its gather factor, row), then addScaled(row, its step factor,
// values); in one pass, which is faster. All four are as long and lie apart.
void gatherAndStepTwoRows(std::span<float> gathered, std::array<float, 2> gatherFactors,
                          std::array<std::span<float>, 2> rows, std::array<float, 2> stepFactors,
                          std::span<const float> values);

// A gradient step with momentum on one row of weights per error. Answers the number of weights that it changed.
size_t momentumUpdate(std::span<float> weights, std::span<const float> inputs, std::span<const float> errors,
                      float rate, std::span<float> velocities, float momentum);

}  // namespace zyn
