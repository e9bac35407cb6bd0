/* Speaker verification: who said the last phrase?
 *
 * A speaker object (zyn/speaker_records.h) holds the frames of the last phrase and the people who use the device, its
 * subjects. Phrases are stored as a subject's recordings, a net is adapted to them, and later phrases are scored by it.
 *
 * The speaker calls take no session. One that fails logs a line and answers 0 or NULL.
 *
 * Frames cross the interface as an array of row pointers, NULL when there are none. Unless a call says otherwise, the
 * rows that it hands out lie in one block: give the first row and then the array to zynFree.
 */
#ifndef ZYN_SPEAKER_H
#define ZYN_SPEAKER_H

#include "zyn/names.h"
#include "zyn/net_training.h"
#include "zyn/speaker_records.h"

/* Two opaque types: the decoder of a phrase-spotting search, and one level of a path that it found. */
#ifdef __cplusplus
namespace zyn {
class FastSearch;
class wordGraph;
}  // namespace zyn
using searchfV6 = zyn::FastSearch;
using zyn::wordGraph;
#else
typedef struct searchfV6 searchfV6;
typedef struct wordGraph wordGraph;
#endif

/* ---- The object and its subjects ---- */

/* An object with one subject, whose ID may not be 0xffff. Its ring holds 200 ms for each of numStates states, in frames
 * of frameSize ms, and at most 65534 frames. */
ZYN_API Speaker* Speaker_create(uint16_t subjectId, uint32_t maxRecordings, uint32_t numStates, int16_t frameSize,
                                int16_t featDim);

/* Frees the object with all that it owns. */
ZYN_API int Speaker_destroy(Speaker* speaker);

/* Each makes a deep copy, in the current layout. */
ZYN_API Speaker* Speaker_clone(const Speaker* speaker);
ZYN_API Speaker* Speaker_convertFrom5(const Speaker5* earlier);

/* The subject's index, or -1. Beware: a NULL object gets 0. */
ZYN_API int Speaker_findSubjectIdx(const Speaker* speaker, uint16_t subjectId);

/* Adds a subject with a new ID. Pointers to subjects do not survive this call or the next. */
ZYN_API int Speaker_addSubject(Speaker* speaker, uint16_t subjectId);

/* Succeeds also when there is no such subject. */
ZYN_API int Speaker_removeSubject(Speaker* speaker, uint16_t subjectId);

/* Drops a subject's recordings and all that adaptation gave it. */
ZYN_API int Speaker_reset(Speaker* speaker, uint16_t subjectId);

/* Answers whether the subject exists, and lists the IDs of all, for zynFree. Both outputs may be NULL. */
ZYN_API int Speaker_IDlist(const Speaker* speaker, uint16_t subjectId, uint16_t** ids, uint16_t* count);

/* Does nothing and answers 0. */
ZYN_API int Speaker_noop(void);

/* ---- The last phrase ---- */

/* Forgets the last phrase. The frames stay in the ring. */
ZYN_API int Speaker_resetBuffers(Speaker* speaker);

/* A copy of the last phrase's frames. NULL when there is no phrase, or the ring does not hold all of it. */
ZYN_API int16_t** Speaker_linearizeData(const Speaker* speaker, uint16_t* frameCount, uint16_t* dimension);

/* The category of each of those frames, 0xffff beyond the last segment; for zynFree. */
ZYN_API uint16_t* Speaker_assignCategories(const Speaker* speaker, uint16_t frameCount);

/* Makes these frames, and a copy of their model list, the last phrase. */
ZYN_API int Speaker_setFeatBuf(Speaker* speaker, const speakerModList* modList, int16_t* const* frames,
                               uint32_t frameCount, uint16_t dimension);

/* Makes a stored recording the last phrase. */
ZYN_API int Speaker_copyTrainingDataToFeatBuf(Speaker* speaker, uint16_t subjectId, int16_t recordingIndex);

ZYN_API void freeModList(speakerModList* modList);

/* ---- Recordings ---- */

/* Stores the last phrase as a recording. A subject who has maxRecordings loses the one with the lowest score, the
 * oldest of equals, if the new score is higher or force is not 0. Otherwise nothing is stored, which is no failure. */
ZYN_API int Speaker_storeLastRecording(Speaker* speaker, uint16_t subjectId, int16_t score, int16_t force);

/* The same for given frames, with a category for each. */
ZYN_API int Speaker_saveLastRecording(Speaker* speaker, uint16_t subjectId, uint32_t frameCount, uint16_t dimension,
                                      int16_t* const* frames, const int16_t* labels, int16_t score, int16_t force);

/* ---- Adaptation ---- */

/* With neither of the first two flags, training is speaker-specific: a target net learns the subject's frames and an
 * anti net those of all other subjects, each against the other. */
enum {
    SPEAKER_ADAPT_ALONE = 0x02,       /* one net, from the subject's own frames */
    SPEAKER_ADAPT_ALONE_FLOAT = 0x10, /* the same in floating point */
    SPEAKER_ADAPT_FLOAT = 0x20,       /* fixed-point training learns nothing at a rate below 1/128 */
    SPEAKER_ADAPT_GPU = 0x40,         /* refused */
    SPEAKER_ADAPT_AGAINST_ANY = 0x80  /* not speaker-specific: frames of the state ".any" are counter-examples */
};

