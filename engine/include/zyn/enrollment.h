/* Enrollment of a trigger phrase of the user's own. The rules of zyn/speaker.h apply; zynRecogGetModel gives the parts
 * of the model, which needs an MFCC front end and a two-layer net.
 *
 * From a few recordings and some candidates for their pronunciation, Speaker_selectBestPronAndStore chooses one, checks
 * the recordings (zyn/enrollment_checks.h) and stores them. createForceSearch makes a search for the phrase, and
 * zyn/tailoring.h fits that to the user and joins it to others.
 *
 * A pronunciation is phones between single blanks. ".pau" is the pause, and "a,40,200" gives a phone its least and
 * greatest duration in ms.
 */
#ifndef ZYN_ENROLLMENT_H
#define ZYN_ENROLLMENT_H

#include "zyn/enrollment_checks.h"

/* ---- Features and alignments ---- */

/* The frames of a whole recording. The front end is reset; without one, the configuration is used. */
ZYN_API int getFeats(featOb* frontEnd, const featObC* config, const int16_t* samples, uint32_t sampleCount,
                     int16_t*** frames, uint32_t* frameCount, uint16_t* dimension);

/* The same, and each frame's first cepstral coefficient, for zynFree: all that a featCache holds. */
ZYN_API int getFeatsFromSamples(featOb* frontEnd, const int16_t* samples, uint32_t sampleCount, int16_t*** frames,
                                uint32_t* frameCount, uint16_t* dimension, int16_t** levels);

/* A search that spots one word, and a decoder for it that records phones and states and reports only when the input
 * ends. The names object must outlive the decoder. `garbage` and `durationWeight` are the word's paramB and paramC; to
 * align with the search, `garbage` must not be 0.
 *
 * *search and *decoder are NULL or the results of an earlier call, which are freed. Both are NULL after a failure. */
ZYN_API int createForceSearch(const char* word, const char* pronunciation, float framePeriodMs, float shortpen,
                              float longpen, const descript3* names, int garbage, int durationWeight,
                              searchfC16** search, searchfV6** decoder, int16_t stateSkips);

enum { ZYN_ALIGN_STANDARD = 1, ZYN_ALIGN_SPOTTING = 2 };

/* The results of aligning a recording. */
enum { ZYN_ALIGN_ERROR = 0, ZYN_ALIGN_DONE = 1, ZYN_ALIGN_EMPTY_RECORDING = 3, ZYN_ALIGN_NOT_FOUND = 0xffff };

/* Finds the phrase of a decoder's search in a recording, and gives its frames, its start and its alignment, whose
 * frames count from that start. The decoder only serves as a pattern. `fillers` may be NULL, and gives nothing but the
 * scores of the fillers. searchType says what the search is, and only a spotting one can find anything.
 *
 * When nothing is found the outputs are NULL and 0, and the result is still ZYN_ALIGN_DONE. Each output may be NULL. */
ZYN_API int getFeatsFromWaveform(const featObC* config, const zynSearch* fillers, const cnnC* net,
                                 const searchfV6* decoder, uint16_t searchType, const int16_t* samples,
                                 uint32_t sampleCount, int16_t*** frames, uint32_t* frameCount, uint16_t* dimension,
                                 wordGraph** words, wordGraph** phones, wordGraph** states, uint32_t* startMs);

/* Replaces the record's segments. Fails, and changes nothing, when the alignment has none. */
ZYN_API int copyAlignment(const wordGraph* alignment, segCache* copy);

/* ---- Pronunciations ---- */

/* Which faint sounds cleanPronun trims from the edges. Any other mode trims these, and weak consonants too. */
enum {
    ZYN_CLEAN_ALL = 1,
    ZYN_CLEAN_KEEP_EDGES = 2,
    ZYN_CLEAN_TRIM_GLOTTAL = 3,
    ZYN_CLEAN_TRIM_CLOSURES = 4,
    ZYN_CLEAN_TRIM_GLOTTAL_AND_CLOSURES = 5
};

/* The longest stretch between pauses, less the glottal stops that touch no vowel and the edges that the mode trims; for
 * zynFree. It has a blank at either end, or with `wrap` a short pause. It is ".pau" when nothing is left. */
