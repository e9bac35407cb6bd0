// From a frame of samples to its power spectrum, in 16-bit block floating point: pre-emphasis, window and a real FFT.
// The two front ends differ only in how they keep the values in range.
#pragma once

#include <cstdint>
#include <span>

#include "acoustic/frontend/spectrum_kernels.h"
#include "runtime/base/heap.h"

namespace zyn {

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
    size_t pointCount() const { return values_.size() / 2; }
    void prepareTwiddles(std::span<const int16_t> cosine);
    void loadWindowed(std::span<const int16_t> frame);
    int32_t runStage(FftStage kernel, int stage);
    void pairMirroredPoints();
    void computePowers(UnfoldKernel unfold, int shift);

    int stageCount_;
    bool firstStageTurns_ = true;  // false when its Q8 twiddles are all exactly (1, 0)
    WindowKernel emphasiseAndWindow_ = selectWindowKernel(true);
    FftStages stages_ = selectFftStages(true);
    UnfoldKernels unfolds_ = selectUnfoldKernels(true);
    HeapVector<uint16_t> window_;
    HeapVector<uint16_t> bitReversed_;
    HeapVector<int16_t> twiddles_;        // for each stage, in the pairs that FftStage takes
    HeapVector<int16_t> unfoldTwiddles_;  // in the pairs that UnfoldKernel takes

    HeapVector<int16_t> scaledFrame_;
    HeapVector<int16_t> values_;  // complex points, (re, im) pairs
    HeapVector<int16_t> scratch_;
    HeapVector<uint32_t> powers_;
};

}  // namespace zyn
