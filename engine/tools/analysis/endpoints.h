// Where the sound in a recording begins and ends, judged by its envelope.
#pragma once

#include <span>

#include "tools/analysis/sample_range.h"

namespace zyn {

struct EndpointParams {
    float thresholdFactor;  // speech is an envelope above this many standard deviations
    int32_t endHangoverMs;  // a longer pause ends the speech
    int32_t minSpeechMs;
    int32_t maxLeadingSilenceMs;
    float envelopeCoefficient;  // the weight of the newest sample
    float minDeviation;         // the adaptive mode keeps the deviation between these two
    float maxDeviation;
    float sampleRate;
};

constexpr EndpointParams endpointDefaults() { return {0.5f, 200, 40, 2000, 0.05f, 50, 300, 8000}; }

enum class EndpointMode {
    kFixed,     // the statistics of the whole recording
    kAdaptive,  // those of the samples so far, after an imagined second of quiet
};

struct Endpoints {
    SampleRange speech;  // its end is 0 when there was none
    float mean;          // the statistics last used
    float deviation;
};

Endpoints findEndpoints(std::span<const int16_t> samples, const EndpointParams& params, EndpointMode mode);

// The first and last samples that are not 0; without any, the sample count and -1.
SampleRange trimZeroSamples(std::span<const int16_t> samples);

}  // namespace zyn