ZYN_API char* cleanPronun(const char* pronunciation, uint16_t wrap, int16_t* vowelCount, int16_t mode);

/* ---- Enrolling ---- */

/* Answers the candidate that aligns best with the recordings, for zynFree, and stores the recordings for a subject,
 * labelled by that alignment and with enrollNoiseWave added at noiseSnrDb. The model must be for 16000 Hz. Without a
 * speaker object nothing is stored, and a call that fails leaves the subjects as they were.
 *
 * antiSubjectId, antiCount
 *     A subject to be given counter-examples, and how many; 0 for none. Up to antiPercentOwn of them are frames from
 *     around the phrase, and built-in frames fill these up to antiPercentPadded. The frames become one recording for
 *     each state of the phrase. What is still missing comes as whole recordings from Speaker_addAntiData.
 * speechStarts, speechEnds
 *     per recording: the samples in which to look for the phrase. Either may be NULL.
 * shortpen, longpen, garbage, durationWeight, stateSkips
 *     as for createForceSearch
 * force
 *     as for Speaker_storeLastRecording. The first recording that is refused ends the storing, which is no failure.
 * wrap, cleanMode
 *     as for cleanPronun, after which a candidate without a vowel is passed over. Mode 0 takes them as they are.
 * thresholds, values, overallMask, masks
 *     as for checkRecording, which runs if there is either kind of mask. Its verdict does not stop the enrollment.
 */
ZYN_API char* Speaker_selectBestPronAndStore(
    Speaker* speaker, uint16_t subjectId, uint16_t antiSubjectId, uint32_t antiCount, int16_t recordingCount,
    const int16_t* const* recordings, const uint32_t* sampleCounts, const uint32_t* speechStarts,
    const uint32_t* speechEnds, int16_t candidateCount, const char* const* candidates, const featObC* config,
    const descript3* names, const cnnC* net, float shortpen, float longpen, int garbage, int durationWeight,
    int16_t force, uint8_t wrap, int16_t cleanMode, int16_t antiPercentOwn, int16_t antiPercentPadded,
    int16_t stateSkips, const recordingCheckParams* thresholds, recordingCheckValues* values, float noiseSnrDb,
    uint32_t* overallMask, uint32_t* masks);

/* The first half of that over a cache, where each entry is a recording and a candidate: its cleanPron with useCleaned,
 * else its pron. An entry that has a search is not compiled again. Sets bestEntry, to -1 on failure, and each entry's
 * alignment, spotScore and search. The speaker object may be NULL, and is only asked for the subject. */
ZYN_API int Speaker_selectBestPronFromCache(const Speaker* speaker, userCache* cache, featOb* frontEnd,
                                            uint16_t subjectId, const descript3* names, const cnnC* net, float shortpen,
                                            float longpen, int garbage, int durationWeight, int16_t useCleaned,
                                            int16_t stateSkips, const recordingCheckParams* thresholds,
                                            recordingCheckValues* values, uint32_t* overallMask, uint32_t* masks);

/* The second half: stores the entries of a cache in which a choice was made. */
ZYN_API int Speaker_storeRecordingsAndAntiData(Speaker* speaker, const userCache* cache, uint16_t subjectId,
                                               uint16_t antiSubjectId, uint32_t antiCount, const descript3* names,
                                               int16_t force, int16_t antiPercentOwn, int16_t antiPercentPadded);

/* As noiseSnrDb below: add no noise. */
enum { ZYN_NO_ENROLL_NOISE = 1024 };

/* Aligns one recording as getFeatsFromWaveform does, with enrollNoiseWave added, and stores it for a subject. The
 * alignments are optional; their times are ms from the start of the recording. Answers a ZYN_ALIGN_ result. */
ZYN_API uint16_t storeFeatsFromWaveform(Speaker* speaker, uint16_t subjectId, const featObC* config,
                                        const zynSearch* fillers, const cnnC* net, const searchfV6* decoder,
                                        int16_t searchType, const int16_t* samples, uint32_t sampleCount, int16_t force,
                                        float noiseSnrDb, wordGraph** words, wordGraph** phones, wordGraph** states);

#endif
