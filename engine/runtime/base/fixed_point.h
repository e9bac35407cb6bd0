// The three ways in which a number can lose range or precision: wrapping, saturating and rounding.
// Engine arithmetic says which one it means through these names, so none is left to undefined behaviour.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace zyn {

// Wrapping: the low bits, in two's complement.

constexpr int16_t wrap16(std::integral auto value) { return static_cast<int16_t>(value); }
constexpr int32_t wrap32(std::integral auto value) { return static_cast<int32_t>(value); }

constexpr int32_t wrapAdd(int32_t a, int32_t b) { return wrap32(int64_t{a} + b); }
constexpr int32_t wrapSub(int32_t a, int32_t b) { return wrap32(int64_t{a} - b); }
constexpr int32_t wrapMul(int32_t a, int32_t b) { return wrap32(int64_t{a} * b); }

// Saturating: the nearest value that the type can hold.

template <std::integral Narrow, std::integral Wide>
constexpr Narrow saturate(Wide value) {
    using Limits = std::numeric_limits<Narrow>;
    if (std::cmp_less(value, Limits::min())) return Limits::min();
    if (std::cmp_greater(value, Limits::max())) return Limits::max();
    return static_cast<Narrow>(value);
}

constexpr int8_t saturate8(std::integral auto value) { return saturate<int8_t>(value); }
constexpr int16_t saturate16(std::integral auto value) { return saturate<int16_t>(value); }
constexpr int32_t saturate32(std::integral auto value) { return saturate<int32_t>(value); }

// value / 2^bits to the nearest integer, halves upwards; bits is 0 to 62.
constexpr int32_t roundShift(int32_t value, int bits) { return wrap32((value + ((int64_t{1} << bits) >> 1)) >> bits); }

// From floating point. These saturate and take NaN as 0; narrow the result further with wrap16 or saturate16.

constexpr int32_t truncateToInt(double value) {
    if (value >= INT32_MAX) return INT32_MAX;
    if (value <= INT32_MIN) return INT32_MIN;
    return value > INT32_MIN ? static_cast<int32_t>(value) : 0;
}

inline int32_t floorToInt(double value) { return truncateToInt(std::floor(value)); }

// Three roundings to a whole number. They agree for positive values but part ways below zero, and stored tables and
// images were made with each of them, so every caller names the one that it needs.

// Halves upwards: 2.5 gives 3, -2.5 gives -2.
template <std::floating_point T>
T roundHalfUp(T value) {
    return std::floor(value + T{0.5});
}

// Halves away from zero: 2.5 gives 3, -2.5 gives -3.
template <std::floating_point T>
T roundHalfAwayFromZero(T value) {
    return std::trunc(value + (value > 0 ? T{0.5} : T{-0.5}));
}

// Add a half and truncate toward zero: the nearest whole number above -1/2, but -2.2 gives -1 and -3 gives -2.
template <std::floating_point T>
T addHalfAndTruncate(T value) {
    return std::trunc(value + T{0.5});
}

// To the nearest integer, halves upwards.
inline int32_t roundToInt(double value) { return truncateToInt(roundHalfUp(value)); }

}  // namespace zyn
