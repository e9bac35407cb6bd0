/*
 * Turns an SNR into three answers: whether a spot passes the gate, whether its score suffices, and
 * what its speaker-verification score becomes. Both score rules first clamp the SNR to 0..40 dB,
 * while the gate compares it as it comes. needSnr is true as soon as one rule has live settings,
 * whatever the two method fields say.
 */
#include "recog/recognizer/noise_rules.h"

#include <algorithm>

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr float kHighestUsefulSnrDb = 40;
constexpr float kLargestSvRaise = 0.25f;

float usefulSnr(float snrDb) { return std::clamp(snrDb, 0.0f, kHighestUsefulSnrDb); }

float raised(float svScore, float raise) { return std::clamp(svScore + std::min(kLargestSvRaise, raise), 0.0f, 1.0f); }

}  // namespace

bool NoiseRules::movesThreshold() const {
    return paramAadjust1 > kLowestScoreOffset && paramAadjust2 > kLowestKneeDb &&
           (paramAadjust3 != 0 || paramAadjust4 != 0);
}

bool NoiseRules::needSnr() const { return epqEnabled || raisesSvInNoise() || raisesSvInQuiet() || movesThreshold(); }

bool NoiseRules::passesGate(float snrDb) const { return !epqEnabled || snrDb >= epqMin; }

bool NoiseRules::acceptsScore(int32_t spotScore, float snrDb) const {
    if (paramAadjustMethod != kAdjustBySnr || !movesThreshold()) return true;
    const float aboveKnee = usefulSnr(snrDb) - paramAadjust2;
    // With paramAadjust1 = 100, a knee of 10 dB, paramAadjust3 = 20 and an SNR of 5 dB, aboveKnee
    // is -5 and the offset 200, so a spot scoring -150 still counts.
    const float offset = paramAadjust1 - aboveKnee * (aboveKnee <= 0 ? paramAadjust3 : paramAadjust4);
    return int64_t{spotScore} + truncateToInt(offset) >= 0;
}

float NoiseRules::adjustedSvScore(float svScore, float snrDb) const {
    if (SVadjustMethod != kAdjustBySnr) return svScore;
    const float snr = usefulSnr(snrDb);
    if (raisesSvInNoise() && snr <= SVadjust1) return raised(svScore, (SVadjust1 - snr) * SVadjust2);
    if (raisesSvInQuiet() && snr >= SVadjust3) return raised(svScore, (snr - SVadjust3) * SVadjust4);
    return svScore;
}

}  // namespace zyn
