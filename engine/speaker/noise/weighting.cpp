#include "speaker/noise/weighting.h"

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

struct FilterOfRate {
    uint16_t sampleRate;
    waveFilter filter;
};

// Butterworth, with the cutoff at 1000 Hz. At 16000 Hz a1 would round to -5957; stored recordings were made with -5956.
constexpr FilterOfRate kFilters[] = {
    {8000, {2331, -4662, 2331, -3862, 1365}},  {11025, {2731, -5461, 2731, -4993, 1834}},
    {16000, {3101, -6202, 3101, -5956, 2351}}, {18655, {3227, -6454, 3227, -6267, 2544}},
    {18656, {3227, -6454, 3227, -6267, 2544}}, {22050, {3348, -6696, 3348, -6558, 2738}},
    {44100, {3703, -7407, 3703, -7369, 3349}},
};

class RunningFilter {
public:
    explicit RunningFilter(const waveFilter& filter) : filter_(filter) {}

    // The result may exceed 16 bits.
    int32_t next(int64_t sample) {
        const int32_t output = wrap32(filter_.b0 * sample + filter_.b1 * inputs_[0] + filter_.b2 * inputs_[1] -
                                      filter_.a1 * outputs_[0] - filter_.a2 * outputs_[1]) >>
                               kGainShift;
        inputs_[1] = std::exchange(inputs_[0], sample);
        outputs_[1] = std::exchange(outputs_[0], output);
        return output;
    }

private:
    waveFilter filter_;
    int64_t inputs_[2] = {};  // the latest first
    int64_t outputs_[2] = {};
};

}  // namespace

const waveFilter* weightingFilterFor(uint16_t sampleRate) {
    const auto* found = std::ranges::find(kFilters, sampleRate, &FilterOfRate::sampleRate);
    return found != std::end(kFilters) ? &found->filter : nullptr;
}

HeapVector<int16_t> waveWeightingFilter(std::span<const int16_t> samples, const waveFilter& filter) {
    RunningFilter running(filter);
    HeapVector<int16_t> weighted(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) weighted[i] = saturate16(running.next(samples[i]));
    return weighted;
}

// The sum is halved whenever it grows large, and the count with it. The count loses its low bits that way.
uint32_t weightedEnergy(std::span<const int16_t> samples, const waveFilter& filter) {
    constexpr int64_t kMaxSum = 0x0FFFFFFF;
    const uint64_t count = samples.size();
    RunningFilter running(filter);
    int64_t sum = 0;
    int shift = 0;
    for (const int16_t sample : samples) {
        const int64_t weighted = running.next(sample);
        sum += weighted * weighted >> shift;
        if (sum <= kMaxSum) continue;
        if (count >> (shift + 1) == 0) break;
        sum >>= 1;
        ++shift;
    }
    return count == 0 ? 0 : saturate<uint32_t>(static_cast<uint64_t>(sum) / (count >> shift));
}

}  // namespace zyn