/* Replaces the subject's nets by copies of `net` whose output layers are trained on the stored recordings. The same
 * recordings and arguments give the same nets. A failure leaves the subject as it was.
 *   ignorePhones     not trained and not scored: names between blanks, "IGNORE_PAUSE", "IGNORE_SV_DEFAULT",
 *                    "IGNORE_RTA_DEFAULT", or NULL for the pause and the fillers
 *   samplesPerClass  drawn from each class's frames, or made up with jittered copies; 0 takes them all, weighted
 *   minClassFrames   a category is trained only if it has more frames than this
 *   classCount, classFrames, classes
 *                    the classes found, each output optional. The arrays are for zynFree, even if the call then fails.
 *                    The other subjects' category c is the class c + the net's output count.
 *   context, callback, rate, epochs, dropout
 *                    go to the trainer (zyn/net_training.h)
 *   inputMask        a byte per feature value, 0 to leave it out. With NULL, speaker-specific nets lose the first two.
 */
ZYN_API int Speaker_adaptNet(Speaker* speaker, uint16_t subjectId, const descript3* names, const cnnC* net,
                             uint8_t flags, const char* ignorePhones, uint32_t samplesPerClass, uint32_t minClassFrames,
                             float rate, uint16_t epochs, float dropout, uint16_t* classCount, uint32_t** classFrames,
                             uint16_t** classes, void* context, trainCallback callback, const uint8_t* inputMask);

/* The net operations of adaptation: other names for those of zyn/nets.h and zyn/net_edit.h. */
ZYN_API cnnC* speakerCnnCopy(const cnnC* net);
ZYN_API cnnC* speakerCnnDoubleOutputs(const cnnC* net);
ZYN_API cnnC* speakerCnnTargetHalf(const cnnC* net);
ZYN_API cnnC* speakerCnnAntiHalf(const cnnC* net);
ZYN_API void speakerCnnFree(cnnC* net);
ZYN_API void speakerNnFree(nnC* net);
ZYN_API void speakerCnnEvalFree(cnnEval* evaluator);

/* Like nnFloatToCnn, but a unit's largest weight becomes 128, not 127. */
ZYN_API cnnC* speakerNnToCnn(const nnC* net);

/* ---- Scoring ---- */

/* Aligns the last phrase with the decoder, by the subject's target net, and scores it. `target` and `anti` are the mean
 * probabilities, 0 to 1, that the two nets give the aligned categories. A phrase that cannot be aligned scores 0 in all
 * three outputs, which is a rejection and no failure.
 *
 * No recogniser may be using the decoder, which is reset and keeps a beam that prunes nothing. `unused` is not read.
 * `evaluate` may be NULL; if it holds 0 the outputs become 0, and if it holds neither 0 nor 1 they stay as they are. */
ZYN_API int Speaker_verify(const Speaker* speaker, uint16_t subjectId, searchfV6* decoder, int unused,
                           float* difference, float* target, float* anti, int16_t* evaluate);

/* The difference, but at least 0, for each subject of the list, or with a NULL list for all in their order. The first
 * category of the phrase counts for at most 90 ms. */
ZYN_API int Speaker_getScores(const Speaker* speaker, const uint16_t* subjectIds, uint16_t idCount, searchfV6* decoder,
                              float* scores);

/* The place to judge a recording before it is verified. It accepts all, and changes nothing. */
ZYN_API int Speaker_evalRecording(const Speaker* speaker, int subjectIndex, int16_t* const* frames, uint16_t frameCount,
                                  const uint16_t* labels, int16_t* evaluate);

/* Gives 1 when the vowel-like frames of the last phrase fit class 0 of the object's classifier better than class 1, and
 * otherwise 0. The decoder is the one that spotted the phrase. */
ZYN_API int Speaker_gender(Speaker* speaker, const searchfV6* decoder, float* result);

/* Gives an empty matrix of a classifier its sizes and zero-filled values. */
ZYN_API void sfaMatrixAlloc(sfaMatrix* matrix, int32_t rows, int32_t columns);

ZYN_API sfaClassifier* cloneSfa(const sfaClassifier* classifier);
ZYN_API int freeSfa(sfaClassifier* classifier);

/* ---- Alignments ---- */

/* A copy whose segments lie `shift` frames later. NULL for a shift above 65534. */
ZYN_API wordGraph* copyWordgraphShifted(const wordGraph* graph, uint32_t shift);

/* Reads a segment, or answers 0 when the index is past the last. The end is exclusive, and the name stays the graph's.
 * Each output may be NULL. */
ZYN_API int speakerWordgraphSegment(const wordGraph* graph, uint32_t index, uint16_t* begin, uint16_t* end,
                                    uint16_t* labelId, const char** name);

ZYN_API void speakerFreeWordgraph(wordGraph* graph);

#endif
