/* The sets of phrases behind zynSearchCreateIncremental, as graphs of HMM states. NULL is the empty set.
 *
 * Two phrases are the same when their states, their durations in frames and their words are.
 */
#ifndef ZYN_PHRASE_GRAPHS_H
#define ZYN_PHRASE_GRAPHS_H

#include "zyn/graphs.h"
#include "zyn/names.h"
#include "zyn/search_versions.h"

/* What phrases are compiled for. The pronunciation object supplies the phonological rules. */
typedef struct zynGraphContext {
    const descript3* names;
    pronuns_t* pronun;
    float frameMs;
} zynGraphContext;

/* The phrases of a grammar, every word of which must be listed with its pronunciation. NULL on failure. */
ZYN_API zynGraph* compileGrammarWithContext(zynSession_t* session, const zynGraphContext* context, const char* grammar,
                                            uint16_t wordCount, const char* const* words,
                                            const char* const* pronunciations);

/* These replace *graph by the set with, or without, a phrase of one word. A failure leaves it as it was. */
ZYN_API int addPhraseToGraph(zynSession_t* session, const zynGraphContext* context, zynGraph** graph,
                             const char* phrase, const char* pronunciation);
ZYN_API int removePhraseFromGraph(zynSession_t* session, const zynGraphContext* context, zynGraph** graph,
                                  const char* phrase, const char* pronunciation);

ZYN_API void destroyGraph(zynGraph* graph);

/* 1 when two compiled searches accept the same phrases; 0 when they do not, or one is NULL or damaged. */
ZYN_API int searchesEqual(const searchfC16* a, const searchfC16* b, const void* ignored);

/* A hook that does nothing. */
ZYN_API void graphHookE(void);

#endif
