// The real frame is taken as half as many complex points, transformed by a radix-2 decimation in time, and unfolded.
//
// The transform has constant geometry: every stage combines the first half of the points with the second and
// interleaves the results, so that each is one long loop over consecutive points (spectrum_kernels.h). The butterflies
// and their rounding are those of the in-place form, and the points end up in bit-reversed order.
#include "acoustic/frontend/spectrum.h"

#include <bit>
#include <cstring>

#include "acoustic/frontend/analysis_tables.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

// A peak above `low` and at most `high`.
struct PeakRange {
    int32_t low;
    int32_t high;
};
constexpr PeakRange kRoomToDouble = {8192, 16384};
constexpr PeakRange kRoomToQuadruple = {4096, 8192};
constexpr int32_t kThirdOfFullScale = 10922;
constexpr size_t kValuesPerPoint = 2;  // re, im

// Up for negative `bits`. Masking the count tells the compiler that 16-bit lanes suffice.
void scaleDown(std::span<int16_t> values, int bits) {
    if (bits > 0) {
        for (int16_t& value : values) value = wrap16(value >> (bits & 15));
    } else if (bits < 0) {
        const int16_t gain = wrap16(1 << -bits);
        for (int16_t& value : values) value = wrap16(value * gain);
    }
}

// Brings the peak of the values into range, and returns the bits by which that scaled them down.
int fbankRescale(std::span<int16_t> values, int32_t peak, PeakRange range) {
    if (peak == 0) return 0;
    int bits = 0;
    for (; peak > range.high; peak >>= 1) ++bits;
    for (; peak <= range.low; peak *= 2) --bits;
    scaleDown(values, bits);
    return bits;
}

// The bits by which to scale a windowed frame down so that twice its peak stays below a third of full scale.
int bitsToSixthOfFullScale(int32_t peak) {
    constexpr int kMostBitsUp = 10;
    constexpr int32_t kLimit = kThirdOfFullScale - 1;
    int bits = 1;
    if (peak == 0) return bits;
    for (; peak < kLimit && bits > -kMostBitsUp; peak *= 2) --bits;
    for (; peak > kLimit; peak >>= 1) ++bits;
    return bits;
}

}  // namespace

Spectrum::Spectrum(size_t windowLength, std::span<const uint16_t> windowHalf, size_t fftSize,
                   std::span<const int16_t> cosine, size_t binCount)
    : stageCount_(std::countr_zero(fftSize / 2)),
      window_(windowLength),
      bitReversed_(fftSize / 2),
      scaledFrame_(1 + windowLength),
      values_(fftSize),
      scratch_(fftSize),
      powers_(std::max(binCount, fftSize / 2 + 1)) {
    for (size_t i = 0; i < windowLength; ++i) {
        const size_t fromEdge = std::min(i, windowLength - 1 - i);
        window_[i] = fromEdge < windowHalf.size() ? windowHalf[fromEdge] : kUnitWeight;
    }
    for (size_t i = 1; i < pointCount(); ++i) {
        bitReversed_[i] = static_cast<uint16_t>(bitReversed_[i / 2] / 2 + (i % 2) * pointCount() / 2);
    }
    prepareTwiddles(cosine);
}

void Spectrum::prepareTwiddles(std::span<const int16_t> cosine) {
    const size_t quarter = pointCount() / 2;  // of a turn, in steps of the table; also the butterflies in a stage
    const auto cosineAt = [&](size_t angle) {
        return angle < quarter ? cosine[angle] : wrap16(-cosine[2 * quarter - angle]);
    };
    const auto sineAt = [&](size_t angle) { return cosine[angle < quarter ? quarter - angle : angle - quarter]; };
    constexpr int16_t kQ8One = 1 << kMfccCosineBits;
    firstStageTurns_ = cosineAt(0) != kQ8One || sineAt(0) != 0;  // the first stage's butterflies all turn by angle 0
    twiddles_.reserve(stageCount_ * 2 * pointCount());
    for (int stage = 0; stage < stageCount_; ++stage) {
        const auto angleOf = [&](size_t i) { return bitReversed_[i % (size_t{1} << stage)]; };
        for (size_t i = 0; i < quarter; ++i) {
            twiddles_.push_back(cosineAt(angleOf(i)));
            twiddles_.push_back(wrap16(-sineAt(angleOf(i))));
        }
        for (size_t i = 0; i < quarter; ++i) {
            twiddles_.push_back(sineAt(angleOf(i)));
            twiddles_.push_back(cosineAt(angleOf(i)));
        }
    }
    unfoldTwiddles_.reserve(2 * pointCount());
    for (size_t i = 0; i < quarter; ++i)
        unfoldTwiddles_.insert(unfoldTwiddles_.end(), {sineAt(i), wrap16(-cosineAt(i))});
    for (size_t i = 0; i < quarter; ++i) unfoldTwiddles_.insert(unfoldTwiddles_.end(), {cosineAt(i), sineAt(i)});
}

