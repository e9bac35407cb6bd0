// The two ways of adding noise to a recording; zyn/noise.h describes both.
#pragma once

#include <optional>

#include "speaker/noise/weighting.h"

namespace zyn {

struct NoiseTarget {
    float snrDb;
    uint16_t sampleRate;
    float startMs;  // of the speech
    float endMs;
};

struct NoisyRecording {
    static constexpr float kUnmeasured = -1000;

    HeapVector<int16_t> samples;
    float snrBeforeDb = kUnmeasured;
    float snrAfterDb = kUnmeasured;
};

// Without noise, uniform noise is made.
NoisyRecording addNoiseAtSNR(std::span<const int16_t> samples, std::optional<std::span<const int16_t>> noise,
                             const NoiseTarget& target);

// The same with enrollNoiseWave.
HeapVector<int16_t> withEnrollmentNoise(std::span<const int16_t> samples, const NoiseTarget& target);

// The noise is at least as long as the signal; `spans` are pairs of sample indexes.
void mixOverSpans(std::span<int16_t> signal, std::span<const int16_t> noise, float snrDb,
                  std::span<const uint32_t> spans, const waveFilter& filter);

}  // namespace zyn
