/*
 * Smooths the samples' distance from their mean into an envelope and passes its excess over a
 * multiple of the standard deviation to a state machine that records where speech starts and ends.
 * In the fixed mode the statistics cover the whole recording and are taken beforehand. In the
 * adaptive mode they grow during the scan, so a sample must be added before its envelope is
 * computed. The scan stops once the tracker is done. Trimming zeros is a separate search from both
 * ends.
 */
#include "tools/analysis/endpoints.h"

#include <algorithm>
#include <cmath>

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

struct Statistics {
    double count = 0;
    double sum = 0;
    double sumOfSquares = 0;

    void add(double sample) {
        count += 1;
        sum += sample;
        sumOfSquares += sample * sample;
    }
    double mean() const { return count > 0 ? sum / count : 0; }
    double deviation() const {
        // Rounding can push the difference slightly below 0 for nearly constant samples, and the
        // square root would then give NaN.
        return count > 0 ? std::sqrt(std::max(0.0, sumOfSquares / count - mean() * mean())) : 0;
    }
};

Statistics initialStatistics(std::span<const int16_t> samples, const EndpointParams& params, EndpointMode mode) {
    if (mode == EndpointMode::kAdaptive) {
        // At the defaults this is 8000 samples with a sum of squares of 50 * 50 * 8000, so the
        // scan starts with mean 0 and deviation 50 and the first few real samples hardly move
        // either.
        return {.count = std::floor(params.sampleRate),
                .sumOfSquares = double{params.minDeviation} * params.minDeviation * params.sampleRate};
    }
    Statistics statistics;
    for (const int16_t sample : samples) statistics.add(sample);
    return statistics;
}

// Follows the envelope from silence through speech to the pause that ends it.
class SpeechTracker {
public:
    explicit SpeechTracker(const EndpointParams& params)
        : endHangover_(samplesOf(params.endHangoverMs, params)),
          minSpeech_(samplesOf(params.minSpeechMs, params)),
          maxLeadingSilence_(samplesOf(params.maxLeadingSilenceMs, params)) {}

    // `excess` is the envelope less the threshold.
    void step(int32_t position, double excess) {
        switch (state_) {
            case State::kSilence:
                if (excess > 0) {
                    speech_.start = position;
                    enter(State::kRising, position);
                }
                // This runs after the test for an onset and overrides it: at the defaults, a rise
                // first seen at position 16001 ends the search. The end of the speech is then
                // still 0, though its start may be set.
                if (position > maxLeadingSilence_) enter(State::kDone, position);
                break;
            case State::kRising:
                // Too short a burst is forgotten, and the next rise overwrites the start. An
                // excess of exactly 0 changes no state.
                if (excess < 0) return enter(State::kSilence, position);
                if (position - enteredAt_ > minSpeech_) enter(State::kSpeech, position);
                break;
            case State::kSpeech:
                // The end moves in this state alone. It therefore stays where the envelope
                // dropped, without the hangover, unless speech resumes and carries it on.
                speech_.end = position;
                if (excess < 0) enter(State::kFalling, position);
                break;
            case State::kFalling:
                if (excess > 0) return enter(State::kSpeech, position);
                if (position - enteredAt_ > endHangover_) enter(State::kDone, position);
                break;
            case State::kDone:
                break;
        }
    }

    bool done() const { return state_ == State::kDone; }
    SampleRange speech() const { return speech_; }

private:
    enum class State { kSilence, kRising, kSpeech, kFalling, kDone };

    static int32_t samplesOf(int32_t ms, const EndpointParams& params) {
        return floorToInt(double{params.sampleRate} * ms / 1000);
    }

    void enter(State state, int32_t position) {
        state_ = state;
        enteredAt_ = position;
    }

    const int32_t endHangover_;
    const int32_t minSpeech_;
    const int32_t maxLeadingSilence_;
    State state_ = State::kSilence;
    int32_t enteredAt_ = 0;
    SampleRange speech_;
};

}  // namespace

Endpoints findEndpoints(std::span<const int16_t> samples, const EndpointParams& params, EndpointMode mode) {
    Statistics statistics = initialStatistics(samples, params, mode);
    double deviation = statistics.deviation();
    const double weight = params.envelopeCoefficient;
    double envelope = 0;

    SpeechTracker tracker(params);
    for (size_t i = 0; i < samples.size() && !tracker.done(); ++i) {
        if (mode == EndpointMode::kAdaptive) {
            statistics.add(samples[i]);
            deviation =
                std::min<double>(std::max<double>(statistics.deviation(), params.minDeviation), params.maxDeviation);
        }
        // The floor keeps weak sounds from building up: at a weight of 0.05, a steady distance of
        // 19 gives 0.95, and the envelope stays at 0.
        envelope = std::floor((1 - weight) * envelope + weight * std::abs(samples[i] - statistics.mean()));
        tracker.step(saturate32(i), envelope - params.thresholdFactor * deviation);
    }
    return {tracker.speech(), static_cast<float>(statistics.mean()), static_cast<float>(deviation)};
}

SampleRange trimZeroSamples(std::span<const int16_t> samples) {
    const auto isSound = [](int16_t sample) { return sample != 0; };
    // For 0, 0, 5, 0 both ends are 2: the reverse search stops one step in, three steps before its
    // end, and 1 is taken off.
    return {saturate32(std::find_if(samples.begin(), samples.end(), isSound) - samples.begin()),
            saturate32(samples.rend() - std::find_if(samples.rbegin(), samples.rend(), isSound) - 1)};
}

}  // namespace zyn
