// The comments give the Recommendation's own symbols, for reading the two side by side.
#include "tools/wave/g721.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr int kPcmShift = 2;  // the coder works on 14 bits
constexpr int kCodeBits = 4;
constexpr int kCodeMask = 0x0F;
constexpr int kFirstNegativeCode = 8;

// In the log domain, between one code magnitude and the next.
constexpr std::array kDecisionLevels = {-124, 80, 178, 246, 300, 349, 400};

// By code magnitude.
constexpr std::array kReconstructionLogs = {-2048, 4, 135, 213, 273, 323, 373, 425};
constexpr std::array kScaleMultipliers = {-12, 18, 41, 64, 112, 198, 355, 1122};  // W
constexpr std::array kSpeedControls = {0, 0, 0, 1, 1, 1, 3, 7};                   // F

int bitsOf(int magnitude) { return static_cast<int>(std::bit_width(static_cast<unsigned>(magnitude))); }

// Zero has a sign here, and the predictor's adaptation heeds it.
struct SignMagnitude {
    bool negative;
    int magnitude;

    int value() const { return negative ? -magnitude : magnitude; }
};

// The form in which the predictor remembers the past.
struct MiniFloat {
    bool negative = false;
    int exponent = 0;
    int mantissa = 32;  // six bits with the top one set, even for zero

    static MiniFloat of(SignMagnitude number) {
        if (number.magnitude == 0) return {number.negative};
        const int exponent = bitsOf(number.magnitude);
        return {number.negative, exponent, (number.magnitude << 6) >> exponent};
    }
};

int g721Fmult(int coefficientQ14, MiniFloat past) {
    const MiniFloat factor = MiniFloat::of({coefficientQ14 < 0, std::abs(coefficientQ14 >> 2) & 0x1FFF});
    const int shift = factor.exponent + past.exponent - 19;
    const int mantissa = (factor.mantissa * past.mantissa + 48) >> 4;
    const int magnitude = shift >= 0 ? (mantissa << shift) & 0x7FFF : mantissa >> -shift;
    return factor.negative != past.negative ? -magnitude : magnitude;
}

template <class T, size_t Length>
void pushFront(std::array<T, Length>& history, T newest) {
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history.front() = newest;
}

// Guesses the next sample from two poles and six zeros, whose coefficients are Q14.
class Predictor {
public:
    int estimate() const { return wrap16(g721PredictorZero() + g721PredictorPole()) >> 1; }  // se

    // Takes in the quantised error of the estimate and returns the reconstructed sample.
    int advance(SignMagnitude difference, bool restart) {
        const int signal = wrap16(estimate() + difference.value());                           // sr
        const int partial = wrap16((wrap16(g721PredictorZero()) >> 1) + difference.value());  // dqsez
        if (restart) {
            poles_ = {};
            zeros_ = {};
        } else {
            adaptPoles(partial);
            adaptZeros(difference);
        }
        pushFront(pastDifferences_, MiniFloat::of(difference));
        pushFront(pastSignals_, MiniFloat::of({signal < 0, std::abs(signal) & 0x7FFF}));
        pushFront(pastPartialNegative_, partial < 0);
        return signal;
    }

    bool hearsTone() const { return poles_[1] < kToneThreshold; }  // td

private:
    static constexpr int kToneThreshold = -11776;
    static constexpr int kMaxSecondPole = 12288;
    static constexpr int kMaxPoleSum = 15360;  // keeps the filter stable

    int g721PredictorZero() const {
        int sum = 0;
        for (size_t i = 0; i < zeros_.size(); ++i) sum += g721Fmult(zeros_[i], pastDifferences_[i]);
        return sum;
    }

    int g721PredictorPole() const {
        return g721Fmult(poles_[0], pastSignals_[0]) + g721Fmult(poles_[1], pastSignals_[1]);
    }

    // Each coefficient leaks a little and steps the way that the signs of the signal correlate.
    void adaptPoles(int partial) {
        int first = poles_[0] - (poles_[0] >> 8);
        int second = poles_[1] - (poles_[1] >> 7);
        if (partial != 0) {
            const int lastAgrees = (partial < 0) == pastPartialNegative_[0] ? 1 : -1;
            const int earlierAgrees = (partial < 0) == pastPartialNegative_[1] ? 1 : -1;
            first += 192 * lastAgrees;
            second += 128 * earlierAgrees + (std::clamp(-lastAgrees * poles_[0], -8191, 8191) >> 5);
        }
        poles_[1] = std::clamp(second, -kMaxSecondPole, kMaxSecondPole);
        poles_[0] = std::clamp(first, poles_[1] - kMaxPoleSum, kMaxPoleSum - poles_[1]);
    }

    void adaptZeros(SignMagnitude difference) {
        const int step = difference.magnitude != 0 ? 128 : 0;
        for (size_t i = 0; i < zeros_.size(); ++i) {
            const bool agrees = difference.negative == pastDifferences_[i].negative;
            zeros_[i] = wrap16(zeros_[i] - (zeros_[i] >> 8) + (agrees ? step : -step));
        }
    }

