// Adding noise in fixed point, at a ratio that holds over marked spans of the signal.
#include "runtime/base/fixed_point.h"
#include "speaker/noise/mixing.h"

namespace zyn {
namespace {

constexpr int64_t kPeakLimit = 32700;

struct Energies {
    double signal = 0;
    double noise = 0;
};

// Gives the mean filtered energy of signal and noise, over the whole signal when no spans are
// given. Otherwise each pair's mean counts by its length: 100 samples at 50 and 300 at 10 give
// (5000 + 3000) / 400 = 20. The noise must be at least as long as the signal.
Energies energiesOver(std::span<const uint32_t> spans, std::span<const int16_t> signal, std::span<const int16_t> noise,
                      const waveFilter& filter) {
    if (spans.empty()) {
        return {static_cast<double>(weightedEnergy(signal, filter)),
                static_cast<double>(weightedEnergy(noise.first(signal.size()), filter))};
    }
    float signalSum = 0, noiseSum = 0;
    double totalLength = 0;
    for (size_t pair = 0; pair + 1 < spans.size(); pair += 2) {
        const size_t begin = spans[pair], end = std::min<size_t>(spans[pair + 1], signal.size());
        if (begin >= end) continue;
        const auto length = static_cast<float>(end - begin);
        signalSum += static_cast<float>(weightedEnergy(signal.subspan(begin, end - begin), filter)) * length;
        noiseSum += static_cast<float>(weightedEnergy(noise.subspan(begin, end - begin), filter)) * length;
        totalLength += length;
    }
    if (totalLength == 0) return {};
    return {roundHalfUp(signalSum / totalLength), roundHalfUp(noiseSum / totalLength)};
}

}  // namespace

void mixOverSpans(std::span<int16_t> signal, std::span<const int16_t> noise, float snrDb,
                  std::span<const uint32_t> spans, const waveFilter& filter) {
    const Energies energies = energiesOver(spans, signal, noise, filter);
    // Silent noise, or spans that cover no sample, end here with the signal unchanged, before the
    // division by this energy.
    if (energies.noise == 0) return;
    // With equal energies and 20 dB this is sqrt(1 / 100) * 4096, about 410.
    const int64_t noiseGain =
        roundToInt(std::sqrt(energies.signal / (energies.noise * std::pow(10.0, snrDb / 10.0))) * kUnitGain);

    int64_t mixGain = kUnitGain;
    const auto mixAt = [&](size_t i) {
        return mixGain * (signal[i] + (noiseGain * noise[i] >> kGainShift)) >> kGainShift;
    };
    // The gain can only fall here: a magnitude of 40000 at 4096 lowers it to 3348, and later
    // samples are tested with that. Nothing is written until the gain is final, so one gain holds
    // for the whole signal.
    for (size_t i = 0; i < signal.size(); ++i) {
        if (const int64_t magnitude = std::abs(mixAt(i)); magnitude > kPeakLimit) {
            mixGain = mixGain * kPeakLimit / magnitude;
        }
    }
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = saturate16(mixAt(i));
}

}  // namespace zyn
