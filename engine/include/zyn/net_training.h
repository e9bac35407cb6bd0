/* Training nets by stochastic gradient descent on the cross-entropy of their sigmoid outputs.
 * The rules of zyn/nets.h apply. Samples are taken in the order given, so shuffle them first.
 */
#ifndef ZYN_NET_TRAINING_H
#define ZYN_NET_TRAINING_H

#include "zyn/nets.h"

/* Built and freed by the caller. The trainers read sampleCount, features, labels and classWeights. */
typedef struct trainingSet {
    uint32_t sampleCount;
    uint32_t total;      /* the samples that values has room for */
    uint32_t featureDim; /* the net's inputs without the bias input */
    uint32_t valueCount; /* total times featureDim */
    int32_t** features;  /* a row for each sample, in Q12 */
    int32_t* values;     /* the storage of the rows */
    int16_t* labels;     /* each sample's target output; any other value makes it a counter-example for all */
    float* classWeights; /* NULL, or from computeClassWeights; the caller frees it with zynFree */
} trainingSet;

enum {
    TRAIN_STEPS_DONE = 0, /* at the first step of an epoch, and every 2000 (fixed point: 1000) steps after it */
    TRAIN_EPOCH_DONE = 1,
    TRAIN_GO_ON = 3 /* float training only, after each epoch: answering 0 stops it, with that epoch not counted */
};

typedef struct trainProgress trainProgress;
typedef int16_t (*trainCallback)(trainProgress* progress, int code);

struct trainProgress {
    nnCEval* evaluator; /* of the net being trained; nnTrainFloat only */
    int16_t netCount;   /* always 1 */
    void* context;
    trainCallback callback;
    float loss;     /* summed over the epoch so far; float training only */
    uint16_t epoch; /* from 0 */
    uint32_t step;  /* samples done in this epoch */
    uint32_t sampleCount;
    trainingSet* set;
    int32_t rateQ7; /* fixed-point training only */
};

/* Replaces the set's classWeights by one for each of the net's outputs: the weight of its counter-examples that makes
 * up for how rare or common its own samples are. */
ZYN_API void computeClassWeights(trainingSet* set, const nnC* net);

/* Trains the net in place and answers the number of epochs completed.
 *   rate, decay      the learning rate, and its factor from one epoch to the next
 *   callback         may be NULL; it finds context in its progress record
 *   mask             the outputs to train
 *   pairOffset       if not 0, in place of the mask: a sample trains only its label and the output this far from it
 *   updateHidden     if 0, the hidden layer stays as it is
 *   noClassWeights   if 0, computeClassWeights is called and its weights are used
 *   dropoutRate      the chance of a hidden unit to be idle in a step; the draws are the same in every run */
ZYN_API uint16_t nnTrainFloat(nnC* net, float rate, float decay, uint16_t epochs, trainingSet* set, void* context,
                              trainCallback callback, const uint8_t* mask, uint16_t pairOffset, int16_t updateHidden,
                              int32_t noClassWeights, float dropoutRate);

/* The same in 32-bit fixed point. Rate and decay are cut to multiples of 1/128, and every row gets a new scale. */
ZYN_API uint16_t cnnTrainFixed(cnnC* net, float rate, float decay, uint16_t epochs, trainingSet* set, void* context,
                               trainCallback callback, const uint8_t* mask, uint16_t pairOffset, int16_t updateHidden,
                               int32_t noClassWeights, float dropoutRate);

/* Float training of a multi-layer net's last layer, which must be sigmoid or log-sigmoid. It needs updateHidden 0 and
 * noClassWeights other than 0. A fixed-point net comes back requantised in every layer. */
ZYN_API uint16_t dnnRetrainLastLayer(dnn* evaluator, float rate, float decay, uint16_t epochs, trainingSet* set,
                                     void* context, trainCallback callback, const uint8_t* mask, uint16_t pairOffset,
                                     int16_t updateHidden, int32_t noClassWeights, float dropoutRate);

#endif
