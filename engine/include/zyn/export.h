/* Exports a recogniser's net and a search for a small processor that runs a decoder of its own. */
#ifndef ZYN_EXPORT_H
#define ZYN_EXPORT_H

#include "zyn/api.h"

/* What *count must hold when zynEmbeddedTargetsGet is called. */
enum { ZYN_EMBEDDED_TARGETS_KEY = 0x5A594E45 };

/* The code names of the targets and their number. The array ends with NULL and is the library's. */
ZYN_API int zynEmbeddedTargetsGet(zynSession_t* session, const char* const** list, int32_t* count);

/* What zynSaveEmbedded writes besides the two images. Greater values count as 3, and smaller ones as 0. */
enum {
    ZYN_EXPORT_IMAGES = 0,       /* nothing */
    ZYN_EXPORT_ALL = 1,          /* the C sources of the net and the search, and the vocabulary header */
    ZYN_EXPORT_HEADER = 2,       /* the header */
    ZYN_EXPORT_SEARCH_SOURCE = 3 /* the header and the search's source */
};

/* Writes the image of the net to recogFile and that of the search to searchFile.
 *
 * A source or header is named after its image, whose name must then end in "raw" or "bin", in lower or in upper case:
 * net.raw gives net.c, and SEARCH.BIN gives SEARCH.c and SEARCH.h. A `flag` other than 0 sets bit 0x80 in the flag word
 * of the search's image.
 *
 * The recogniser's frames must be 15 ms, and the search must spot phrases or keep only one hypothesis. Targets of
 * version 40 take only multi-layer nets, some of version 38 take both kinds, and the rest only two-layer nets. After a
 * failure the files written so far stay on disk. */
ZYN_API int zynSaveEmbedded(zynSession_t* session, const zynRecog* recog, const zynSearch* search, const char* codeName,
                            const char* recogFile, const char* searchFile, int outputs, int flag);

#endif
