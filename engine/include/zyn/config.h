/* The settings of recognisers, searches and phrase spotting. Every value travels as a float; key numbers never change.
 *
 * Each kind of key has a Get and a Set for one key, and a Configure that takes the first keys at once: every value
 * pointer may be NULL, a value whose bit is in `flags` is set, and every given one receives what is then in force.
 */
#ifndef ZYN_CONFIG_H
#define ZYN_CONFIG_H

#include "zyn/api.h"

typedef int32_t zynRecogConfig_t;
enum {
    /* The speech detector. Times are ms, rounded to frames; setting a negative one changes nothing. */
    REC_LSILENCE = 0,        /* silence before RECOG_SILENCE_TIMEOUT; 5000 */
    REC_TSILENCE = 1,        /* silence that ends speech; 750 */
    REC_MAXREC = 2,          /* speech before RECOG_MAXREC; 10000 */
    REC_MINDURATION = 3,     /* the shortest speech that counts; 200 */
    REC_ESILENCET = 4,       /* rise of the level that starts speech, from 0; 0.4 */
    REC_ESPEECHT = 5,        /* rise of the level that keeps speech going, from -2; 0.2 */
    REC_SHORTTERMMS = 6,     /* window of the fast level; 300 */
    REC_LONGTERMMS = 7,      /* window of the background level; 3000 */
    REC_BACKOFF = 8,         /* audio decoded in front of detected speech; 500 */
    REC_ONSET = 9,           /* loud time that confirms speech; 200 */
    REC_SDET_DIFFMODE = 10,  /* 1 compares the two levels by difference, 0 by ratio; 1 */
    REC_SDET_DELAY = 11,     /* time for which the levels stay frozen; 0 */
    REC_SDET_FASTLEVEL = 12, /* -32768 to 32767 */
    REC_SDET_BGLEVEL = 13,   /* -32768 to 32767 */
    REC_SDET_MODE = 14,      /* set only: one of the presets below */

    /* What zynRecogReset keeps. */
    REC_KEEP_LEVELS = 15,  /* the detector's levels; 1 */
    REC_FE_RESET_ARG = 16, /* the front end's running mean; 1 */
    REC_CONTINUOUS = 17,   /* the whole front end, which zynRecogResult then does not drain either; 0 */

    /* Spotting in noise. */
    REC_EPQ_ENABLE = 18,           /* drop spots whose SNR is below REC_EPQ_MIN; 0 */
    REC_EPQ_MIN = 19,              /* -5 */
    REC_EPQ_SCORE = 20,            /* read only: the SNR of the last spot, 1024 before there is one */
    REC_EPQ_NOISE = 21,            /* read only: its noise level */
    REC_SV_ADJUST_METHOD = 22,     /* 1 lets the next four raise zynRecogSVscore; 1 */
    REC_SV_ADJUST1 = 23,           /* the SNR below which it rises, -256 to 255; -256 */
    REC_SV_ADJUST2 = 24,           /* the slope there, 0 to 2; 0 */
    REC_SV_ADJUST3 = 25,           /* the SNR above which it rises, -256 to 255; 255 */
    REC_SV_ADJUST4 = 26,           /* the slope there, 0 to 2; 0 */
    REC_PARAMA_ADJUST_METHOD = 27, /* 1 lets the next four add to a spot's score, which must then reach 0; 1 */
    REC_PARAMA_ADJUST1 = 28,       /* what is added at the knee, -4096 to 4095; -4096 */
    REC_PARAMA_ADJUST2 = 29,       /* the SNR of the knee, -256 to 255; -256 */
    REC_PARAMA_ADJUST3 = 30,       /* the slope up to the knee, 0 to 511; 0 */
    REC_PARAMA_ADJUST4 = 31,       /* the slope beyond it, 0 to 511; 0 */

    REC_PHONEME_MODE = 32, /* for phoneme recognisers, of which this engine has none */
    REC_USE_FEAT = 33,     /* read only: 1 when the two-layer net weighs its first two inputs */

    /* Thresholds of the checks on enrollment recordings. */
    REC_CHECK_3 = 34,         /* least peak level; 30 */
    REC_CHECK_4 = 35,         /* least deviation of the level; 2.5 */
    REC_CHECK_5 = 36,         /* least leading silence in ms; 180 */
    REC_CHECK_6 = 37,         /* least trailing silence in ms; 180 */
    REC_CHECK_7 = 38,         /* least level of speech over background; 7 */
    REC_CHECK_8 = 39,         /* widest spread of alignment scores; 50 */
    REC_CHECK_1 = 40,         /* largest share of clipped samples; 0.01 */
    REC_CHECK_2 = 41,         /* longest clipping in ms; 0.2 */
    REC_POOR_RECORDINGS = 42, /* least alignment score, below 0; -150 */
    REC_CHECK_10 = 43,        /* reserved; 0 */
    REC_CHECK_11 = 44,        /* least vowel time in ms; 150 */

