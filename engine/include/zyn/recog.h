/* Recognisers: an acoustic model with its front end, ready to have a search attached and to take audio. */
#ifndef ZYN_RECOG_H
#define ZYN_RECOG_H

#include "zyn/api.h"
#include "zyn/objects.h"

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
typedef struct recogRom recogRom;
typedef struct zynRecogTable {
    uint16_t count;
    const recogRom* const* models;
} zynRecogTable;

/* A recogniser over one model of a table. The model is neither changed nor freed, and must outlive the recogniser. */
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

/* The samples per second that the model expects; 0 on failure. */
ZYN_API uint32_t zynRecogGetSampleRate(zynSession_t* session, const zynRecog* recog);

#endif
