// The recordings of an enrollment as the checks see them: either the waveforms, or a cache of what was measured on
// them.
#pragma once

#include <optional>

#include "acoustic/frontend/mfcc_stream.h"
#include "runtime/records/speaker.h"
#include "tools/analysis/sample_range.h"

namespace zyn {

struct Clipping {
    float ratio;  // of the samples; NaN when there are none
    float ms;
};

class Recordings {
public:
    virtual ~Recordings() = default;

    virtual size_t count() const = 0;
    virtual int32_t lengthInFrames(size_t recording, float framePeriodMs) const = 0;
    virtual SampleRange speech(size_t recording) const = 0;
    virtual Clipping clipping(size_t recording, float clipLevel) const = 0;

    // Per frame: its first cepstral coefficient.
    virtual HeapVector<int16_t> energies(size_t recording, MfccState& frontEnd) const = 0;

    // Nothing without recordings.
    std::optional<float> meanSpeechMs(float sampleRate) const;
};

// Borrows the samples.
class Waveforms final : public Recordings {
public:
    // From the arrays of a public call. Nothing, with a log line, when one is missing.
    static std::optional<Waveforms> from(int count, const int16_t* const* samples, const uint32_t* sampleCounts,
                                         float sampleRate);

    std::span<const int16_t> operator[](size_t recording) const { return waves_[recording]; }

    size_t count() const override { return waves_.size(); }
    int32_t lengthInFrames(size_t recording, float framePeriodMs) const override;
    SampleRange speech(size_t recording) const override;
    Clipping clipping(size_t recording, float clipLevel) const override;
    HeapVector<int16_t> energies(size_t recording, MfccState& frontEnd) const override;

private:
    HeapVector<std::span<const int16_t>> waves_;
    float sampleRate_ = 0;
};

// Borrows the cache.
class CachedRecordings final : public Recordings {
public:
    explicit CachedRecordings(const userCache& cache) : entries_(spanOf(cache.entries, cache.numEntries)) {}

    size_t count() const override { return entries_.size(); }
    int32_t lengthInFrames(size_t recording, float) const override { return entries_[recording].scoreEnd; }
    SampleRange speech(size_t recording) const override;
    Clipping clipping(size_t recording, float) const override;
    HeapVector<int16_t> energies(size_t recording, MfccState&) const override;

private:
    std::span<const enrollCache> entries_;
};

}  // namespace zyn
