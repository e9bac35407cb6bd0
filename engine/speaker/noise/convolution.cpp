/*
 * Convolves a signal with a response by multiplying their spectra. Both are padded with zeros to a
 * common power of two and transformed as each Spectrum is built; the product then goes through the
 * inverse transform and is cut to the signal's length. The transform sorts the values by reversed
 * bits and joins transforms of length 1, 2, 4 and so on, in place. Two forward transforms divide
 * by the size twice and the inverse restores it once, so the convolution multiplies by it once
 * more.
 */
#include "speaker/noise/convolution.h"

#include <bit>

#include "runtime/base/fixed_point.h"
#include "speaker/noise/weighting.h"

namespace zyn {
namespace {

struct Complex {
    double real;
    double imaginary;

    Complex operator+(const Complex& other) const { return {real + other.real, imaginary + other.imaginary}; }
    Complex operator-(const Complex& other) const { return {real - other.real, imaginary - other.imaginary}; }
    Complex operator*(const Complex& other) const {
        return {real * other.real - imaginary * other.imaginary, real * other.imaginary + imaginary * other.real};
    }
};

// Complex values that lie in two arrays.
struct SplitValues {
    std::span<double> real;
    std::span<double> imaginary;

    size_t size() const { return real.size(); }
    Complex operator[](size_t index) const { return {real[index], imaginary[index]}; }
    void set(size_t index, Complex value) const {
        real[index] = value.real;
        imaginary[index] = value.imaginary;
    }
};

void orderByReversedBits(SplitValues values) {
    size_t reversed = 0;
    // The last index maps to itself and must be left out: with all bits of reversed set, the carry
    // loop below would bring bit down to 0 and never end.
    for (size_t index = 0; index + 1 < values.size(); ++index) {
        if (index < reversed) {
            std::swap(values.real[index], values.real[reversed]);
            std::swap(values.imaginary[index], values.imaginary[reversed]);
        }
        // Adds one to reversed from the top bit downwards, so for 8 values it runs through 0, 4,
        // 2, 6, 1, 5, 3, 7.
        size_t bit = values.size() / 2;
        for (; bit <= reversed; bit /= 2) reversed -= bit;
        reversed += bit;
    }
}

// Joins each pair of transforms of `length` values into one. `step` turns by half a circle in as many steps.
void joinTransforms(SplitValues values, size_t length, Complex step) {
    Complex twiddle = {1, 0};
    for (size_t first = 0; first < length; ++first, twiddle = twiddle * step) {
        for (size_t even = first; even < values.size(); even += 2 * length) {
            const Complex turned = twiddle * values[even + length];
            // The upper value is written first because the lower one is still needed unchanged for
            // the sum.
            values.set(even + length, values[even] - turned);
            values.set(even, values[even] + turned);
        }
    }
}

// A zero-padded signal and then its spectrum.
struct Spectrum {
    Spectrum(size_t size, std::span<const int16_t> samples, size_t offset, double scale) : real(size), imaginary(size) {
        for (size_t i = 0; i < samples.size(); ++i) real[offset + i] = samples[i] * scale;
        fftComplex(FftDirection::kForward, real, imaginary);
    }

    SplitValues values() { return {real, imaginary}; }

    HeapVector<double> real;
    HeapVector<double> imaginary;
};

}  // namespace

// The twiddles come from half-angle formulas. Square roots, unlike sines, have the same bits in every C library.
void fftComplex(FftDirection direction, std::span<double> real, std::span<double> imaginary) {
    const SplitValues values = {real, imaginary};
    const double sense = direction == FftDirection::kForward ? -1 : 1;
    orderByReversedBits(values);
    Complex step = {-1, 0};
    for (size_t length = 1; length < values.size(); length *= 2) {
        joinTransforms(values, length, step);
        // Halves the angle for the next length. The forward steps are (-1, 0), then (0, -1), then
        // about (0.707, -0.707).
        step = {std::sqrt((1 + step.real) / 2), sense * std::sqrt((1 - step.real) / 2)};
    }
    if (direction == FftDirection::kInverse) return;
    for (const std::span<double> part : {real, imaginary}) {
        for (double& value : part) value /= static_cast<double>(values.size());
    }
}

HeapVector<int16_t> convolve(std::span<const int16_t> samples, std::span<const int16_t> response) {
    // The zeros in front take what the end of the signal wraps around.
    const size_t lead = response.size();
    // With 10 samples and a response of 5 the size is 16. The full result would reach index 18, so
    // its tail wraps to 0 to 2, within the 5 zeros in front.
    const size_t size = std::bit_ceil(lead + samples.size() + 1);
    Spectrum signal(size, samples, lead, 1);
    // Dividing by kUnitGain here turns the fixed-point response into plain factors.
    Spectrum room(size, response, 0, 1.0 / kUnitGain);
    for (size_t bin = 0; bin < size; ++bin) signal.values().set(bin, signal.values()[bin] * room.values()[bin]);
    fftComplex(FftDirection::kInverse, signal.real, signal.imaginary);

    HeapVector<int16_t> output(samples.size());
    for (size_t i = 0; i < output.size(); ++i) output[i] = toSample(signal.real[lead + i] * static_cast<double>(size));
    return output;
}

// Rounding turns -3 into -2, and 40000 saturates to 32767 instead of wrapping around.
int16_t toSample(double value) { return saturate16(truncateToInt(addHalfAndTruncate(value))); }

}  // namespace zyn
