// From a frame of samples to its power spectrum, in 16-bit block floating point: pre-emphasis, window and a real FFT.
// The two front ends differ only in how they keep the values in range.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/base/heap.h"

namespace zyn {

inline constexpr uint16_t kUnitWeight = 0x8000;  // 1.0 in the Q15 of windows and band weights

class Spectrum {
public:
    // `windowHalf` holds the rising half of the window; where it lacks the middle of an odd one, that weighs 1.0.
    // `cosine` is a quarter wave. powers() will have `binCount` bins or more.
    Spectrum(size_t windowLength, std::span<const uint16_t> windowHalf, size_t fftSize, std::span<const int16_t> cosine,
             size_t binCount);

    // Each stage below returns the number of bits by which it scaled the values down, negative for up. A `frame` is the
    // sample before the window followed by those in it.

    // Ways to load a frame: scaled up or down before pre-emphasis, or after the window.
    int scaleThenWindow(std::span<const int16_t> frame);
    int windowThenScale(std::span<const int16_t> frame);

    // Ways to turn it into powers: with Q8 cosines, halving the results of a stage when those of the last were large,
    // or with Q12 cosines, rescaling everything between stages.
    int transformHalving();
    int transformRescaling();

    // By FFT bin. Those from fftSize / 2 on all hold the power at the Nyquist frequency.
    std::span<const uint32_t> powers() const { return powers_; }

private:
    // Complex values, all real parts before all imaginary ones.
    using Planes = HeapVector<int16_t>;

    size_t pointCount() const { return values_.size() / 2; }
    void prepareTwiddles(std::span<const int16_t> cosine);
    void applyWindow(std::span<const int16_t> frame);
    void separatePlanes();
    template <int TwiddleBits, bool Halve>
    int32_t runStage(int stage);
    void pairMirroredPoints();
    template <class Unfold>
    void computePowers(Unfold unfold, int shift);

    HeapVector<uint16_t> window_;
    HeapVector<uint16_t> bitReversed_;
    int stageCount_;
    HeapVector<int16_t> twiddles_;  // per stage, and once more for unfolding: the cosines, then the sines
    Planes values_;
    Planes scratch_;
    HeapVector<uint32_t> powers_;
};

}  // namespace zyn
