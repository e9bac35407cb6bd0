/* Fitting an enrolled trigger to its user, and joining it to the searches that are already in use.
 * The rules of zyn/speaker.h apply. A call that fails changes nothing. */
#ifndef ZYN_TAILORING_H
#define ZYN_TAILORING_H

#include "zyn/model_parts.h"

/* Gives each state of the search that occurs in the subjects' recordings new duration bounds: its shortest stay there
 * times minFactor, and its longest times maxFactor. States are matched by name; recordingNames is the names object
 * that labelled the recordings, and searchNames the one that the search was built for. */
ZYN_API int modifySearchDurations(const Speaker* speaker, const uint16_t* subjectIds, uint16_t idCount,
                                  const descript3* recordingNames, const descript3* searchNames, searchfC16* search,
                                  float minFactor, float maxFactor);

/* The same for the phones of durationNames. That changes its checksum, so pass a descriptCopy of an object that
 * searches or duration models were built for. */
ZYN_API int modifyNamesDurations(const Speaker* speaker, const uint16_t* subjectIds, uint16_t idCount,
                                 const descript3* recordingNames, descript3* durationNames, float framePeriodMs,
                                 float minFactor, float maxFactor);

/* The phones of both with their durations, and no states: enough to decode a joined search with, but not to build one.
 * Without a first object, a copy of the second. */
ZYN_API descript3* combineNames(const descript3* first, const descript3* second);

/* Each makes a decoder for the phrases of both decoders, whose words get the prefixes, and the net that scores it. Of
 * each setting for pruning and durations it takes the lower. The arguments stay the caller's, and so do the results:
 * the net, the decoder and that one's compiled search (zyn/model_parts.h).
 *
 * Each net must have the outputs of its search; the first decoder and its net may both be NULL. joinMode is that of
 * concatCnnC, and sharedLayerMask that of dnnConcat; an adapted net has a hidden layer of its own. The pruned variants
 * drop all that the second search does not use. */
ZYN_API int appendSearchCnn(const searchfV6* first, const searchfV6* second, const cnnC* firstNet,
                            const cnnC* secondNet, const char* firstPrefix, const char* secondPrefix,
                            searchfV6** joined, cnnC** joinedNet, uint16_t endDelayMs, uint16_t joinMode);
ZYN_API int appendSearchCnnPruned(const searchfV6* first, const searchfV6* second, const cnnC* firstNet,
                                  const cnnC* secondNet, const char* firstPrefix, const char* secondPrefix,
                                  searchfV6** joined, cnnC** joinedNet, uint16_t endDelayMs, uint16_t joinMode);
ZYN_API int appendSearchDnn(const searchfV6* first, const searchfV6* second, const dnnC* firstNet,
                            const dnnC* secondNet, const char* firstPrefix, const char* secondPrefix,
                            searchfV6** joined, dnnC** joinedNet, uint16_t endDelayMs, uint16_t sharedLayerMask);
ZYN_API int appendSearchDnnPruned(const searchfV6* first, const searchfV6* second, const dnnC* firstNet,
                                  const dnnC* secondNet, const char* firstPrefix, const char* secondPrefix,
                                  searchfV6** joined, dnnC** joinedNet, uint16_t endDelayMs, uint16_t sharedLayerMask);

/* Copies of the verification nets of both arrays, in one array for zynFree. A missing net or array gives NULL entries.
 * When there is nothing to copy it succeeds and sets nothing. */
ZYN_API int Speaker_combineNNSV(int32_t firstCount, const dnnC* const* firstNets, int32_t secondCount,
                                const dnnC* const* secondNets, int32_t* count, dnnC*** nets);

#endif
