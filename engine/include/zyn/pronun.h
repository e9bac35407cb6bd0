/* From written words to phones.
 *
 * A pronunciation object holds a model's text-normalisation rules, dictionary, letter rules and phonological rules, for
 * one language or several. Texts are UTF-8 and at most 65535 bytes long, their NUL included.
 */
#ifndef ZYN_PRONUN_H
#define ZYN_PRONUN_H

#include "zyn/api.h"

/* The records of pronunciation models that are compiled into a program. One model takes these consecutive parts:
 *   0  the letter-to-sound model ("pronunx/constant4")
 *   1  the phonological rules ("usearch/phonrules")
 *   2  the normalisation rules for whole texts ("textnorm/regexpC5"), or NULL
 *   3  the normalisation rules for single words (likewise), or NULL
 *   4  the orthographic lexicon ("pronunx/ortnorm3"), or NULL
 *   5  the word-segmentation table ("utterance/word"), or NULL; the table may also end before it
 */
typedef struct pronunPartTable {
    uint16_t partCount;
    const void* const* parts;
} pronunPartTable;

/* Loads a pronunciation model file. dialect is the index of one of its phonological rule sets. */
ZYN_API pronuns_t* zynPronunCreateFromFile(zynSession_t* session, const char* path, uint16_t dialect);

/* Makes an object over the parts from `index` on. They stay the caller's and must outlive the object. */
ZYN_API pronuns_t* zynPronunCreateFromStatic(zynSession_t* session, const pronunPartTable* table, uint16_t index,
                                             uint16_t dialect);

/* Frees the object. Of a group that zynRecogCreateHybrid has joined, destroy only the first: it owns the others. */
ZYN_API void zynPronunDestroy(pronuns_t* pronuns);

/* Applies the model's normalisation rules, then its word segmentation. Bits 0 to 14 of `condition` switch on the rules
 * that ask for them. The caller frees the result with zynFree. "*sil", "*nota", "*any" and "*garbage" come back as they
 * are. NULL, without an error text, for a text that is NULL, too long, or grows too long. */
ZYN_API char* zynTextNormalize(zynSession_t* session, pronuns_t* pronuns, const char* text, uint16_t condition);

/* The phones of a text, each word framed by ".", such as ". h E l oU . (. r i: d . | . r E d .)".
 *
 * The low 8 bits of `alternatives` limit the pronunciations per word; 0 keeps all. `suffix`, if not NULL, is appended
 * after a blank. `tag`, if not NULL, is a part of speech such as "verb" and selects among a word's dictionary entries.
 * Words that cannot be pronounced are left out, so the result may be empty. It belongs to the session and lasts until
 * the session's next call that pronounces words or builds a search. */
ZYN_API const char* zynPronunCompute(zynSession_t* session, pronuns_t* pronuns, const char* text, uint16_t alternatives,
                                     const char* suffix, const char* tag);

#endif
