// The public calls of zyn/net_training.h.
#include "acoustic/train/trainers.h"

using namespace zyn;

namespace {

bool isUsable(const trainingSet* set) { return set && (set->sampleCount == 0 || (set->features && set->labels)); }

// The arguments that every trainer takes after the net, in their order.
struct TrainingCall {
    float rate;
    float decay;
    uint16_t epochs;
    trainingSet* set;
    void* context;
    trainCallback callback;
    const uint8_t* mask;
    uint16_t pairOffset;
    int16_t updateHidden;
    int32_t noClassWeights;
    float dropoutRate;

    template <class Net>
    uint16_t run(uint16_t (*train)(Net&, trainingSet&, const TrainOptions&), Net* net) const {
        if (!net || !isUsable(set)) return 0;
        return train(*net, *set,
                     {rate, decay, epochs, context, callback, mask, pairOffset, updateHidden != 0, noClassWeights == 0,
                      dropoutRate});
    }
};

}  // namespace

uint16_t nnTrainFloat(nnC* net, float rate, float decay, uint16_t epochs, trainingSet* set, void* context,
                      trainCallback callback, const uint8_t* mask, uint16_t pairOffset, int16_t updateHidden,
                      int32_t noClassWeights, float dropoutRate) {
    const TrainingCall call = {rate,       decay,        epochs,         set,        context, callback, mask,
                               pairOffset, updateHidden, noClassWeights, dropoutRate};
    return call.run(zyn::nnTrainFloat, net);
}

void computeClassWeights(trainingSet* set, const nnC* net) {
    if (set && net) computeClassWeights(*set, net->layerSizes[kOutputLayer]);
}

uint16_t cnnTrainFixed(cnnC* net, float rate, float decay, uint16_t epochs, trainingSet* set, void* context,
                       trainCallback callback, const uint8_t* mask, uint16_t pairOffset, int16_t updateHidden,
                       int32_t noClassWeights, float dropoutRate) {
    const TrainingCall call = {rate,       decay,        epochs,         set,        context, callback, mask,
                               pairOffset, updateHidden, noClassWeights, dropoutRate};
    return call.run(zyn::cnnTrainFixed, net);
}

uint16_t dnnRetrainLastLayer(dnn* evaluator, float rate, float decay, uint16_t epochs, trainingSet* set, void* context,
                             trainCallback callback, const uint8_t* mask, uint16_t pairOffset, int16_t updateHidden,
                             int32_t noClassWeights, float dropoutRate) {
    const TrainingCall call = {rate,       decay,        epochs,         set,        context, callback, mask,
                               pairOffset, updateHidden, noClassWeights, dropoutRate};
    return call.run(zyn::dnnRetrainLastLayer, evaluator);
}
