// A polyphase resampler: a Gaussian-windowed sinc low-pass filter in 16-bit fixed point, with a gain of 0.8.
//
// The rates are in the ratio upFactor : downFactor, so output m lies at input time m * downFactor / upFactor, and there
// is a row of coefficients for each of the upFactor fractions that this time can have. With an even number of taps the
// output is half an input sample late. How the input is cut into pieces does not change the output.
#pragma once

#include <cstdint>
#include <span>

#include "recog/recognizer/rate_converter.h"
#include "runtime/base/heap.h"

namespace zyn {

class SampleConvertState final : public RateConverter {
public:
    // Null for a rate of 0, and for rates too far apart.
    static HeapPtr<SampleConvertState> create(uint32_t inRate, uint32_t outRate);

    // Use create, which checks the rates.
    SampleConvertState(uint32_t inRate, uint32_t upFactor, uint32_t downFactor, uint32_t taps);

    uint32_t inRate() const { return inRate_; }

    // The number of samples that convert() would make of so many.
    uint64_t pending(size_t inputCount) const;

    // `output` holds exactly pending() samples. An empty input flushes, and begins a new stream.
    void convert(std::span<const int16_t> input, std::span<int16_t> output);

    void clearHistory() override;

private:
    void designFilter();
    int16_t filterAt(size_t position, uint32_t phase, std::span<const int16_t> input) const;
    void dropAndAppend(size_t consumed, std::span<const int16_t> input);

    // Where an output begins to read, counted from the start of the history.
    size_t positionOf(size_t output) const;

    size_t preRoll() const { return taps_ / 2; }
    size_t histCapacity() const { return taps_ + 2 + (downFactor_ > upFactor_ ? downFactor_ - upFactor_ : 0); }

    const uint32_t inRate_;
    const uint32_t upFactor_;
    const uint32_t downFactor_;
    const uint32_t taps_;
    HeapVector<int16_t> coeffs_;   // Q14; a row of taps_ for each phase
    HeapVector<int16_t> history_;  // from the first sample that the next output reads
    uint32_t phase_ = 0;           // the outputs so far, modulo upFactor_. No counter grows with the stream.
};

}  // namespace zyn
