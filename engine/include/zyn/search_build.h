/* Building searches: what a recogniser is to listen for, from a grammar, a list of phrases or a list of words.
 *
 * A search fits the acoustic model of the recogniser that it was built with. Free it with zynSearchDestroy. The calls
 * keep none of the caller's texts or lists. A pronunciation is phone names between blanks, with '|' for alternatives,
 * ( ) for groups and [ ] for optional parts; a list of them runs parallel to its word list. An N-best count of 0 means
 * 1. The pronunciation object caches its phonological rules, so it must not serve two builds at once. Every call here
 * but zynSearchCreateFromGrammar needs one, even when each word comes with its pronunciation.
 */
#ifndef ZYN_SEARCH_BUILD_H
#define ZYN_SEARCH_BUILD_H

#include "zyn/api.h"

/* The largest N-best count. */
enum { ZYN_MAXBEST = 5 };

/* A search for a grammar, whose words must all be in the word list.
 *
 * Without a pronunciation list the pronunciation object pronounces the words; with one it may be NULL, and no
 * phonological rules apply then. Hybrid and task-specific models bring their own words: pass no lists and a count of 0.
 * With phraseSpotting the search spots its phrases in running audio, else it lists the nbest best ones. */
ZYN_API zynSearch* zynSearchCreateFromGrammar(zynSession_t* session, zynRecog* recog, pronuns_t* pronun,
                                              const char* grammar, const char* const* words,
                                              const char* const* pronunciations, uint16_t wordCount, uint16_t nbest,
                                              uint8_t phraseSpotting);

/* A search that spots the phrases, with thresholds chosen by their mean number of syllables.
 *
 * Give both the word list and the pronunciation list, or neither to have the phrases' words pronounced. The tuning is
 * meant to weigh false spots against misses, but there is one set of thresholds per syllable count, so it has no
 * effect. */
ZYN_API zynSearch* zynPhrasespotCreateFromList(zynSession_t* session, zynRecog* recog, pronuns_t* pronun,
                                               const char* const* phrases, uint16_t phraseCount,
                                               const char* const* words, const char* const* pronunciations,
                                               uint16_t wordCount, uint16_t tuning);

/* An N-best search for one word of a list, with silence around it. Blanks in a word read as '_' in results.
 * The pronunciation list, or any of its entries, may be NULL; the pronunciation object may not, even when the list
 * has every word's pronunciation. Not for hybrid or task-specific models. */
ZYN_API zynSearch* zynSearchCreateFromList(zynSession_t* session, zynRecog* recog, pronuns_t* pronun,
                                           const char* const* words, const char* const* pronunciations,
                                           uint16_t wordCount, uint16_t nbest);

/* An N-best search for what oldSearch accepts, less the grammars to remove, plus the grammars to add.
 *
 * The grammars hold definitions only. The word list covers the words of all of them; the pronunciation list may be
 * NULL. oldSearch may be NULL, and one that spots phrases counts as empty and stays the caller's. An N-best oldSearch
 * is destroyed, even if the edit fails, once the arguments have been checked and the words pronounced. When nothing is
 * left to accept, the result is NULL without an error text. Not for hybrid or task-specific models. */
ZYN_API zynSearch* zynSearchCreateIncremental(zynSession_t* session, zynRecog* recog, zynSearch* oldSearch,
                                              pronuns_t* pronun, const char* const* grammarsToRemove,
                                              uint16_t removeCount, const char* const* grammarsToAdd, uint16_t addCount,
                                              const char* const* words, const char* const* pronunciations,
                                              uint16_t wordCount, uint16_t nbest);

/* One word's compiled pronunciation, for callers that build many searches from the same words. */
typedef struct zynPronunGraph zynPronunGraph;

/* Compiles a word's pronunciation for the recogniser's model. The name is only for the caller to find it by. */
ZYN_API zynPronunGraph* zynPronunToGraph(zynSession_t* session, zynRecog* recog, pronuns_t* pronun, const char* name,
                                         const char* word, const char* pronunciation);

/* The name that the graph was given, valid while the graph lives. NULL for NULL. */
ZYN_API const char* zynPronunGraphGetName(zynSession_t* session, const zynPronunGraph* graph);

ZYN_API void zynPronunGraphDestroy(zynPronunGraph* graph);

/* An N-best search for a grammar whose words are those of the graphs, which stay the caller's. Not for hybrid models.
 */
ZYN_API zynSearch* zynSearchCreateGrammarFromGraphs(zynSession_t* session, zynRecog* recog, pronuns_t* pronun,
                                                    const char* grammar, zynPronunGraph* const* graphs,
                                                    uint16_t graphCount, uint16_t nbest);

/* Writes the search to a file that zynSearchCreateFromFile reads. Fails without a text for a NULL search. */
ZYN_API int zynSearchSaveToFile(zynSession_t* session, const zynSearch* search, const char* path);

#endif
