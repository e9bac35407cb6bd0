// Labelled feature rows that own the arrays of a training set.
#pragma once

#include <vector>

#include "zyn/memory.h"
#include "zyn/net_training.h"

namespace zyn::test {

class TrainingData {
public:
    TrainingData() = default;
    TrainingData(const TrainingData&) = delete;
    TrainingData& operator=(const TrainingData&) = delete;
    // The vectors free the other arrays themselves.
    ~TrainingData() { zynFree(set_.classWeights); }

    void add(const std::vector<int16_t>& features, int label) {
        // Growing rows_ moves the inner vectors but not their buffers, so earlier row pointers
        // stay valid.
        rowPointers_.push_back(rows_.emplace_back(features.begin(), features.end()).data());
        labels_.push_back(static_cast<int16_t>(label));
        // Both lists may have moved while growing, so the set is pointed at them again after each
        // row.
        set_.features = rowPointers_.data();
        set_.labels = labels_.data();
        ++set_.sampleCount;
    }

    trainingSet& set() { return set_; }

private:
    std::vector<std::vector<int32_t>> rows_;
    std::vector<int32_t*> rowPointers_;
    std::vector<int16_t> labels_;
    trainingSet set_{};
};

}  // namespace zyn::test
