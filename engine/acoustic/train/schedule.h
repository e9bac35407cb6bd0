// What the trainers share: the order of epochs and samples, the outputs that a sample trains, and the progress reports.
#pragma once

#include "acoustic/train/trainers.h"
#include "runtime/base/random.h"

namespace zyn {

struct Sample {
    const int32_t* features;  // Q12
    int label;
    OutputMask outputs;                   // to train; never empty unless the net has none
    std::span<const float> classWeights;  // empty when all count alike

    bool isTarget(size_t output) const { return std::cmp_equal(label, output); }
};

class Trainer {
public:
    virtual ~Trainer() = default;

    // Runs the epochs and answers how many were completed.
    uint16_t train(trainingSet& set);

protected:
    enum class Arithmetic { kFloat, kFixed };

    Trainer(const TrainOptions& options, size_t outputCount, Arithmetic arithmetic);

    // One gradient step.
    virtual void learn(const Sample& sample) = 0;
    virtual void decayRate() = 0;

    // Draws whether the next hidden unit sits this step out.
    bool dropsUnit();

    const TrainOptions& options_;
    trainProgress progress_{};

private:
    void runEpoch(const trainingSet& set);
    void setPair(int label, bool trained);
    bool report(int code);

    Arithmetic arithmetic_;
    HeapVector<uint8_t> outputMask_;
    HeapPtr<ranState> dropoutDraws_;
};

// The float trainers' common part: the decaying rate and the step on a layer of sigmoid outputs.
class FloatTrainer : public Trainer {
protected:
    FloatTrainer(const TrainOptions& options, size_t outputCount)
        : Trainer(options, outputCount, Arithmetic::kFloat), rate_(options.rate) {}

    void decayRate() final { rate_ *= options_.decay; }

    // Adds the output's share to the loss and answers the loss's slope along the output's sum.
    float errorOf(const Sample& sample, size_t output, float probability);

    static void readFeatures(const Sample& sample, std::span<float> inputs);

    float rate_;
};

}  // namespace zyn
