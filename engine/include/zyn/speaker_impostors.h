/* Frames of other voices, for a speaker object to train against. The rules of zyn/speaker.h apply.
 *
 * The anti-speaker data hold runs of frames by category and context, from which impostors' recordings of a word are put
 * together. The feature database holds whole labelled files, from which any pronunciation can be synthesised.
 * A context is the category before or after a run, or -1 for none.
 */
#ifndef ZYN_SPEAKER_IMPOSTORS_H
#define ZYN_SPEAKER_IMPOSTORS_H

#include "zyn/search_versions.h"
#include "zyn/speaker.h"

/* ---- Anti-speaker data ---- */

/* Adds a run to the object's store, which the first call creates. Add all runs of a category before the next category.
 * With a side of -1 or 1, the run also serves where only its left or only its right context fits. A category that
 * belongs to one of the ignored phones is excluded instead: no frames are ever found for it. */
ZYN_API int Speaker_addToAntiDataModel(Speaker* speaker, const descript3* names, int16_t category, int16_t side,
                                       int16_t leftContext, int16_t rightContext, const char* const* ignorePhones,
                                       uint16_t ignoreCount, int16_t* const* frames, uint16_t frameCount,
                                       uint16_t dimension);

/* Replaces the ties: the category from[i] is looked up as to[i]. */
ZYN_API int Speaker_addAntiTies(Speaker* speaker, uint16_t count, const int16_t* from, const int16_t* to);

/* The frames of up to `wanted` runs of a category: first those with both contexts, then those with the one on their
 * side, then all, so that a run may come more than once. `entryStarts` is NULL or has `wanted` places, which get each
 * run's first row and then -1. An excluded category gives no rows and the dimension 0. `subjectIndex` is not read. */
ZYN_API int Speaker_findAntiData(Speaker* speaker, int subjectIndex, int16_t category, int16_t leftContext,
                                 int16_t rightContext, uint32_t wanted, int16_t*** rows, int32_t* rowCount,
                                 uint16_t* dimension, int32_t* entryStarts);

/* Gives a subject `count` more recordings, whatever its limit, each with a run for every state of the search in every
 * context. Without a search, or with namesOnly, they stay empty, and the call only shows that the store has every
 * category but the pause. If it fails for want of a category, the recordings stay as far as they got. */
ZYN_API int Speaker_addAntiData(Speaker* speaker, const searchfC16* search, const descript3* names, uint16_t subjectId,
                                uint32_t count, int16_t namesOnly);

/* The next four make a new store. To use it, put it in place of a speaker object's antiData, with numAntiData 1. */

/* Keeps the middle frame of every run. With a names object, the new store is marked as built for that one. */
ZYN_API speakerAntiData* compressAntiData(const speakerAntiData* store, const descript3* names);

/* Keeps what the lookups for this search need. */
ZYN_API speakerAntiData* subsetAntiData(const speakerAntiData* store, const searchfC16* search);

ZYN_API speakerAntiData* copyAntiData(const speakerAntiData* store);
ZYN_API speakerAntiData* convertAntiData3To2(const speakerAntiData3* earlier);

ZYN_API void freeAntiData(speakerAntiData* store);

/* ---- The feature database ---- */

/* An empty database. To look into it, make it a speaker object's featDB, with numFeatDB 1. */
ZYN_API speakerFeatsDB* createFeatsDB(const descript3* names);

ZYN_API speakerFeatsDB* cloneFeatsDB(const speakerFeatsDB* database);
ZYN_API int Speaker_destroyFeatDB(speakerFeatsDB* database);

/* Adds a file whose segments begin at these frames, in ascending order. Each lasts until the next begins. */
ZYN_API int Speaker_addFileToFeatsDB(speakerFeatsDB* database, int16_t* const* frames, uint32_t frameCount,
                                     int16_t dimension, const int16_t* segmentLabels, const int32_t* segmentStarts,
                                     int16_t segmentCount);

/* The phone record that a phone's or a map's name stands for, or -1. */
ZYN_API int findPhonemeInNames(const descript3* names, const char* phone);

/* Like Speaker_findAntiData, for the state at `position` in a phone of `length` states, but each pass starts at a
 * random segment. A category that the database lacks is replaced by another of its phone. Renews dbSeed. */
ZYN_API int Speaker_findDBData(Speaker* speaker, const descript3* names, int16_t category, int16_t position,
                               int16_t length, int16_t leftContext, int16_t rightContext, uint32_t wanted,
                               int16_t*** rows, int32_t* rowCount, uint16_t* dimension, int32_t* entryStarts);

/* The frames of phones between blanks: a segment for each of their states but the first and the last, which only serve
 * as contexts. Here every row is a block of its own. `alignment` may be NULL; it is set even when a lookup fails, to
 * the states done so far. The three unused arguments are not read. */
ZYN_API int Speaker_generateWord(Speaker* speaker, const descript3* names, const char* pronunciation, int unused1,
                                 int unused2, int unused3, int16_t*** rows, int32_t* rowCount, int16_t* dimension,
                                 wordGraph** alignment);

/* The frames of one of chunkCount equal shares of the files, every row a block of its own. For a database without files
 * it succeeds and sets nothing. */
ZYN_API int getFeatsDB(const speakerFeatsDB* database, uint32_t chunkIndex, uint32_t chunkCount, int16_t*** rows,
                       int32_t* rowCount, int16_t* dimension);

#endif