    REC_EARLYSTOP_NBEST = 45, /* RECOG_DONE as soon as the one hypothesis reaches the one final state; 0 */
    REC_FBANK_AGC = 46        /* gain control of a filter-bank front end */
};

/* Values of REC_SDET_MODE. All three restore the detector's defaults, except REC_MAXREC, and reset it. */
enum { REC_SDET_MODE_TRIGGER_COMMAND = 0, REC_SDET_MODE_COMMAND = 1, REC_SDET_MODE_ENROLL = 2 };

ZYN_API int zynRecogConfigGet(zynSession_t* session, zynRecog* recog, zynRecogConfig_t key, float* value);
ZYN_API int zynRecogConfigSet(zynSession_t* session, zynRecog* recog, zynRecogConfig_t key, float value);

/* The bit of a key is 2 << key. */
ZYN_API int zynRecogConfigure(zynSession_t* session, zynRecog* recog, uint16_t flags, float* leadingSilence,
                              float* trailingSilence, float* maxRecording, float* minDuration, float* startThreshold,
                              float* endThreshold, float* shortTerm, float* longTerm);

typedef int32_t zynSearchConfig_t;
enum {
    SCH_PRUNING = 0, /* the share of the states that the beam aims to keep active */
    SCH_BEAM = 1,    /* the widest beam, in natural-log units */
    SCH_GARBAGE = 2, /* how readily the filler wins, 0 to 1; 0.5 is the model's own score */
    SCH_ANY = 3,     /* likewise */
    SCH_NOTA = 4,    /* likewise, for "none of the above" */
    SCH_LONGPEN = 5  /* factor for each frame that a state lasts too long; not for spotting searches */
};

ZYN_API int zynSearchConfigGet(zynSession_t* session, zynRecog* recog, zynSearch* search, zynSearchConfig_t key,
                               float* value);
ZYN_API int zynSearchConfigSet(zynSession_t* session, zynRecog* recog, zynSearch* search, zynSearchConfig_t key,
                               float value);

/* The bit of a key is 1 << key. */
ZYN_API int zynSearchConfigure(zynSession_t* session, zynRecog* recog, zynSearch* search, uint16_t flags,
                               float* pruning, float* beam, float* garbage, float* any, float* nota, float* longpen);

typedef int32_t zynPhrasespotConfig_t;
enum {
    PS_PARAMA = 0,             /* added to every phrase's start score; successive sets add up */
    PS_BEAM = 1,               /* the widest beam, in natural-log units */
    PS_ABSBEAM = 2,            /* how far below 0 a path may fall, in natural-log units */
    PS_DELAY = 3,              /* ms that a spot waits for a better one */
    PS_LONGPEN = 4,            /* factor for each frame that a state lasts too long */
    PS_SEQ_BUFFER = 5,         /* ms of input kept for zynRecogPrepSeq; 0 keeps none */
    PS_SEQ_IGNORE_MISSING = 6, /* resuming succeeds, without frames, when the spot has left that buffer */
    PS_SEQ_FROM_START = 7,     /* resume at the start of the spot instead of its end */
    PS_SEQ_SAMPLES = 8         /* read only: the samples that resuming would hand over */
};

enum {
    PHRASESPOT_NO_THRESHOLD = 32768, /* for PS_PARAMA: the flush reports the best phrase, whatever its score */
    PHRASESPOT_DELAY_ASAP = 65534    /* for PS_DELAY: report once no other path can catch up */
};

/* Reading any of the first five keys also reopens the beam and gives the search the recogniser's delay. */
ZYN_API int zynPhrasespotConfigGet(zynSession_t* session, zynRecog* recog, zynSearch* search, zynPhrasespotConfig_t key,
                                   float* value);
ZYN_API int zynPhrasespotConfigSet(zynSession_t* session, zynRecog* recog, zynSearch* search, zynPhrasespotConfig_t key,
                                   float value);

/* The bit of a key is 1 << key. */
ZYN_API int zynPhrasespotConfigure(zynSession_t* session, zynRecog* recog, zynSearch* search, uint16_t flags,
                                   float* paramA, float* beam, float* absoluteBeam, float* delay, float* longpen);

#endif
