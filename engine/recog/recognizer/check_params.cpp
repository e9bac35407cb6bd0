#include "zyn/recording_checks.h"

#include <limits>

namespace {

using Params = recordingCheckParams;

struct Slot {
    float Params::*member;
    uint32_t check;
    float initial;
};

constexpr Slot kSlots[] = {
    {&Params::clipLevel, 0, 32000},
    {&Params::maxClipRatio, ZYN_CHECK_CLIP_RATIO, 0.01f},
    {&Params::maxClipMs, ZYN_CHECK_CLIP_DURATION, 0.2f},
    {&Params::minPeakLevel, ZYN_CHECK_PEAK_LEVEL, 30},
    {&Params::minLevelDeviation, ZYN_CHECK_LEVEL_DEVIATION, 2.5f},
    {&Params::minLeadingSilenceMs, ZYN_CHECK_LEADING_SILENCE, 180},
    {&Params::minTrailingSilenceMs, ZYN_CHECK_TRAILING_SILENCE, 180},
    {&Params::minSpeechToBackground, ZYN_CHECK_SPEECH_TO_BACKGROUND, 7},
    {&Params::maxScoreSpread, ZYN_CHECK_SCORE_SPREAD, 50},
    {&Params::minAlignmentScore, ZYN_CHECK_ALIGNMENT_SCORE, -150},
    {&Params::reservedCheck, ZYN_CHECK_RESERVED, 0},
    {&Params::minVowelMs, ZYN_CHECK_VOWEL_DURATION, 150},
    {&Params::maxVowelRepeatRatio, ZYN_CHECK_VOWEL_REPEATS, 0.15f},
};

}  // namespace

int checkParamsSetDefaults(recordingCheckParams* params) {
    if (!params) return 0;
    for (const Slot& slot : kSlots) params->*slot.member = slot.initial;
    return 1;
}

int checkParamsSetNaN(recordingCheckParams* params) {
    if (!params) return 0;
    for (const Slot& slot : kSlots) params->*slot.member = std::numeric_limits<float>::quiet_NaN();
    return 1;
}

int checkParamsSet(recordingCheckParams* params, uint32_t checks, float value) {
    if (!params) return 0;
    for (const Slot& slot : kSlots) {
        if (checks & slot.check) params->*slot.member = value;
    }
    return 1;
}

int checkParamsGet(const recordingCheckParams* params, uint32_t checks, float* value) {
    if (!params || !value) return 0;
    for (const Slot& slot : kSlots) {
        if (checks & slot.check) {
            *value = params->*slot.member;
            break;
        }
    }
    return 1;
}
