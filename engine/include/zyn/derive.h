/* Names objects and models derived for a task. The rules of zyn/nets.h and zyn/names.h apply. */
#ifndef ZYN_DERIVE_H
#define ZYN_DERIVE_H

#include "zyn/names.h"
#include "zyn/nets.h"
#include "zyn/search_versions.h"
#include "zyn/speaker.h"

/* Each is the data of an object of the type named. */
typedef struct searchC searchC;       /* "usearch/searchC" */
typedef struct csearchC csearchC;     /* "usearch/csearchC" */
typedef struct searchcfC2 searchcfC2; /* "usearch/searchcfC2" */
typedef struct lsearchC16 lsearchC16; /* "usearch/lsearchC16.2" */
typedef struct phonrules phonrules;   /* "usearch/phonrules" */
typedef struct parserC16 parserC16;   /* "usearch/parserC16.0" */

/* Copies of the names objects that keep only what the searches use, with silence and the extra states. A dropped phone
 * stays known as a map without durations. The nets follow with cnnRemapOutputs or dnnPruneOutputs (zyn/net_edit.h).
 *
 * Any array of searches may be empty; all but the searchfC16 ones refer to the first names object. The result has one
 * entry per names object, NULL for one that cannot be pruned; free each with descriptFree and the array with zynFree.
 * It is NULL itself when a search does not fit the names objects. */
ZYN_API descript3** pruneNames(const descript3* const* names, uint16_t namesCount, const searchC* const* plainSearches,
                               int32_t plainCount, const csearchC* const* codedSearches, int32_t codedCount,
                               const searchfC16* const* searches, int32_t searchCount,
                               const searchcfC2* const* runSearches, int32_t runCount,
                               const lsearchC16* const* layeredSearches, int32_t layeredCount);

/* The first phone record that uses the state, or -1. */
ZYN_API int findPhoneOfState(const descript3* names, uint16_t state);

/* A names object with one phone and one state for each symbol of the rules and each further name in the texts, where
 * blanks, brackets and bars part the names. It always knows ".pau" and ".". Entries of both arrays may be NULL. */
ZYN_API descript3* namesFromPhoneLists(const phonrules* const* rules, int32_t ruleCount, const char* const* texts,
                                       int32_t textCount);

/* Names for the outputs of two joined nets: the real states of a, those of b with ":NEW" and their new index appended,
 * and the last three states of b as the extra ones. The phones keep only their names and durations. Without a, a copy
 * of b. */
ZYN_API descript3* combineDescriptors(const descript3* a, const descript3* b);

/* The times and scores of an alignment under the parser's labels and their texts; speakerFreeWordgraph frees it. NULL
 * when the parser lacks one of the labels. The third argument is ignored; callers of old pass one. */
ZYN_API wordGraph* wordGraphMapLabels(const parserC16* parser, const wordGraph* graph, int32_t ignored);

/* The failures of getNewModel. */
enum {
    NEW_MODEL_BAD_INPUT = -1,     /* no search, names or net, or a net that does not fit the names */
    NEW_MODEL_NO_OUTPUT = -2,     /* nowhere to put the search, the names or any net */
    NEW_MODEL_TWO_NETS = -3,      /* both nets given */
    NEW_MODEL_NO_NET_OUTPUT = -4, /* nowhere to put the given net, or a two-layer net to derive from */
    NEW_MODEL_INCONSISTENT = -5   /* half a request for the map, or a search that does not fit the names */
};

/* Copies a search, its names object and its net, of which exactly one kind is given. With derive, which needs the
 * multi-layer net, the copies give every state of the search an output of its own to train: a copy of the one that it
 * shared. The filler slots stay shared. With a verbosity above 2 the work is logged.
 *
 * mapOut and mapLengthOut, both or neither, receive each search state's score slot (-1 for a state without a record);
 * free the map with zynFree. Answers 0, or a NEW_MODEL_ code with nothing handed out. */
ZYN_API int getNewModel(uint16_t verbosity, int16_t derive, const searchfC16* search, const descript3* names,
                        const cnnC* twoLayerNet, const dnnC* multiLayerNet, searchfC16** searchOut,
                        descript3** namesOut, cnnC** twoLayerOut, dnnC** multiLayerOut, int32_t** mapOut,
                        uint32_t* mapLengthOut);

#endif
