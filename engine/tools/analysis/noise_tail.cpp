/*
 * Copies a wave's samples and parameters into a new record and, for a positive tail, lengthens the
 * samples and fills the new part with a random walk. The walk starts from the last recorded
 * sample, so the join makes no jump.
 */
#include "tools/analysis/noise_tail.h"

#include "runtime/base/fixed_point.h"
#include "runtime/base/random.h"

namespace zyn {
namespace {

constexpr int32_t kMaxExplicitTailMs = 65533;
constexpr int32_t kDefaultTailMs = 300;
constexpr int32_t kLeadUnitMs = 4;
constexpr int32_t kNoiseSeed = 2;
constexpr int kMaxStep = 15;
constexpr int kMaxLevel = 32000;

void fillWithRandomWalk(std::span<int16_t> noise, int level) {
    const HeapPtr<ranState> random = ran_start(kNoiseSeed);
    for (size_t i = 0; i < noise.size(); ++i) {
        // The remainder runs from 0 to 30, so a step lies between -15 and 15.
        level += static_cast<int>(ran_arr_next(*random) % (2 * kMaxStep + 1)) - kMaxStep;
        // The first sample continues the recording, however loud that ends.
        level = i == 0 ? saturate16(level) : std::clamp(level, -kMaxLevel, kMaxLevel);
        noise[i] = wrap16(level);
    }
}

}  // namespace

Owned<Wave> appendNoise(const Wave& wave, int32_t tailMs, uint16_t leadUnits, uint32_t sampleRate) {
    const std::span<const int16_t> recorded = wave.sampleSpan();
    auto result = makeRecord<Wave>();
    assignArray(result->samples, result->sampleCount, recorded);
    assignArray(result->parameters, result->parameterCount, wave.parameterSpan());
    if (tailMs <= 0) return result;

    // The 64-bit milliseconds keep the product from overflowing. At 8000 Hz, 5 lead units are 20
    // ms or 160 samples, and the default tail is 2400.
    const auto samplesOf = [&](int64_t ms) { return ms * sampleRate / 1000; };
    const int64_t noiseLength =
        samplesOf(kLeadUnitMs * leadUnits) + samplesOf(tailMs > kMaxExplicitTailMs ? kDefaultTailMs : tailMs);
    resizeArray(result->samples, result->sampleCount, saturate32(std::ssize(recorded) + noiseLength));
    // An empty recording has no last sample to continue, so its walk starts from 0.
    fillWithRandomWalk(result->sampleSpan().subspan(recorded.size()), recorded.empty() ? 0 : recorded.back());
    return result;
}

}  // namespace zyn
