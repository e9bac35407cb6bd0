// The three trainers. zyn/net_training.h describes them and their options.
// Each answers the number of epochs completed, and 0 with nothing changed for an unsound net.
#pragma once

#include "acoustic/net/dnn.h"
#include "zyn/net_training.h"

namespace zyn {

struct TrainOptions {
    float rate = 0;
    float decay = 1;
    uint16_t epochs = 0;
    void* context = nullptr;
    trainCallback callback = nullptr;
    const uint8_t* mask = nullptr;  // one byte per output
    uint16_t pairOffset = 0;
    bool updateHidden = false;
    bool weighClasses = false;  // leaves classWeights in the set, for its owner to free
    float dropoutRate = 0;
};

void computeClassWeights(trainingSet& set, size_t outputCount);

uint16_t nnTrainFloat(nnC& net, trainingSet& set, const TrainOptions& options);
uint16_t cnnTrainFixed(cnnC& net, trainingSet& set, const TrainOptions& options);
uint16_t dnnRetrainLastLayer(dnn& evaluator, trainingSet& set, const TrainOptions& options);

}  // namespace zyn
