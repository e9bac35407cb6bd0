/* Recognisers: an acoustic model with its front end, ready to have a search attached and to take audio. */
#ifndef ZYN_RECOG_H
#define ZYN_RECOG_H

#include "zyn/api.h"
#include "zyn/names.h"
#include "zyn/nets.h"
#include "zyn/objects.h"

/* The configuration of an MFCC front end, "mfccdd/iconstant6". Opaque. */
#ifdef __cplusplus
namespace zyn {
template <int Version>
struct MfccLayout;
}  // namespace zyn
using featObC = zyn::MfccLayout<6>;
#else
typedef struct featObC featObC;
#endif

/* Words and their pronunciations. Either array may be NULL; one that is present has count entries. */
typedef struct zynWordList {
    const char* const* words;
    const char* const* pronunciations;
    uint16_t count;
} zynWordList;

/* An acoustic model. It owns none of its parts, which are the data of the objects of a model file (objects.h). */
typedef struct recogRom {
    uint32_t sampleRate; /* a recogniser takes it from its front end */
    float crossmodel;    /* natural-log penalty at the end of each word */
    float shortpen;      /* probability for each frame that a state is too short */
    float longpen;       /* likewise, too long */
    int32_t isStatic;    /* the parts are the caller's, not a recogniser's */

    zynWordList predefined; /* a task-specific model knows no other words */

    const featObC* mfcc;     /* NULL with a filter-bank front end */
    const cnnC* twoLayerNet; /* scores the frames if there are both nets */

    /* The scores of the filler slots, in the units of the net's outputs. */
    int16_t garbage;
    int16_t any;
    int16_t nota;

    const descript3* names;
    const durmodel* durations;
    dnnC* multiLayerNet;
} recogRom;

/* As the look-back of a constructor: 500 ms. */
enum { ZYN_DEFAULT_BACKOFF = 65535 };

/* Builds a recogniser from an acoustic model file.
 *
 * maxSamples  the most samples that one zynRecogPipe call will bring
 * backoffMs   room in the frame buffers for the audio in front of detected speech
 * useDetector non-zero gives the recogniser a speech detector
 */
ZYN_API zynRecog* zynRecogCreateFromFile(zynSession_t* session, const char* path, uint32_t maxSamples,
                                         uint16_t backoffMs, uint8_t useDetector);

/* Likewise from the bytes that a callback delivers. */
ZYN_API zynRecog* zynRecogCreateFromFunc(zynSession_t* session, zynReadFunc read, void* context, uint32_t maxSamples,
                                         uint16_t backoffMs, uint8_t useDetector);

/* Acoustic models that are linked into the program. Each has an MFCC front end and a two-layer net of 40 inputs. */
typedef struct zynRecogTable {
    uint16_t count;
    const recogRom* const* models;
} zynRecogTable;

/* A recogniser over one model of a table. Its parts are neither changed nor freed, and must outlive the recogniser. */
ZYN_API zynRecog* zynRecogCreateFromStatic(zynSession_t* session, const zynRecogTable* table, uint16_t index,
                                           uint32_t maxSamples, uint16_t backoffMs, uint8_t useDetector);

/* A recogniser with a sample rate and nothing else. It serves the audio tools and cannot recognise. */
ZYN_API zynRecog* zynRecogCreateStub(zynSession_t* session, uint32_t sampleRate);

/* Joins two or more recognisers, so that one search can mix the words of their models.
 *
 * recogs[0] becomes the hybrid: it is stored in *hybrid, scores the rows of its own front end with every member's net,
 * and from now on owns the other members. pronuns may be NULL; otherwise pronuns[0] is joined with the others in the
 * same way and stored in *hybridPronun.
 *
 * The three task arrays are given together or not at all. Entry i lists the words, with their pronunciations, that
 * belong to member i if its model names none. They are not copied.
 */
ZYN_API int zynRecogCreateHybrid(zynSession_t* session, zynRecog* const* recogs, pronuns_t* const* pronuns,
                                 uint16_t count, const char* const* const* taskWords,
                                 const char* const* const* taskPronunciations, const uint16_t* taskWordCounts,
                                 zynRecog** hybrid, pronuns_t** hybridPronun);

/* Frees a recogniser, but not the search that is attached to it. */
ZYN_API void zynRecogDestroy(zynRecog* recog);

/* Replaces the model's multi-layer net, which must have one hidden layer, by the equivalent two-layer net. */
ZYN_API int zynRecogDowngradeToCnn(zynSession_t* session, zynRecog* recog);

/* The recogniser's model; of a hybrid, that of its first member. It lasts as long as the recogniser, and its nets until
 * a downgrade. */
ZYN_API const recogRom* zynRecogGetModel(zynSession_t* session, const zynRecog* recog);

/* The samples per second that the model expects; 0 on failure. */
ZYN_API uint32_t zynRecogGetSampleRate(zynSession_t* session, const zynRecog* recog);

#endif
