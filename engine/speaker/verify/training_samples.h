// The samples that a training plan asks for, drawn and shuffled, in the form that the trainers take.
#pragma once

#include "speaker/verify/training_plan.h"
#include "zyn/net_training.h"

namespace zyn {

class TrainingSamples {
public:
    // Whether the plan's samples fit into the heap's blocks. Logs when they do not.
    static bool fit(const TrainingPlan& plan, uint16_t dimension);

    // A class with more frames than its quota gives a random choice of them. One with fewer is made up with copies
    // whose values are scaled by up to ±jitter. The draws are the same every time. The mask may be empty.
    TrainingSamples(const TrainingPlan& plan, uint16_t dimension, float jitter, std::span<const uint8_t> inputMask);
    TrainingSamples(const TrainingSamples&) = delete;
    TrainingSamples& operator=(const TrainingSamples&) = delete;
    ~TrainingSamples() { heapFree(set_.classWeights); }

    trainingSet& set() { return set_; }

private:
    HeapVector<int32_t> values_;
    HeapVector<int32_t*> rows_;
    HeapVector<int16_t> labels_;
    trainingSet set_{};
};

}  // namespace zyn
