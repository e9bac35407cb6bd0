/* Converting, joining and pruning nets. The rules of zyn/nets.h apply.
 *
 * A call that returns a net or an evaluator makes a new one, which the caller frees; such an evaluator owns its net.
 * Inputs stay as they are unless the call says otherwise. A result too large for a net's 16-bit counts is a failure.
 *
 * A fixed-point net holds one scale s for each unit. An 8-bit weight q stands for q * s / (512 * 127), and a 16-bit one
 * for q * s / (512 * 4096).
 */
#ifndef ZYN_NET_EDIT_H
#define ZYN_NET_EDIT_H

#include "zyn/names.h"
#include "zyn/nets.h"

/* ---- Conversions ---- */

/* A float net whose weights are drawn evenly from within 3 / sqrt(units of the layer below). Each array has one entry
 * per layer: its size with any bias unit, its ACT_ value, and whether it has a bias unit. */
ZYN_API dnnF* dnnCreateRandom(uint32_t layerCount, const uint32_t* sizes, const uint32_t* activations,
                              const int32_t* biases, int32_t seed);

/* The net with weights of another kind (DNN_INT8, DNN_FLOAT or DNN_INT16). A float net's sigmoid outputs are a
 * fixed-point net's log-sigmoid outputs. */
ZYN_API dnn* dnnConvert(const dnn* evaluator, int kind);

/* Quantises, saturating the weights that lie more than three standard deviations above their row's mean magnitude. */
ZYN_API dnnC* dnnQuantize8(const dnnF* net);

/* Between the two-layer nets. These quantise without saturating outliers. */
ZYN_API nnC* cnnToNnFloat(const cnnC* net);
ZYN_API nnC* innToNnFloat(const innC* net);
ZYN_API cnnC* nnFloatToCnn(const nnC* net);
ZYN_API innC* nnFloatToInn(const nnC* net);
ZYN_API cnnC* innToCnn(const innC* net);

/* From a two-layer net to a multi-layer one. */
ZYN_API dnnC* cnnToDnn(const cnnC* net);
ZYN_API dnnF* nnFloatToDnn(const nnC* net);

/* The reverse, for an 8-bit or float net of the two-layer shape (dnnIsTwoLayerShape). */
ZYN_API nnC* dnnToNnFloat(const dnn* evaluator);
ZYN_API cnnC* dnnToCnn(const dnn* evaluator);
ZYN_API cnnC* dnnDowngradeToCnn(const dnnC* net);

/* ---- Output layers ---- */

/* A copy in which the weights that no layer uses are 0. */
ZYN_API cnnC* cnnCopy(const cnnC* net);

/* The net with half its outputs, an odd last one being dropped, or with all of them twice over. */
ZYN_API cnnC* cnnKeepFirstHalfOutputs(const cnnC* net);
ZYN_API cnnC* cnnKeepSecondHalfOutputs(const cnnC* net);
ZYN_API cnnC* cnnDoubleOutputs(const cnnC* net);
ZYN_API dnn* dnnKeepFirstHalfOutputs(const dnn* evaluator);
ZYN_API dnn* dnnKeepSecondHalfOutputs(const dnn* evaluator);
ZYN_API dnn* dnnDoubleOutputs(const dnn* evaluator);

/* The first real state of names, and so the output of its net, that is named like this state of otherNames. When there
 * is none, the number of real states. */
ZYN_API uint16_t findRealStateByName(uint16_t state, const descript3* names, const descript3* otherNames);

/* The net with one output for each real state of newNames, found by its name in names, which describes the net. */
ZYN_API cnnC* cnnRemapOutputs(const cnnC* net, const descript3* names, const descript3* newNames);
ZYN_API innC* innRemapOutputs(const innC* net, const descript3* names, const descript3* newNames);

enum { DNN_EDIT_OK = 0, DNN_EDIT_NULL_ARGUMENT = 1, DNN_EDIT_SIZE_MISMATCH = 2, DNN_EDIT_NO_SUCH_OUTPUT = 3 };

/* The same for a multi-layer net, which may not gain outputs. Answers a DNN_EDIT_ code. */
ZYN_API int dnnPruneOutputs(const dnn* evaluator, const descript3* names, const descript3* newNames, dnn** result);

/* Likewise, but takes the outputs by their indexes. */
ZYN_API int dnnSelectOutputs(const dnn* evaluator, const descript3* names, const uint16_t* outputs, uint16_t count,
                             dnn** result);

/* Changes the net itself: copies of these outputs follow its last. Answers 0, or -1 with nothing changed. */
ZYN_API int dnnAppendOutputUnits(dnnC* net, const uint16_t* outputs, uint16_t count);

/* Changes the evaluator's net: the inputs whose byte in keep is 0 lose their weights. The bias input has no byte.
 * Answers 0, or -1 when the evaluator does not own its net. */
ZYN_API int dnnMaskWeights(dnn* evaluator, const uint8_t* keep);

/* ---- Several nets ---- */

enum { CNN_JOIN_FIRST_HIDDEN = 0, CNN_JOIN_SECOND_HIDDEN = 1, CNN_JOIN_SIDE_BY_SIDE = 2 };

/* A net with the outputs of a and then those of b, over one net's hidden layer or over both. The nets need equal inputs
 * and tables, and to share a hidden layer equal hidden sizes; then one of them may also be NULL. */
ZYN_API cnnC* concatCnnC(const cnnC* a, const cnnC* b, int mode);

/* Finds the mask for dnnConcat that shares as many layers as are equal in both nets. Answers 0, or -1 when the nets
 * differ in kind, in depth, in their input layers or in the activation of a layer that was compared. */
ZYN_API int dnnSharedLayerMask(const dnn* a, const dnn* b, uint16_t* mask);

/* A net with the outputs of a and then those of b. With bit k of the mask set, a's layers 0 to k serve both; the other
 * layers stand side by side, the input layer too when the mask is 0. One net may be NULL. */
ZYN_API dnn* dnnConcat(const dnn* a, const dnn* b, uint16_t sharedLayerMask);

/* The mean of nets of equal sizes. */
ZYN_API cnnC* cnnAverage(const cnnC* const* nets, uint16_t count);

enum { CNN_INCOMPATIBLE = 0, CNN_DIFFERENT_HIDDEN = 1, CNN_SIMILAR_HIDDEN = 2 };

/* Compares the hidden layers and answers one of the above. Each result may be NULL:
 *   widerScales             for similar layers, whether b's scales span more bits than a's; otherwise 2
 *   rowCorrelation          the lowest among the hidden units
 *   firstInputsCorrelation  over the first two weights of all hidden units; asking for it takes them out of the rows */
ZYN_API int cnnCompare(const cnnC* a, const cnnC* b, int* widerScales, float* rowCorrelation,
                       float* firstInputsCorrelation);

/* The correlation coefficient of two vectors; 0 when one of them is constant. */
ZYN_API double pearsonCorrelation(int count, const float* x, const float* y);

#endif