    std::array<int, 2> poles_{};                 // a1, a2
    std::array<int, 6> zeros_{};                 // b1 to b6
    std::array<MiniFloat, 2> pastSignals_;       // sr
    std::array<MiniFloat, 6> pastDifferences_;   // dq
    std::array<bool, 2> pastPartialNegative_{};  // pk
};

// The logarithm of the quantiser's step: a blend of a fast scale factor for speech and a slow one for steady signals.
class StepSize {
public:
    int current() const {  // y
        const int slow = slow_ >> 6;
        return slow + (fast_ - slow) * (std::min(speed_, kFullSpeed) >> 2) / 64;
    }

    // A larger difference in the middle of a tone means that the tone has changed.
    int transitionThreshold() const {
        const int exponent = slow_ >> 15;
        const int level = exponent > 9 ? 31 << 10 : (32 + ((slow_ >> 10) & 0x1F)) << exponent;
        return (level + (level >> 1)) >> 1;
    }

    void adapt(int codeMagnitude, bool tone, bool transition) {
        const int step = current();
        fast_ = std::clamp(step + ((kScaleMultipliers[codeMagnitude] * 32 - step) >> 5), kMinFast, kMaxFast);
        slow_ += fast_ + (-slow_ >> 6);

        shortTermMean_ += ((kSpeedControls[codeMagnitude] << 9) - shortTermMean_) >> 5;
        longTermMean_ += ((kSpeedControls[codeMagnitude] << 11) - longTermMean_) >> 7;
        const bool steady =
            step >= kIdleStep && !tone && std::abs(shortTermMean_ * 4 - longTermMean_) < longTermMean_ >> 3;
        speed_ = transition ? kFullSpeed : speed_ + (((steady ? 0 : 2 * kFullSpeed) - speed_) >> 4);
    }

private:
    static constexpr int kMinFast = 544;
    static constexpr int kMaxFast = 5120;
    static constexpr int kIdleStep = 1536;
    static constexpr int kFullSpeed = 256;

    int fast_ = kMinFast;       // yu
    int slow_ = kMinFast << 6;  // yl
    int shortTermMean_ = 0;     // dms
    int longTermMean_ = 0;      // dml
    int speed_ = 0;             // ap
};

// The encoder runs a decoder inside, so both ends adapt alike.
class Coder {
public:
    uint8_t g721EncodeSample(int16_t sample) {
        const int code = quantize((sample >> kPcmShift) - predictor_.estimate());
        g721DecodeSample(code);
        return static_cast<uint8_t>(code);
    }

    // Loud input reconstructs beyond 14 bits. Only the output is limited: the state must match other coders'.
    int16_t g721DecodeSample(int code) {
        const bool negative = code >= kFirstNegativeCode;
        const int codeMagnitude = negative ? kCodeMask - code : code;
        return saturate16(g721Update(codeMagnitude, {negative, dequantize(codeMagnitude)}) << kPcmShift);
    }

private:
    // The all-zero code is never sent: the smallest magnitude always counts as negative.
    int quantize(int difference) const {
        const int exponent = bitsOf(std::abs(difference) >> 1);
        const int logQ7 = (exponent << 7) + (((std::abs(difference) << 7) >> exponent) & 0x7F);
        const int scaled = logQ7 - (step_.current() >> 2);
        const auto magnitude = static_cast<int>(
            std::upper_bound(kDecisionLevels.begin(), kDecisionLevels.end(), scaled) - kDecisionLevels.begin());
        return difference < 0 || magnitude == 0 ? kCodeMask - magnitude : magnitude;
    }

    int dequantize(int codeMagnitude) const {
        const int logQ7 = kReconstructionLogs[codeMagnitude] + (step_.current() >> 2);
        return logQ7 < 0 ? 0 : ((128 + (logQ7 & 0x7F)) << (logQ7 >> 7)) >> 7;
    }

    int g721Update(int codeMagnitude, SignMagnitude difference) {
        const bool transition = predictor_.hearsTone() && difference.magnitude > step_.transitionThreshold();
        const int signal = predictor_.advance(difference, transition);
        step_.adapt(codeMagnitude, predictor_.hearsTone(), transition);
        return signal;
    }

    Predictor predictor_;
    StepSize step_;
};

}  // namespace

HeapVector<uint8_t> g721Encode(std::span<const int16_t> samples) {
    Coder coder;
    HeapVector<uint8_t> bytes((samples.size() + 1) / 2);
    for (size_t i = 0; i < samples.size(); ++i) bytes[i / 2] |= coder.g721EncodeSample(samples[i]) << i % 2 * kCodeBits;
    return bytes;
}

HeapVector<int16_t> g721Decode(std::span<const uint8_t> bytes) {
    Coder coder;
    HeapVector<int16_t> samples;
    samples.reserve(2 * bytes.size());
    for (const uint8_t byte : bytes) {
        samples.push_back(coder.g721DecodeSample(byte & kCodeMask));
        samples.push_back(coder.g721DecodeSample(byte >> kCodeBits));
    }
    return samples;
}

}  // namespace zyn
