/*
 * Supplies the checks with length, speech range, clipping and frame energies, through one
 * interface with two sources. Waveforms computes them from borrowed samples at each call, while
 * CachedRecordings reads back what was stored and ignores the clip level and front end it is
 * given. Neither owns its data, so the samples or the cache must outlive it.
 */
#include "speaker/checks/recordings.h"

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "speaker/align/waveform_alignment.h"
#include "tools/analysis/speech_segment.h"

namespace zyn {
namespace {

constexpr float kMinSpeechMs = 500;
constexpr float kSpeechRatioDb = 18;
constexpr float kSpikeDb = 10;

// An amplifier that saturates below full scale leaves flat tops: loud samples that hardly differ from those before.
constexpr double kFlatShareOfPeak = 0.88;
constexpr size_t kFlatRun = 3;
constexpr float kFlatTolerance = 0.02f;

// True if the three samples before this one lie within 2 % of it: for 20000, between 19600 and
// 20400. In a recording of zeros the division gives NaN, which fails the comparison, so silence is
// not taken for a flat top.
bool endsFlatRun(std::span<const int16_t> samples, size_t last) {
    const double level = samples[last];
    return last >= kFlatRun && std::ranges::all_of(samples.subspan(last - kFlatRun, kFlatRun), [&](int16_t earlier) {
               return static_cast<float>(std::abs((level - earlier) / level)) <= kFlatTolerance;
           });
}

}  // namespace

std::optional<float> Recordings::meanSpeechMs(float sampleRate) const {
    if (count() == 0) return std::nullopt;
    float sum = 0;
    for (size_t recording = 0; recording < count(); ++recording) {
        const SampleRange range = speech(recording);
        // Widened to 64 bits so that the subtraction cannot overflow. Samples 8000 to 24000 at 16
        // kHz count as 1000 ms.
        sum += static_cast<float>(int64_t{range.end} - range.start) / (sampleRate / 1000);
    }
    return sum / static_cast<float>(count());
}

// A count of 0 gives an empty set, even with null arrays.
std::optional<Waveforms> Waveforms::from(int count, const int16_t* const* samples, const uint32_t* sampleCounts,
                                         float sampleRate) {
    Waveforms waveforms;
    waveforms.sampleRate_ = sampleRate;
    for (int recording = 0; recording < count; ++recording) {
        if (!samples || !sampleCounts || !samples[recording]) {
            logInfo("Error: in list, wav[%d] from 0...%d is NULL\n", recording, count - 1);
            return std::nullopt;
        }
        waveforms.waves_.emplace_back(samples[recording], sampleCounts[recording]);
    }
    return waveforms;
}

// Counts whole frame periods, so 16080 samples at 16 kHz and 10 ms make 100. The front end may
// deliver fewer frames than that.
int32_t Waveforms::lengthInFrames(size_t recording, float framePeriodMs) const {
    return truncateToInt(static_cast<double>(waves_[recording].size()) / (sampleRate_ / 1000.0) / framePeriodMs);
}

SampleRange Waveforms::speech(size_t recording) const {
    float parameters[] = {sampleRate_, 0};
    const std::span<const int16_t> samples = waves_[recording];
    const Wave view = {saturate32(samples.size()), const_cast<int16_t*>(samples.data()), std::size(parameters),
                       parameters};  // only read
    return findSpeechSegment(view, kMinSpeechMs, kSpeechRatioDb, kSpikeDb);
}

// Counts samples above the clip level, and those near the recording's own peak that end a flat
// run. The first three samples of a flat top below the level have no full run behind them, so a
// top of ten adds seven. With 48 such samples among 16000 at 16 kHz the ratio is 0.003 and the
// duration 3 ms, summed over the recording.
Clipping Waveforms::clipping(size_t recording, float clipLevel) const {
    const std::span<const int16_t> samples = waves_[recording];
    int peak = 0;
    for (const int16_t sample : samples) peak = std::max(peak, std::abs(sample));

    double spoiled = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double magnitude = std::abs(samples[i]);
        const bool mayBeFlat = magnitude >= kFlatShareOfPeak * peak && magnitude < clipLevel;
        spoiled += magnitude > clipLevel || (mayBeFlat && endsFlatRun(samples, i));
    }
    return {static_cast<float>(spoiled / static_cast<double>(samples.size())),
            static_cast<float>(1000 * spoiled / sampleRate_)};
}

HeapVector<int16_t> Waveforms::energies(size_t recording, MfccState& frontEnd) const {
    return featuresOf(frontEnd, waves_[recording]).energies;
}

SampleRange CachedRecordings::speech(size_t recording) const {
    return {entries_[recording].speechStart, entries_[recording].speechEnd};
}

Clipping CachedRecordings::clipping(size_t recording, float) const {
    return {entries_[recording].clipRatio, entries_[recording].clipMs};
}

HeapVector<int16_t> CachedRecordings::energies(size_t recording, MfccState&) const {
    const featCache& features = entries_[recording].cleanFeats;
    // The smaller of the two counts bounds the copy, so neither is exceeded if they differ.
    const auto levels = spanOf(features.cacheLevels, std::min(features.cacheLevelCount, features.cacheFrameCount));
    return {levels.begin(), levels.end()};
}

}  // namespace zyn
