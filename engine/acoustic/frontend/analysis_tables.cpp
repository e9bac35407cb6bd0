#include "acoustic/frontend/analysis_tables.h"

#include <bit>
#include <numbers>

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;
constexpr double kMelScale = 2595;
constexpr double kMelKneeHz = 700;

constexpr int32_t kMinFftSize = 8;
constexpr int32_t kMaxFftSize = 32768;
constexpr float kMinPeriodMs = 1;
constexpr float kMaxPeriodMs = 65;  // the speech detector holds it in microseconds, in 16 bits

}  // namespace

bool isUsable(const FrameGeometry& geometry) {
    const auto& [periodMs, sampleRate, frameShift, windowLength, fftSize] = geometry;
    return periodMs >= kMinPeriodMs && periodMs <= kMaxPeriodMs && sampleRate > 0 && frameShift >= 1 &&
           frameShift <= windowLength && windowLength <= fftSize && fftSize >= kMinFftSize &&
           std::has_single_bit(static_cast<uint32_t>(fftSize));
}

std::optional<FrameGeometry> frameGeometry(float framePeriodMs, float windowMs, uint32_t sampleRate) {
    const auto samplesIn = [&](double ms) { return roundToInt(ms * sampleRate * 0.001); };
    const int32_t windowLength = samplesIn(windowMs);
    if (sampleRate > UINT16_MAX || windowLength < 1 || windowLength > kMaxFftSize) return std::nullopt;

    const FrameGeometry geometry = {framePeriodMs, wrap32(sampleRate), samplesIn(framePeriodMs), windowLength,
                                    wrap32(std::bit_ceil(static_cast<uint32_t>(windowLength)))};
    return isUsable(geometry) ? std::optional(geometry) : std::nullopt;
}

double melOfHertz(double hertz) { return kMelScale * std::log10(1 + hertz / kMelKneeHz); }

double hertzOfMel(double mel) { return kMelKneeHz * (std::pow(10.0, mel / kMelScale) - 1); }

HeapVector<uint16_t> hammingWindow(int32_t length) {
    HeapVector<uint16_t> window(length);
    for (int32_t i = 0; i < length; ++i) {
        const double weight = 0.54 - 0.46 * std::cos(kFullTurn * i / (length - 1));
        window[i] = static_cast<uint16_t>(roundToInt(weight * 65536) >> 1);
    }
    return window;
}

HeapVector<int16_t> quarterCosine(int32_t fftSize, int fractionBits) {
    const double step = kFullTurn / fftSize;
    const double versine = 2 * std::sin(step / 2) * std::sin(step / 2);
    const double stepSine = std::sin(step);
    HeapVector<int16_t> table(fftSize / 4 + 1);
    double cosine = 1;
    double sine = 0;
    for (int16_t& entry : table) {
        entry = wrap16(roundToInt(std::ldexp(cosine, fractionBits)));
        const double nextCosine = cosine - (versine * cosine + stepSine * sine);
        sine -= versine * sine - stepSine * cosine;
        cosine = nextCosine;
    }
    return table;
}

HeapVector<int16_t> octaveLogTable() {
    constexpr int kLength = 512;
    HeapVector<int16_t> table(kLength);
    for (int k = 0; k < kLength; ++k) table[k] = wrap16(roundToInt(std::log(1 + k / double{kLength}) * 1024));
    return table;
}

bool appendTriangle(HeapVector<uint16_t>& weights, int32_t low, int32_t peak, int32_t high) {
    if (low >= peak || peak >= high) return false;
    for (int32_t bin = low + 1; bin < high; ++bin) {
        const int32_t foot = bin <= peak ? low : high;
        weights.push_back(static_cast<uint16_t>(roundToInt(double{kUnitWeight} * (bin - foot) / (peak - foot))));
    }
    return weights.size() <= UINT16_MAX;
}

}  // namespace zyn
