/* Names objects, which say what a net's outputs stand for, and the duration models that go with them.
 *
 * Both are the data of objects in a model file (zyn/objects.h). As with nets (zyn/nets.h), a missing argument or an
 * object whose indexes point outside its arrays gets the call's failure result.
 */
#ifndef ZYN_NAMES_H
#define ZYN_NAMES_H

#include "zyn/api.h"

typedef struct descript3 descript3; /* "nn/descript3", a names object */
typedef struct descript2 descript2; /* "nn/descript2", its previous layout */
typedef struct durmodel durmodel;   /* "nn/durmodel" */

/* Each frees the object with its arrays. */
ZYN_API void descriptFree(descript3* names);
ZYN_API void descript2Free(descript2* names);
ZYN_API void durmodelFree(durmodel* model);

/* Each makes a deep copy. */
ZYN_API descript3* descriptCopy(const descript3* names);
ZYN_API descript2* descript2Copy(const descript2* names);

/* A copy in the current layout. */
ZYN_API descript3* descript2To3(const descript2* names);

/* A copy in the previous layout; NULL when a phone is in table form. */
ZYN_API descript2* descript3To2(const descript3* names);

/* The checksum by which searches and duration models refer to the names object they were built for. */
ZYN_API uint32_t namesCrc(const descript3* names);

/* The checksum that speaker data use: it leaves out the phone maps that lack duration bounds. */
ZYN_API uint32_t namesCrcTimedMaps(const descript3* names);

/* Sets the state's byte in used, which has one per state, and those of the states that it is scored from. Answers the
 * target of a tied state that was not marked before, and otherwise the state itself. */
ZYN_API uint16_t namesMarkState(uint16_t state, const descript3* names, uint8_t* used);

/* Turns into list form every three-position table that two lists and a centre state can express. Answers how many. */
ZYN_API int namesTablesToLists(descript3* names);

/* Given the scores of the real states at the start of an array with one per state, fills in the others. Tied states
 * take their targets' scores and max-model states the best of their members, both only within the mask, which has one
 * byte per state or is NULL. Extra states take extraScores, which may be NULL. All else gets fill. */
ZYN_API void namesExpandScores(float* scores, const descript3* names, const uint8_t* mask, const float* extraScores,
                               float fill);

/* Points text, unless it is NULL, at the name of a state that has none. Answers 0. */
ZYN_API int reportUnknownName(const char** text);

/* A duration model without values. */
ZYN_API durmodel* durmodelCreate(const descript3* names);

/* The node for a chain of states: a state, then its neighbours, nearest first. Family 0 is for left neighbours and any
 * other for right ones. A length of 0 counts as 1. Answers -1 when the model has no such chain. */
ZYN_API int32_t durmodelFind(uint8_t family, const uint16_t* chain, uint16_t length, const durmodel* model);

/* Gives a chain its two values. Answers 1, or 0 when the chain names a state that does not exist. */
ZYN_API int durmodelInsert(uint8_t family, const uint16_t* chain, uint16_t length, int16_t firstValue,
                           int16_t secondValue, durmodel* model);

/* Gives every chain without values the means of the chains that extend it by one state. */
ZYN_API void durmodelFillMeans(durmodel* model);

/* The model for another names object, with states matched by name. NULL when it does not belong to oldNames. */
ZYN_API durmodel* durmodelRemap(const durmodel* model, const descript3* oldNames, const descript3* newNames);

#endif
