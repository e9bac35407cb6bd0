/* Searches: loading them, attaching one to a recogniser, and asking about its words. To build one, see search_build.h.
 *
 * A search is what a recogniser listens for, together with the decoder that runs it: the phrase spotter, or the N-best
 * decoder for all other searches. It can be attached to any recogniser with the acoustic model that it was made for.
 * A damaged search, or one for another model, is refused.
 *
 * nbest is the number of hypotheses that an N-best search keeps: at most 5, and 0 means 1.
 */
#ifndef ZYN_SEARCH_H
#define ZYN_SEARCH_H

#include "zyn/api.h"
#include "zyn/objects.h"
#include "zyn/search_versions.h"

/* Compiled searches that the caller keeps in memory. They must outlive the searches made from them. */
typedef struct zynSearchTable {
    uint16_t count;
    const searchfC16* const* searches;
} zynSearchTable;

/* Loads a search file. One that stores a phrase-spot delay sets the recogniser's. One that holds no search gives a
 * handle with which nothing is decoded. */
ZYN_API zynSearch* zynSearchCreateFromFile(zynSession_t* session, zynRecog* recog, const char* path, uint16_t nbest);

/* The same through a read callback. */
ZYN_API zynSearch* zynSearchCreateFromFunc(zynSession_t* session, zynRecog* recog, zynReadFunc read, void* context,
                                           uint16_t nbest);

/* A search that runs the table's record in place. */
ZYN_API zynSearch* zynSearchCreateFromStatic(zynSession_t* session, zynRecog* recog, const zynSearchTable* table,
                                             uint16_t index, uint16_t nbest);

/* A recogniser to which the search is still attached may then only be given another one, or be destroyed. */
ZYN_API void zynSearchDestroy(zynSearch* search);

/* Attaches a search, or none for NULL, and resets the recogniser. The search stays the caller's. After a failure none
 * is attached.
 *
 * The result level says what comes with a result besides its text: 0 nothing, 1 the audio, 2 also the word alignment,
 * 3 also the phone alignment, 4 both alignments without the audio. A search that weighs phone durations raises 0 to 4,
 * and 1 and 2 to 3. */
ZYN_API int zynRecogInit(zynSession_t* session, zynRecog* recog, zynSearch* search, int8_t resultLevel);

/* The search's words and their number; either pointer may be NULL. The list ends with NULL and is one block with its
 * texts: free it with zynFree. */
ZYN_API int zynSearchPhrases(zynSession_t* session, const zynSearch* search, char*** phrases, int* count);

/* Which of a spotting search's words is the index-th of those that end a phrase, as speaker verification numbers them.
 * Unlike other calls it returns -1 for failure, and -2 when there are not that many. */
ZYN_API int zynNnsvIdxToWordID(zynSession_t* session, const zynSearch* search, const zynRecog* recog, int index);

/* The probability, from 0 to 32000, that a spot of this score is true, by the statistics in the compiled search. 0 when
 * it has none. */
ZYN_API int confScore(const searchfC16* search, int16_t score);

#endif
