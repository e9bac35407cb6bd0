/*
 * Runs the schedule that the trainers share: class weights first if wanted, then epochs over the
 * samples in stored order, with a report and a rate decay after each. A derived trainer supplies
 * the step for one sample, and the base decides which outputs that step may train and which units
 * drop out. Progress is kept in one record that the callback receives with each report. The float
 * trainers also share their error rule, loss and feature conversion here.
 */
#include "acoustic/train/schedule.h"

#include "acoustic/net/activations.h"

namespace zyn {
namespace {

// A fixed seed makes runs with the same settings draw the same dropouts.
constexpr int32_t kDropoutSeed = 42;
constexpr float kMinFloatDropout = 0.00001f;
constexpr uint32_t kFloatStepsPerReport = 2000;
constexpr uint32_t kFixedStepsPerReport = 1000;
// Keeps the logarithm finite: one output adds at most about 87.5 to the loss.
constexpr double kMinProbability = 1e-38;

}  // namespace

void computeClassWeights(trainingSet& set, size_t outputCount) {
    HeapVector<uint32_t> counts(outputCount);
    uint32_t total = 0;
    for (const int16_t label : spanOf(set.labels, set.sampleCount)) {
        // Labels outside the outputs count neither as their own class nor among the others.
        if (label < 0 || std::cmp_greater_equal(label, outputCount)) continue;
        ++counts[label];
        ++total;
    }

    replaceArray(set.classWeights, newArray<float>(outputCount));
    for (size_t output = 0; output < outputCount; ++output) {
        const double own = counts[output], others = total - counts[output];
        // With 3 outputs and counts 10, 30 and 60, the first gets 2 * 10 / 90 = 0.22 and the last
        // 2 * 60 / 40 = 3, while equal counts give 1. An output with no samples, or with all of
        // them, gets 1, which also avoids dividing by zero.
        set.classWeights[output] = own > 0 && others > 0 ? static_cast<float>((outputCount - 1.0) * own / others) : 1;
    }
}

Trainer::Trainer(const TrainOptions& options, size_t outputCount, Arithmetic arithmetic)
    : options_(options), arithmetic_(arithmetic), outputMask_(outputCount, options.pairOffset == 0) {
    // With a pair offset the caller's mask is ignored: all outputs start closed and setPair()
    // opens two for each sample.
    if (options.mask && options.pairOffset == 0) std::copy_n(options.mask, outputCount, outputMask_.begin());
    if (options.dropoutRate > 0) dropoutDraws_ = ran_start(kDropoutSeed);
    progress_.netCount = 1;
    progress_.context = options.context;
    progress_.callback = options.callback;
}

uint16_t Trainer::train(trainingSet& set) {
    progress_.set = &set;
    progress_.sampleCount = set.sampleCount;
    if (options_.weighClasses) computeClassWeights(set, outputMask_.size());

    for (uint16_t epoch = 0; epoch < options_.epochs; ++epoch) {
        progress_.epoch = epoch;
        runEpoch(set);
        report(TRAIN_EPOCH_DONE);
        decayRate();
        // Only float training can stop early, and it then answers the index of the epoch just
        // done, counted from 0. The rate has already decayed by then.
        if (arithmetic_ == Arithmetic::kFloat && !report(TRAIN_GO_ON)) return epoch;
    }
    return options_.epochs;
}

void Trainer::runEpoch(const trainingSet& set) {
    const uint32_t stepsPerReport = arithmetic_ == Arithmetic::kFloat ? kFloatStepsPerReport : kFixedStepsPerReport;
    progress_.loss = 0;
    progress_.step = 0;
    for (uint32_t step = 0; step < set.sampleCount; progress_.step = ++step) {
        const int label = set.labels[step];
        setPair(label, true);
        // Class weights are passed as an empty span when not wanted, which the error rules read as
        // no weighting.
        learn({set.features[step], label, outputMask_,
               spanOf(set.classWeights, options_.weighClasses ? outputMask_.size() : 0)});
        if (step % stepsPerReport == 0) report(TRAIN_STEPS_DONE);
        // Closed again after each sample, so the next one trains only its own pair.
        setPair(label, false);
    }
}

void Trainer::setPair(int label, bool trained) {
    const int offset = options_.pairOffset;
    if (offset == 0) return;
    // With offset 10, label 3 opens outputs 3 and 13, and label 13 opens the same two. The bounds
    // test skips a partner that is no output.
    for (const int output : {label, label >= offset ? label - offset : label + offset}) {
        if (output >= 0 && output < std::ssize(outputMask_)) outputMask_[output] = trained;
    }
}

bool Trainer::report(int code) { return !options_.callback || options_.callback(&progress_, code) != 0; }

bool Trainer::dropsUnit() {
    if (!dropoutDraws_) return false;
    if (arithmetic_ == Arithmetic::kFixed) {
        // Compares 24 bits of the draw with the rate in Q24, so 0.5 drops about half the units.
        return wrap32(ran_arr_next(*dropoutDraws_) % kOneQ24) < floorToInt(double{options_.dropoutRate} * kOneQ24);
    }
    constexpr uint32_t kLevels = 1024;
    // The draw becomes a level from 1/1024 to 1: rate 0.25 drops levels 1 to 255 of 1024.
    return options_.dropoutRate >= kMinFloatDropout &&
           static_cast<float>(kLevels - ran_arr_next(*dropoutDraws_) % kLevels) / kLevels < options_.dropoutRate;
}

float FloatTrainer::errorOf(const Sample& sample, size_t output, float probability) {
    const bool isTarget = sample.isTarget(output);
    const double chanceOfTruth = isTarget ? probability : 1.0 - probability;
    // The loss takes no class weight. A target at probability 0.8 adds about 0.22 and has error
    // -0.2; any other output at 0.8 adds about 1.61.
    progress_.loss = static_cast<float>(progress_.loss - std::log(std::max(chanceOfTruth, kMinProbability)));
    if (isTarget) return probability - 1;
    return sample.classWeights.empty() ? probability : probability * sample.classWeights[output];
}

void FloatTrainer::readFeatures(const Sample& sample, std::span<float> inputs) {
    // Features are Q12, so 2048 becomes 0.5. The span's length sets how many are read.
    for (size_t i = 0; i < inputs.size(); ++i) inputs[i] = static_cast<float>(sample.features[i]) / kOneQ12;
}

}  // namespace zyn
