// How the signal-to-noise ratio of a spot bears on whether it counts, and on its speaker-verification score.
//
// The settings come from the model file and the configuration keys. As they start, no rule is in force.
#pragma once

#include <cstdint>

namespace zyn {

inline constexpr int32_t kAdjustBySnr = 1;  // the one method that adjusts anything

// A knee or an offset at the end of its range switches its rule off.
inline constexpr float kLowestKneeDb = -256;
inline constexpr float kHighestKneeDb = 255;
inline constexpr float kLowestScoreOffset = -4096;

struct NoiseRules {
    int32_t epqEnabled = 0;
    float epqMin = -5;  // dB

    int32_t SVadjustMethod = kAdjustBySnr;
    float SVadjust1 = kLowestKneeDb;   // below this knee the score rises...
    float SVadjust2 = 0;               // ...by this much per dB
    float SVadjust3 = kHighestKneeDb;  // and above this one...
    float SVadjust4 = 0;               // ...by this much

    int32_t paramAadjustMethod = kAdjustBySnr;
    float paramAadjust1 = kLowestScoreOffset;  // what a spot's score gains at the knee
    float paramAadjust2 = kLowestKneeDb;       // the knee
    float paramAadjust3 = 0;                   // gained per dB below it
    float paramAadjust4 = 0;                   // lost per dB above it

    // Whether the SNR is worth the cost of measuring it.
    bool needSnr() const;

    bool passesGate(float snrDb) const;
    bool acceptsScore(int32_t spotScore, float snrDb) const;
    float adjustedSvScore(float svScore, float snrDb) const;

private:
    bool raisesSvInNoise() const { return SVadjust1 > kLowestKneeDb && SVadjust2 != 0; }
    bool raisesSvInQuiet() const { return SVadjust3 < kHighestKneeDb && SVadjust4 != 0; }
    bool movesThreshold() const;
};

}  // namespace zyn
