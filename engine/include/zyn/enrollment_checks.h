/* Whether the recordings of a trigger phrase are fit to enroll, and whether the phrase makes a good trigger.
 * zyn/recording_checks.h lists the checks. The rules of zyn/speaker.h apply. */
#ifndef ZYN_ENROLLMENT_CHECKS_H
#define ZYN_ENROLLMENT_CHECKS_H

#include "zyn/model_parts.h"
#include "zyn/recording_checks.h"

/* What was measured on one recording, each value in the place of its threshold. */
typedef recordingCheckParams recordingCheckValues;

/* Runs the checks whose bits are in `checks`, and sets the bits of those that fail. Answers 1 whatever they find.
 *
 * thresholds        NULL for the defaults
 * values            NULL, or one per recording
 * frontEnd, config  the checks of level and silence need the configuration; the front end may be NULL
 * alignments        by phone: none, or one per recording, NULL where the phrase was not found. Without them the speech
 *                   is found by its energy, and vowels and scores are not checked. With them the silence is checked
 *                   only along with a level.
 * firstScoreOffset  is taken off the score of an alignment's first segment
 * garbage           the value with which the aligning search was made
 * overallMask       may be NULL
 * maskCount, masks  NULL, or one per recording. With a count of 0 they are not cleared first.
 */
ZYN_API int checkRecording(const recordingCheckParams* thresholds, recordingCheckValues* values, uint32_t checks,
                           featOb* frontEnd, const featObC* config, float framePeriodMs, float sampleRate,
                           int16_t recordingCount, const int16_t* const* recordings, const uint32_t* sampleCounts,
                           int16_t alignmentCount, const wordGraph* const* alignments, int firstScoreOffset,
                           int garbage, uint32_t* overallMask, int16_t maskCount, uint32_t* masks);

/* The same for the entries of a cache. Unless there are none, the front end is needed. */
ZYN_API int checkRecordingFromCache(const userCache* cache, const recordingCheckParams* thresholds,
                                    recordingCheckValues* values, uint32_t checks, featOb* frontEnd,
                                    int16_t alignmentCount, const wordGraph* const* alignments, int firstScoreOffset,
                                    int garbage, uint32_t* overallMask, int16_t maskCount, uint32_t* masks);

/* Whether the speaker object's last phrase, with which the recording must end, stands 22 dB above what came before. */
ZYN_API int checkRecordingSNR(const Speaker* speaker, const int16_t* samples, uint32_t sampleCount, float framePeriodMs,
                              uint16_t sampleRate);

/* Counts the phones of a pronunciation. repeatRatio is how often, per vowel, an open or rounded vowel or a diphthong
 * comes again. Each output may be NULL. Unlike other calls it answers 0, or -1 without a pronunciation. */
ZYN_API int analyzePronun(const char* pronunciation, uint16_t* phones, uint16_t* vowels, uint16_t* distinctVowels,
                          uint16_t* vowelRuns, float* repeatRatio);

/* Rates a phrase from 0 to 1 by its length and variety and, if there are recordings, by how long it takes to say. */
ZYN_API float scorePhraseQuality(const char* pronunciation, int16_t recordingCount, const int16_t* const* recordings,
                                 const uint32_t* sampleCounts, uint32_t sampleRate);

/* The same for the entries of a cache, except that each tone of a vowel counts as a vowel of its own. */
ZYN_API float scorePhraseQualityFromCache(const char* pronunciation, const userCache* cache, uint32_t sampleRate);

#endif
