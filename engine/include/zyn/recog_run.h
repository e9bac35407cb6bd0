/* Recognition: audio in, statuses and texts out.
 *
 * Attach a search (zynRecogInit), call zynRecogPipe until its status ends the utterance, read zynRecogResult, and call
 * zynRecogReset before the next utterance. Audio is 16-bit mono at the model's sample rate.
 */
#ifndef ZYN_RECOG_RUN_H
#define ZYN_RECOG_RUN_H

#include "zyn/api.h"

typedef uint16_t zynRecogStatus_t;
enum {
    RECOG_SILENCE = 0,         /* no speech yet */
    RECOG_SILENCE_TIMEOUT = 1, /* no speech within REC_LSILENCE */
    RECOG_SPEECH = 2,          /* speech goes on; without the detector: no result in this call */
    RECOG_DONE = 3,            /* speech has ended, a phrase was spotted, or the N-best decoder stopped early */
    RECOG_MAXREC = 4,          /* speech has lasted REC_MAXREC */
    RECOG_TOO_SHORT = 5,       /* speech was shorter than REC_MINDURATION */
    RECOG_NODATA = 6           /* the call brought no samples */
};

/* The modes of zynRecogPipe. Any other only feeds the front end and leaves the status alone. */
enum {
    RECOG_PIPE_SDET = 1,       /* detect speech; needs no search */
    RECOG_PIPE_DECODE = 2,     /* decode every frame */
    RECOG_PIPE_SDET_DECODE = 3 /* decode what the detector takes for speech */
};

/* Feeds one buffer. Once the detector has ended the utterance, its modes repeat that status and take no samples. */
ZYN_API int zynRecogPipe(zynSession_t* session, zynRecog* recog, uint32_t sampleCount, const int16_t* samples,
                         uint16_t mode, zynRecogStatus_t* status);

/* Ends the input: decodes what the front end still holds, and reports a phrase that was waiting out its delay.
 * The status is RECOG_DONE or RECOG_SILENCE. The mode is ignored. */
ZYN_API int zynRecogPipeFlush(zynSession_t* session, zynRecog* recog, uint16_t mode, zynRecogStatus_t* status);

/* Prepares for the next utterance, and frees the result texts and the kept audio. */
ZYN_API int zynRecogReset(zynSession_t* session, zynRecog* recog);

/* Makes the speech detector take the speech as ended. */
ZYN_API int zynRecogSdetForceDone(zynSession_t* session, zynRecog* recog);

/* Reads the result. *text is NULL when there is none, which is no failure.
 *
 * A spotting search gives the last spot and its score. Any other search gives its best hypothesis on the first call and
 * the next different one on each further call; the score compares it with the garbage model.
 *
 * Every output may be NULL; audio comes only with its count. What is returned belongs to the recogniser and lasts until
 * the next audio or reset, an alignment until the next result. The result level of zynRecogInit decides how much there
 * is:
 *
 * wordAlignment   lines of "<start ms> <end ms> <word> <score>": for a spot always, otherwise from level 2
 * phoneAlignment  the same for phones, from level 3
 * audio           the samples that were kept, at levels 1 to 3
 * speech          the part of them that the detector took for speech; not for spots
 */
ZYN_API int zynRecogResult(zynSession_t* session, zynRecog* recog, float* score, const char** text,
                           const char** wordAlignment, const char** phoneAlignment, const int16_t** audio,
                           uint32_t* audioCount, const int16_t** speech, uint32_t* speechCount);

/* Asks for a result in mid-utterance. No recogniser of this engine offers one, so the call fails. */
ZYN_API int zynRecogResultPartial(zynSession_t* session, zynRecog* recog, void* result);

/* The speaker-verification score of the last spot, 0 to 1, adjusted for noise; -1000 on failure.
 * The search must verify speakers as it spots. */
ZYN_API float zynRecogSVscore(zynSession_t* session, const zynRecog* recog);

/* Where the detector found speech, in ms since the reset, with the look-back and the trailing silence. */
ZYN_API int zynRecogGetSpeechRange(zynSession_t* session, const zynRecog* recog, float* startMs, float* endMs);

/* The percentage of samples since the reset whose magnitude is above 32000. Needs a speech detector. */
ZYN_API int zynRecogGetClipping(zynSession_t* session, const zynRecog* recog, float* percentage);

/* The detector follows the level by itself, so these two only check that there is one. */
ZYN_API int zynRecogResetLevel(zynSession_t* session, zynRecog* recog);
ZYN_API int zynRecogCalibrateLevel(zynSession_t* session, zynRecog* recog);

/* Restarts the front end and the detector, and warms the front end with the first 160 ms of the samples, if any. */
ZYN_API int zynRecogPrep(zynSession_t* session, zynRecog* recog, uint32_t sampleCount, const int16_t* samples);

/* Lets dst go on where src spotted a phrase: the next zynRecogPipe of dst first takes what src has heard since.
 * Both need the same front end; src needs PS_SEQ_BUFFER, and must have been fed with RECOG_PIPE_DECODE. */
ZYN_API int zynRecogPrepSeq(zynSession_t* session, zynRecog* dst, zynRecog* src);

#endif
