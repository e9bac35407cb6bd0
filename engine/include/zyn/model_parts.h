/* What the speaker calls need besides a recogniser's model (zynRecogGetModel): front ends and decoders of their own,
 * and the way back from a new decoder and net to a search and a recogniser. */
#ifndef ZYN_MODEL_PARTS_H
#define ZYN_MODEL_PARTS_H

#include "zyn/recog.h"
#include "zyn/search_versions.h"
#include "zyn/speaker.h"

/* The running state of an MFCC front end. Opaque. */
#ifdef __cplusplus
namespace zyn {
struct MfccState;
}
using featOb = zyn::MfccState;
#else
typedef struct featOb featOb;
#endif

/* The time from one frame to the next; 0 for NULL. */
ZYN_API float imfccddFramePeriodMs(const featObC* config);

/* A running front end, which the configuration must outlive. NULL when that is not usable. */
ZYN_API featOb* imfccddInit(const featObC* config);
ZYN_API void imfccddFree(featOb* frontEnd);

/* The decoder of a search that spots phrases, which stays the search's. NULL for any other search. */
ZYN_API searchfV6* zynSearchGetState(const zynSearch* search);

/* The compiled search that a decoder runs, and the number of states in one. */
ZYN_API searchfC16* searchOfState(const searchfV6* decoder);
ZYN_API uint32_t searchStateCount(const searchfC16* search);

/* Frees a decoder, but not its compiled search; and a compiled search. Each answers 1, or 0 for NULL. */
ZYN_API int destroySearchState(searchfV6* decoder);
ZYN_API int destroySearch(searchfC16* search);

/* Frees a decoder and the compiled search that it runs, for a caller that owns both. NULL is ignored. */
ZYN_API void destroySearchAndState(searchfV6* decoder);

/* A search that takes over a decoder of the caller's together with its compiled search, unless the call fails. The
 * recogniser's model gives it the scores of the fillers. */
ZYN_API zynSearch* zynSearchCreateFromState(zynSession_t* session, const zynRecog* recog, searchfV6* decoder);

/* The objects of an acoustic model file, as copies: the recogniser's front end and settings, the given nets, of which
 * one may be NULL, and the names object of the search, if there is one. zynObjWrite stores them. */
ZYN_API objList* recogToObjList(zynSession_t* session, const zynRecog* recog, const cnnC* twoLayerNet,
                                const dnnC* multiLayerNet, const zynSearch* search);

/* Like zynRecogCreateFromFile, from such objects. It frees the list, also when it fails. */
ZYN_API zynRecog* recogCreateFromObjList(zynSession_t* session, objList* objects, uint32_t maxSamples,
                                         uint16_t backoffMs, uint8_t useDetector);

#endif
