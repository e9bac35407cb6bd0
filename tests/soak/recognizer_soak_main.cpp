// Days of audio through one recogniser that decodes every frame and is never reset, so that each of its counters runs
// on. A round is a recording of talk and then one with the wake phrase, which must be spotted there and nowhere else.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "jni/session/engine_owners.h"
#include "zyn/zyn.h"

namespace halvenmoor {
namespace {

using Samples = std::vector<int16_t>;

constexpr double kSamplesPerHour = 16000.0 * 3600;
constexpr uint32_t kBufferSamples = 512;
// Recordings are cut to whole buffers and whole frames, so every round gives the recogniser the same to hear.
constexpr size_t kFrameShift = 240;
constexpr size_t kGrainSamples = std::lcm(kBufferSamples, kFrameShift);

void require(bool holds, const char* fault) {
    if (!holds) throw std::runtime_error(fault);
}

// Exact to the byte, but small freed blocks count as used: a round may allocate only what the one before it did.
struct Footprint {
    ptrdiff_t descriptors = std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    size_t heapBytes = mallinfo2().uordblks + mallinfo2().hblkhd;
};

class Spotter {
public:
    Spotter(const char* modelPath, const char* searchPath) {
        recog_.reset(checked(zynRecogCreateFromFile(session(), modelPath, kBufferSamples, ZYN_DEFAULT_BACKOFF, 0)));
        search_.reset(checked(zynSearchCreateFromFile(session(), recog_.get(), searchPath, /*nbest=*/1)));
        checked(zynRecogInit(session(), recog_.get(), search_.get(), 0));
    }

    Samples readRecording(const char* path) const {
        int16_t* samples = nullptr;
        uint32_t count = 0, rate = 0;
        checked(zynWaveFromFile(session(), path, &samples, &count, &rate));
        const std::unique_ptr<int16_t, DestroyWith<zynFree>> owner(samples);
        return {samples, samples + count / kGrainSamples * kGrainSamples};
    }

    // The score of each spot.
    std::vector<float> hear(std::span<const int16_t> audio) {
        std::vector<float> scores;
        for (; !audio.empty(); audio = audio.subspan(kBufferSamples)) {
            zynRecogStatus_t status = RECOG_SILENCE;
            checked(zynRecogPipe(session(), recog_.get(), kBufferSamples, audio.data(), RECOG_PIPE_DECODE, &status));
            if (status != RECOG_DONE) continue;
            const char* text = nullptr;
            checked(zynRecogResult(session(), recog_.get(), &scores.emplace_back(), &text, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr));
            require(text, "a spot has no text");
        }
        return scores;
    }

private:
    zynSession_t* session() const { return session_.get(); }

    template <class Result>
    Result checked(Result result) const {
        if (!result) throw std::runtime_error(zynGetLastError(session()));
        return result;
    }

    EngineSessionPtr session_{zynSessionCreate()};
    SearchPtr search_;
    RecogPtr recog_;
};

void soak(double hours, Spotter& spotter, const Samples& talk, const Samples& request) {
    int rounds = 0;
    const auto hoursPlayed = [&] {
        return rounds * static_cast<double>(talk.size() + request.size()) / kSamplesPerHour;
    };
    const auto playRound = [&] {
        ++rounds;
        const std::vector<float> mistakes = spotter.hear(talk), scores = spotter.hear(request);
        if (!mistakes.empty() || scores.size() != 1) {
            throw std::runtime_error("round " + std::to_string(rounds) + ": " + std::to_string(mistakes.size()) +
                                     " spots in the talk, " + std::to_string(scores.size()) + " in the request");
        }
        return scores.front();
    };

    const float first = playRound();
    float last = playRound(), lowest = last;
    const Footprint warm;
    while (hoursPlayed() < hours) lowest = std::min(lowest, last = playRound());
    const Footprint end;

    std::printf("recogniser: %.1f hours, %d wake phrases, all heard; scores: first %g, lowest %g, last %g\n",
                hoursPlayed(), rounds, double{first}, double{lowest}, double{last});
    std::printf("recogniser: heap %zu -> %zu bytes, descriptors %td -> %td\n", warm.heapBytes, end.heapBytes,
                warm.descriptors, end.descriptors);
    require(last >= first, "the last wake phrase scored less than the first");
    require(end.heapBytes <= warm.heapBytes, "the heap has grown");
    require(end.descriptors <= warm.descriptors, "descriptors have been left open");
}

}  // namespace
}  // namespace halvenmoor

int main(int argumentCount, char** arguments) try {
    halvenmoor::require(argumentCount == 6, "usage: recognizer_soak HOURS MODEL SEARCH TALK.wav REQUEST.wav");
    halvenmoor::Spotter spotter(arguments[2], arguments[3]);
    halvenmoor::soak(std::stod(arguments[1]), spotter, spotter.readRecording(arguments[4]),
                     spotter.readRecording(arguments[5]));
    return 0;
} catch (const std::exception& failure) {
    std::printf("recogniser: %s\n", failure.what());
    return 1;
}