int Spectrum::scaleThenWindow(std::span<const int16_t> frame) {
    std::copy(frame.begin(), frame.end(), scaledFrame_.begin());
    const int bits = fbankRescale(scaledFrame_, peakMagnitude(scaledFrame_), kRoomToDouble);
    loadWindowed(scaledFrame_);
    return bits;
}

int Spectrum::windowThenScale(std::span<const int16_t> frame) {
    loadWindowed(frame);
    const int bits = bitsToSixthOfFullScale(peakMagnitude(values_));
    scaleDown(values_, bits);
    return bits;
}

// Consecutive samples are the real and imaginary parts of one point.
// The window halves the values as well, which makes up for what pre-emphasis can add.
void Spectrum::loadWindowed(std::span<const int16_t> frame) {
    emphasiseAndWindow_(window_.size(), frame.data(), window_.data(), values_.data());
    std::fill(values_.begin() + window_.size(), values_.end(), int16_t{0});
}

int32_t Spectrum::runStage(FftStage kernel, int stage) {
    const size_t points = pointCount();
    const int32_t peak = kernel(points / 2, values_.data(), twiddles_.data() + stage * 2 * points, scratch_.data());
    values_.swap(scratch_);
    return peak;
}

// Gathers points k and n - k, for k below n / 2, in natural order: the one into the first half of the scratch, the
// other into the second.
void Spectrum::pairMirroredPoints() {
    const size_t points = pointCount();
    const size_t count = points / 2;
    // A point's two parts move as one 32-bit word, and the buffers are read through pointers that the copies cannot
    // change.
    const uint16_t* const order = bitReversed_.data();
    const int16_t* const from = values_.data();
    int16_t* const to = scratch_.data();
    const auto copyPoint = [=](size_t source, size_t target) {
        std::memcpy(to + kValuesPerPoint * target, from + kValuesPerPoint * source, kValuesPerPoint * sizeof(int16_t));
    };
    for (size_t k = 1; k < count; ++k) {
        copyPoint(order[k], k);
        copyPoint(order[points - k], count + k);
    }
}

void Spectrum::computePowers(UnfoldKernel unfold, int shift) {
    const size_t points = pointCount();
    pairMirroredPoints();
    unfold(points / 2, scratch_.data(), scratch_.data() + points, unfoldTwiddles_.data(), powers_.data());

    // Two points are their own mirrors. The first holds both the constant term and that at the Nyquist frequency.
    const int16_t first[] = {values_[0], values_[1]};
    powers_[0] = powerOfPoint(wrap16((first[0] + first[1]) >> shift), 0);
    powers_[points / 2] = powerOfPoint(wrap16(values_[2] >> shift), wrap16(values_[3] >> shift));
    std::fill(powers_.begin() + points, powers_.end(), powerOfPoint(wrap16((first[0] - first[1]) >> shift), 0));
}

int Spectrum::transformHalving() {
    int bits = 0;
    int32_t peak = runStage(firstStageTurns_ ? stages_.q8 : stages_.q8Unturned, 0);  // the first stage never halves
    for (int stage = 1; stage < stageCount_; ++stage) {
        const bool halve = peak > kThirdOfFullScale;
        peak = runStage(halve ? stages_.q8Halving : stages_.q8, stage);
        bits += int{halve};
    }
    if (peak > kRoomToQuadruple.high) {
        computePowers(unfolds_.quartering, 1);
        return bits + 1;
    }
    computePowers(unfolds_.halving, 0);
    return bits;
}

int Spectrum::transformRescaling() {
    constexpr int kRightAngledStages = 2;  // these turn by multiples of 90 degrees, so they at most double a value
    int bits = 0;
    int32_t peak = peakMagnitude(values_);
    for (int stage = 0; stage < stageCount_; ++stage) {
        bits += fbankRescale(values_, peak, stage < kRightAngledStages ? kRoomToDouble : kRoomToQuadruple);
        peak = runStage(stages_.q12, stage);
    }
    bits += fbankRescale(values_, peak, kRoomToQuadruple);
    computePowers(unfolds_.truncating, 0);
    return bits;
}

}  // namespace zyn
