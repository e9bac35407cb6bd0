// The public calls of zyn/net_training.h.
#include "acoustic/train/trainers.h"

using namespace zyn;

namespace {

// An empty set may lack both arrays, but one with samples needs both.
bool isUsable(const trainingSet* set) { return set && (set->sampleCount == 0 || (set->features && set->labels)); }

// Every public trainer takes these arguments after its net, and turns them into options in this one way.
template <class Net>
uint16_t train(uint16_t (*trainer)(Net&, trainingSet&, const TrainOptions&), Net* net, float rate, float decay,
               uint16_t epochs, trainingSet* set, void* context, trainCallback callback, const uint8_t* mask,
               uint16_t pairOffset, int16_t updateHidden, int32_t noClassWeights, float dropoutRate) {
    // Unusable arguments answer 0, as if no epoch had been trained.
    if (!net || !isUsable(set)) return 0;
    // The list is positional, so it must follow the field order of TrainOptions. The two flags run
    // opposite ways: any nonzero updateHidden turns that option on, while noClassWeights must be 0
    // for classes to be weighed.
    return trainer(*net, *set,
                   {rate, decay, epochs, context, callback, mask, pairOffset, updateHidden != 0, noClassWeights == 0,
                    dropoutRate});
}

}  // namespace

// The zyn:: in the body names the engine's trainer, which shares its name with this public call.
uint16_t nnTrainFloat(nnC* net, float rate, float decay, uint16_t epochs, trainingSet* set, void* context,
                      trainCallback callback, const uint8_t* mask, uint16_t pairOffset, int16_t updateHidden,
                      int32_t noClassWeights, float dropoutRate) {
    return train(zyn::nnTrainFloat, net, rate, decay, epochs, set, context, callback, mask, pairOffset, updateHidden,
                 noClassWeights, dropoutRate);
}

// Does nothing when either argument is null. Otherwise the set's class weights are replaced, with
// one for each output of the net.
void computeClassWeights(trainingSet* set, const nnC* net) {
    if (set && net) computeClassWeights(*set, net->layerSizes[kOutputLayer]);
}

// A callback that answers 0 does not end this training early, unlike the two float trainers,
// because the fixed schedule never asks whether to go on.
uint16_t cnnTrainFixed(cnnC* net, float rate, float decay, uint16_t epochs, trainingSet* set, void* context,
                       trainCallback callback, const uint8_t* mask, uint16_t pairOffset, int16_t updateHidden,
                       int32_t noClassWeights, float dropoutRate) {
    return train(zyn::cnnTrainFixed, net, rate, decay, epochs, set, context, callback, mask, pairOffset, updateHidden,
                 noClassWeights, dropoutRate);
}

// Answers 0 without training unless updateHidden is 0 and noClassWeights is nonzero, since the
// trainer behind it accepts neither hidden updates nor class weights.
uint16_t dnnRetrainLastLayer(dnn* evaluator, float rate, float decay, uint16_t epochs, trainingSet* set, void* context,
                             trainCallback callback, const uint8_t* mask, uint16_t pairOffset, int16_t updateHidden,
                             int32_t noClassWeights, float dropoutRate) {
    return train(zyn::dnnRetrainLastLayer, evaluator, rate, decay, epochs, set, context, callback, mask, pairOffset,
                 updateHidden, noClassWeights, dropoutRate);
}
