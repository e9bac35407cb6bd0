// The built-in noise, which the compiler computes: white, nearly Gaussian, and with an RMS of 1120.
#include <array>

#include "zyn/noise.h"

namespace {

constexpr auto kNoise = [] {
    constexpr int kDraws = 4;    // uniform values per sample
    constexpr int kReach = 970;  // of each to either side; the sum's RMS is kReach * sqrt(kDraws / 3)
    std::array<int16_t, ZYN_ENROLL_NOISE_LENGTH> samples = {};
    uint64_t state = 1;
    for (int16_t& sample : samples) {
        int sum = 0;
        for (int draw = 0; draw < kDraws; ++draw) {
            state = state * 6364136223846793005 + 1442695040888963407;  // Knuth's congruential generator
            sum += static_cast<int>((state >> 32) % (2 * kReach + 1)) - kReach;
        }
        sample = static_cast<int16_t>(sum);
    }
    return samples;
}();

}  // namespace

const int16_t* const enrollNoiseWave = kNoise.data();
