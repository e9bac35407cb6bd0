// Reads WAVE files of 8- or 16-bit PCM, u-law or G.721 as 16-bit mono. A failure leaves its text in the result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "runtime/base/heap.h"
#include "runtime/io/result_text.h"

namespace zyn {

// What to make of stereo.
enum class ChannelChoice { kMean, kLeft, kRight };

// The sample at endMs is kept too. An end before the recording's start, by more than a sample or two, means no end.
struct TimeWindow {
    double startMs;
    double endMs;
};

struct WaveAudio {
    uint32_t sampleRate;
    uint16_t channels;  // in the file
    HeapVector<int16_t> samples;
};

struct WaveSummary {
    uint32_t sampleRate;
    uint16_t channels;
    int64_t sampleCount;
};

// The whole recording, unless there is a window.
std::optional<WaveAudio> riffReadWave(GS_Result& result, std::FILE* file, ChannelChoice choice = ChannelChoice::kMean,
                                      std::optional<TimeWindow> window = std::nullopt);

// From the headers alone: no sample is read.
std::optional<WaveSummary> riffCountWave(GS_Result& result, std::FILE* file);

}  // namespace zyn
