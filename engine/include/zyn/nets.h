/* Acoustic nets and their evaluation.
 *
 * A net is the data of an object in a model file (zyn/objects.h), or comes from a conversion (zyn/net_edit.h). Its
 * inputs are Q12 (4096 is 1.0); its scores are natural logarithms times 1024, with the floor -11789.
 *
 * The calls on nets and names take no session and leave no error text. They answer NULL, or the code that each
 * documents, also for a missing argument and for a net whose arrays are shorter than its layer sizes need.
 *
 * A mask holds one byte per output; 0 means that the output is not needed. NULL asks for all outputs.
 */
#ifndef ZYN_NETS_H
#define ZYN_NETS_H

#include "zyn/api.h"

/* Two-layer nets: inputs with a bias input, one sigmoid hidden layer, outputs. */
typedef struct cnnC cnnC; /* "nn/cnnC", 8-bit weights */
typedef struct innC innC; /* "nn/innC", 16-bit weights */
typedef struct nnC nnC;   /* "nn/nnC", float weights */

/* Multi-layer nets. */
typedef struct dnnC dnnC; /* "dnn/cC", 8-bit weights */
typedef struct dnnS dnnS; /* "dnn/sC", 16-bit weights */
typedef struct dnnF dnnF; /* "dnn/fC", float weights */

/* Evaluators. A net must outlive its evaluators and keep its layer sizes while they live. */
typedef struct cnnEval cnnEval;
typedef struct nnCEval nnCEval;
typedef struct dnn dnn;

/* The kinds of multi-layer net. */
enum { DNN_INT8 = 0, DNN_FLOAT = 1, DNN_INT16 = 2 };

/* A layer's flag byte: an activation in the low three bits, and whether its last unit is a bias unit held at 1.0. */
enum { ACT_SIGMOID = 0, ACT_LOG_SIGMOID = 1, ACT_RELU = 2, ACT_CLAMP = 3, ACT_LOG_SOFTMAX = 4, LAYER_BIAS = 0x80 };

/* The forms of a net's input and output. */
enum {
    NET_IO_FIXED = 0,        /* int16_t: Q12 in, scores out */
    NET_IO_FLOAT = 1,        /* float: values in, natural logarithms out */
    NET_IO_FIXED_LINEAR = 2, /* int16_t, output only: probabilities times 1024 */
    NET_IO_FLOAT_LINEAR = 3  /* float, output only: probabilities */
};

typedef struct netIo {
    uint32_t mode;
    void* data;
} netIo;

/* Says whether the nets use this processor's vector instructions. */
ZYN_API const char* zynGetAccelerated(void);

/* Each frees a net with its arrays. */
ZYN_API void cnnFree(cnnC* net);
ZYN_API void innFree(innC* net);
ZYN_API void nnCFree(nnC* net);
ZYN_API void dnnCFree(dnnC* net);
ZYN_API void dnnSFree(dnnS* net);
ZYN_API void dnnFFree(dnnF* net);

/* Each makes a deep copy. */
ZYN_API dnnC* dnnCCopy(const dnnC* net);
ZYN_API dnnS* dnnSCopy(const dnnS* net);
ZYN_API dnnF* dnnFCopy(const dnnF* net);

/* Each counts the weights that the net's layers use. A net may store more. */
ZYN_API uint32_t dnnWeightCount(const dnnF* net);
ZYN_API uint32_t dnnWeightCountC(const dnnC* net);
ZYN_API uint32_t dnnWeightCountS(const dnnS* net);

/* An evaluator of an 8-bit two-layer net. */
ZYN_API cnnEval* cnnInit(const cnnC* net);
ZYN_API void cnnEvalFree(cnnEval* evaluator);

/* Scores one row of features, one for each input but the bias input. Answers 0 after writing the scores, or their
 * number when scores is NULL, and -1 for a missing argument. Outputs outside the mask get the floor. */
ZYN_API int cnnForward(cnnEval* evaluator, const int16_t* features, int16_t* scores, const uint8_t* mask);

/* An evaluator of a float two-layer net. */
ZYN_API nnCEval* nnCEvalCreate(const nnC* net);
ZYN_API void nnCEvalFree(nnCEval* evaluator);

/* Writes the probabilities for one input row to output, which may be NULL, and returns it. Outputs outside the mask
 * are 0.5. */
ZYN_API float* nnCForward(nnCEval* evaluator, const float* input, float* output, const uint8_t* mask);

/* An evaluator of the first net that is not NULL. The net stays the caller's. */
ZYN_API dnn* dnnCreate(dnnC* int8Net, dnnS* int16Net, dnnF* floatNet);

/* Each evaluates a two-layer net as one of three layers, sharing its arrays. */
ZYN_API dnn* dnnCreateFromCnn(cnnC* net);
ZYN_API dnn* dnnCreateFromNn(nnC* net);

/* An evaluator that owns a copy of this one's net. */
ZYN_API dnn* dnnClone(const dnn* evaluator);

/* Frees the evaluator, and the net if it owns it. Answers 0. */
ZYN_API int dnnDestroy(dnn* evaluator);

/* Runs the net on the input and writes its outputs, unless output is NULL. Answers 0, or 1 for a mode that does not
 * exist in that direction. */
ZYN_API int dnnEvaluate(dnn* evaluator, const netIo* input, const netIo* output, const uint8_t* mask);

/* The net: a dnnC, dnnF or dnnS, as dnnGetType says. With detach it becomes the caller's, and an evaluator that does
 * not own it answers NULL. */
ZYN_API void* dnnGetC(dnn* evaluator, int detach);

/* DNN_INT8, DNN_FLOAT or DNN_INT16. */
ZYN_API int dnnGetType(const dnn* evaluator);

/* The units of the input layer, its bias unit included. */
ZYN_API int dnnGetInputSize(const dnn* evaluator);

/* The units of the output layer without its bias unit. */
ZYN_API int dnnGetOutputSize(const dnn* evaluator);

/* Each answers the number of layers and points at one entry per layer, the input layer first. */
ZYN_API int dnnGetLayerSizes(const dnn* evaluator, const uint16_t** sizes);
ZYN_API int dnnGetLayerFlags(const dnn* evaluator, const uint8_t** flags);

/* The bytes of memory that evaluating the net takes on an embedded target. */
ZYN_API int dnnGetWorkSize(const dnn* evaluator);

/* Answers 1, and points at the three layer sizes, when a net of this kind has the shape of a two-layer net. */
ZYN_API int dnnIsTwoLayerShape(int kind, const void* net, const uint16_t** sizes);

#endif
