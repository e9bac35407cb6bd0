#include "tools/resample/sample_converter.h"

#include <cmath>
#include <numbers>
#include <numeric>

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr float kTapsAtEqualRates = 162;
constexpr int32_t kMaxTaps = 1536;
constexpr double kCutoff = 0.461;            // of the lower rate
constexpr double kWindowBandwidth = 0.0116;  // likewise
constexpr double kGain = 0.8;
constexpr double kTwoPi = 6.28318530717958;  // to the digits that the coefficients have always had

// The scale of the coefficients is taken out in two steps, so that the sum fits 32 bits.
constexpr int32_t kProductDivisor = 1024;
constexpr int32_t kSumDivisor = 16;

// The low-pass filter's response at a distance in input samples. The frequencies are in cycles per input sample.
int16_t coefficientAt(double distance, double cutoff, double bandwidth) {
    const double angle = kTwoPi * cutoff * distance;
    const double sinc = std::abs(angle) < 1e-50 ? 1 : std::sin(std::fmod(angle, kTwoPi)) / angle;
    const double spread = 2 * bandwidth * distance;
    const double window = std::exp(-std::numbers::pi * (spread * spread));
    const int32_t coefficient = roundToInt(sinc * (2 * cutoff) * window * kGain * (kProductDivisor * kSumDivisor));
    if (std::abs(coefficient) > INT16_MAX) logError("OVERFLOW on icoeff: %u\n", static_cast<unsigned>(coefficient));
    return wrap16(coefficient);
}

// Over as many samples as there are coefficients, or fewer if they run out. Each product is truncated on its own.
int32_t scaledDotProduct(std::span<const int16_t> samples, std::span<const int16_t> coefficients) {
    constexpr size_t kBlock = 32;  // a length known in advance lets the compiler vectorise
    const int16_t* sample = samples.data();
    const int16_t* coefficient = coefficients.data();
    size_t left = std::min(samples.size(), coefficients.size());
    int32_t sum = 0;
    for (; left >= kBlock; left -= kBlock, sample += kBlock, coefficient += kBlock) {
        for (size_t i = 0; i < kBlock; ++i) sum += sample[i] * coefficient[i] / kProductDivisor;
    }
    for (size_t i = 0; i < left; ++i) sum += sample[i] * coefficient[i] / kProductDivisor;
    return sum;
}

std::span<const int16_t> after(std::span<const int16_t> values, size_t count) {
    return values.subspan(std::min(count, values.size()));
}

}  // namespace

HeapPtr<SampleConvertState> SampleConvertState::create(uint32_t inRate, uint32_t outRate) {
    if (inRate == 0 || outRate == 0) return nullptr;
    const uint32_t upFactor = outRate / std::gcd(inRate, outRate);
    const uint32_t downFactor = inRate / std::gcd(inRate, outRate);
    const int32_t taps = floorToInt(kTapsAtEqualRates * static_cast<float>(std::max(upFactor, downFactor)) /
                                    static_cast<float>(std::min(upFactor, downFactor)));
    return taps <= kMaxTaps ? makeHeap<SampleConvertState>(inRate, upFactor, downFactor, taps) : nullptr;
}

SampleConvertState::SampleConvertState(uint32_t inRate, uint32_t upFactor, uint32_t downFactor, uint32_t taps)
    : inRate_(inRate), upFactor_(upFactor), downFactor_(downFactor), taps_(taps) {
    designFilter();
    history_.reserve(histCapacity());
    clearHistory();
}

void SampleConvertState::designFilter() {
    const auto perInputSample = [&](double frequency) {
        return downFactor_ < upFactor_ ? frequency : frequency * upFactor_ / downFactor_;
    };
    coeffs_.reserve(saturate32(uint64_t{upFactor_} * taps_));
    for (uint32_t phase = 0; phase < upFactor_; ++phase) {
        const double fraction = std::fmod(static_cast<double>(phase) * downFactor_ / upFactor_, 1);
        for (uint32_t tap = 0; tap < taps_; ++tap) {
            coeffs_.push_back(coefficientAt((taps_ - 1) * 0.5 + fraction - tap, perInputSample(kCutoff),
                                            perInputSample(kWindowBandwidth)));
        }
    }
}

// The leading zeros centre the filter on the stream's first sample.
void SampleConvertState::clearHistory() {
    history_.assign(preRoll(), 0);
    phase_ = 0;
}

uint64_t SampleConvertState::pending(size_t inputCount) const {
    const uint64_t available = uint64_t{history_.size()} + inputCount;
    if (inputCount > 0 && available <= histCapacity()) return 0;
    const uint64_t heldBack = inputCount > 0 ? taps_ : preRoll();
    return (available - heldBack) * upFactor_ / downFactor_;
}

void SampleConvertState::convert(std::span<const int16_t> input, std::span<int16_t> output) {
    for (size_t i = 0; i < output.size(); ++i) output[i] = filterAt(positionOf(i), (phase_ + i) % upFactor_, input);
    if (input.empty()) return clearHistory();
    dropAndAppend(positionOf(output.size()), input);
    phase_ = (phase_ + output.size()) % upFactor_;
}

size_t SampleConvertState::positionOf(size_t output) const {
    const auto inputTime = [&](uint64_t outputTime) { return outputTime * downFactor_ / upFactor_; };
    return static_cast<size_t>(inputTime(uint64_t{phase_} + output) - inputTime(phase_));
}

// The stream is the history, then the input where the caller has it, then zeros.
int16_t SampleConvertState::filterAt(size_t position, uint32_t phase, std::span<const int16_t> input) const {
    const auto row = std::span(coeffs_).subspan(size_t{phase} * taps_, taps_);
    const auto older = after(history_, position);
    const auto newer = after(input, position + older.size() - history_.size());
    const int32_t sum = scaledDotProduct(older, row) + scaledDotProduct(newer, after(row, older.size()));
    return saturate16(sum / kSumDivisor);  // edges overshoot by more than the gain leaves room for
}

void SampleConvertState::dropAndAppend(size_t consumed, std::span<const int16_t> input) {
    const size_t fromHistory = std::min(consumed, history_.size());
    const auto kept = after(input, consumed - fromHistory);
    history_.erase(history_.begin(), history_.begin() + static_cast<ptrdiff_t>(fromHistory));
    history_.insert(history_.end(), kept.begin(), kept.end());
}

}  // namespace zyn
