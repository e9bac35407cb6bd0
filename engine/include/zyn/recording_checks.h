/* The thresholds by which enrollment recordings are judged. Every recogniser carries a set (REC_CHECK_1 and on). */
#ifndef ZYN_RECORDING_CHECKS_H
#define ZYN_RECORDING_CHECKS_H

#include "zyn/api.h"

typedef struct recordingCheckParams {
    float clipLevel; /* a sample of greater magnitude counts as clipped */
    float maxClipRatio;
    float maxClipMs;
    float minPeakLevel;
    float minLevelDeviation;
    float minLeadingSilenceMs;
    float minTrailingSilenceMs;
    float minSpeechToBackground;
    float maxScoreSpread; /* best less worst alignment score */
    float minAlignmentScore;
    float reservedCheck;
    float minVowelMs;
    float maxVowelRepeatRatio;
} recordingCheckParams;

/* The bit that stands for each check in a mask. */
enum {
    ZYN_CHECK_PEAK_LEVEL = 0x1,
    ZYN_CHECK_LEVEL_DEVIATION = 0x2,
    ZYN_CHECK_LEADING_SILENCE = 0x4,
    ZYN_CHECK_TRAILING_SILENCE = 0x8,
    ZYN_CHECK_SPEECH_TO_BACKGROUND = 0x10,
    ZYN_CHECK_SCORE_SPREAD = 0x20,
    ZYN_CHECK_CLIP_RATIO = 0x40,
    ZYN_CHECK_CLIP_DURATION = 0x80,
    ZYN_CHECK_ALIGNMENT_SCORE = 0x100,
    ZYN_CHECK_RESERVED = 0x200,
    ZYN_CHECK_VOWEL_DURATION = 0x400,
    ZYN_CHECK_VOWEL_REPEATS = 0x800
};

/* Fills in the default thresholds. Like the calls below, it fails only on a NULL pointer. */
ZYN_API int checkParamsSetDefaults(recordingCheckParams* params);

/* Fills in NaN, which stands for "not measured" where the block holds measurements. */
ZYN_API int checkParamsSetNaN(recordingCheckParams* params);

/* Stores the value for every check in the mask. */
ZYN_API int checkParamsSet(recordingCheckParams* params, uint32_t checks, float value);

/* Reads the first member whose check is in the mask; if there is none, *value stays as it is. */
ZYN_API int checkParamsGet(const recordingCheckParams* params, uint32_t checks, float* value);

#endif
