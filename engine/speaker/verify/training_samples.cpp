/*
 * Turns a training plan into shuffled rows of Q12 integers with their labels. A SampleBuffer first
 * draws real frames for each class, then fills the gaps with jittered copies; the constructor of
 * TrainingSamples then reads it in shuffled order and points the trainers' set at its own vectors.
 * All random choices come from one generator with a fixed seed, so adding, removing or reordering
 * a draw changes every later choice. Callers should ask fit() before they construct the samples.
 */
#include "speaker/verify/training_samples.h"

#include <numeric>

#include "acoustic/net/activations.h"
#include "runtime/base/random.h"
#include "speaker/subjects/refusal.h"

namespace zyn {
namespace {

constexpr int32_t kSeed = 2;

// The samples as floats, each class in a range of its own.
class SampleBuffer {
public:
    // Quotas of 3 and 2 give the classes the rows 0 to 2 and 3 to 4. Each start is the number of
    // labels laid down so far.
    SampleBuffer(const TrainingPlan& plan, uint16_t dimension)
        : dimension_(dimension), values_(static_cast<size_t>(plan.sampleCount()) * dimension) {
        for (const TrainingClass& trained : plan.classes) {
            ranges_.push_back({static_cast<uint32_t>(labels_.size()), trained.quota, trained.frameCount});
            labels_.insert(labels_.end(), trained.quota, trained.label);
        }
    }

    // Selection sampling: each frame's chance is the share of the remaining frames that is still wanted. That meets
    // the quota exactly, and takes every frame of a class that has too few.
    void addTrainingSamples(std::span<const TrainingFrame> frames) {
        for (const TrainingFrame& frame : frames) {
            ClassRange& range = ranges_[frame.classIndex];
            // With a quota of 2 and three frames the first has a chance of 2/3. If it is taken,
            // the next has 1/2. The plan's frame counts must match its frames, because the divisor
            // counts down to the last one.
            const double chance = static_cast<double>(range.quota - range.taken) / range.framesToCome--;
            // The full test is needed because a draw of exactly 0 does not exceed a chance of 0.
            // The draw comes first, so each frame uses up one random number whether or not its
            // class is full.
            if (draw() / double{kRandomModulus - 1} > chance || range.isFull()) continue;
            std::transform(frame.features, frame.features + dimension_, takeRow(range).begin(),
                           [](int16_t value) { return static_cast<float>(value) / kOneQ12; });
        }
    }

    // A copy may itself be copied.
    void fillUp(float jitter) {
        for (ClassRange& range : ranges_) {
            while (!range.isFull()) {
                // The original is picked before takeRow() raises the count, so the new, still
                // unfilled row cannot be its own source. At least one row is taken by now, since a
                // class exists only through a frame and a class short of its quota takes all it
                // has.
                const std::span<const float> original = row(range.start + draw() % range.taken);
                const std::span<float> copy = takeRow(range);
                for (size_t i = 0; i < copy.size(); ++i) {
                    // Each value gets its own factor: with a jitter of 0.1 it runs from 0.9 to
                    // just under 1.1. Factors multiply when a copy is copied again.
                    copy[i] = original[i] * static_cast<float>((2.0 * draw() / kRandomModulus - 1) * jitter + 1);
                }
            }
        }
    }

    HeapVector<uint32_t> shuffledOrder() {
        HeapVector<uint32_t> order(labels_.size());
        std::iota(order.begin(), order.end(), 0);
        // Swapping keeps the order a permutation, so each sample is used exactly once.
        for (uint32_t& sample : order) std::swap(sample, order[draw() % order.size()]);
        return order;
    }

    std::span<float> row(size_t sample) { return std::span(values_).subspan(sample * dimension_, dimension_); }
    uint16_t label(size_t sample) const { return labels_[sample]; }

private:
    struct ClassRange {
        uint32_t start;
        uint32_t quota;
        uint32_t framesToCome;
        uint32_t taken = 0;

        bool isFull() const { return taken == quota; }
    };

    uint32_t draw() { return ran_arr_next(*random_); }
    std::span<float> takeRow(ClassRange& range) { return row(range.start + range.taken++); }

    uint16_t dimension_;
    HeapVector<float> values_;
    HeapVector<uint16_t> labels_;
    HeapVector<ClassRange> ranges_;
    HeapPtr<ranState> random_ = ran_start(kSeed);
};

}  // namespace

bool TrainingSamples::fit(const TrainingPlan& plan, uint16_t dimension) {
    // With 39 inputs a sample takes 156 bytes, which allows 13765920 samples. With a single input
    // the 8 bytes of the pointer decide. Dividing the limit avoids a product that could overflow.
    const size_t bytesPerSample = std::max(dimension * sizeof(float), sizeof(uint64_t));  // its values, or its pointer
    return plan.sampleCount() <= INT32_MAX / bytesPerSample || refuse("Error: too many samples to train on\n");
}

TrainingSamples::TrainingSamples(const TrainingPlan& plan, uint16_t dimension, float jitter,
                                 std::span<const uint8_t> inputMask)
    : values_(static_cast<size_t>(plan.sampleCount()) * dimension) {
    SampleBuffer buffer(plan, dimension);
    buffer.addTrainingSamples(plan.frames);
    buffer.fillUp(jitter);

    for (const uint32_t sample : buffer.shuffledOrder()) {
        // The number of rows finished so far gives the place of the next. The vector is never
        // resized, so the stored row pointers stay valid.
        int32_t* row = &values_[rows_.size() * dimension];
        for (size_t input = 0; input < dimension; ++input) {
            // An empty mask lets every input through. Inputs that are masked out are not written.
            if (inputMask.empty() || inputMask[input]) {
                row[input] = truncateToInt(double{buffer.row(sample)[input]} * kOneQ12);
            }
        }
        rows_.push_back(row);
        labels_.push_back(wrap16(buffer.label(sample)));
    }

    set_.sampleCount = set_.total = static_cast<uint32_t>(rows_.size());
    set_.featureDim = dimension;
    set_.valueCount = static_cast<uint32_t>(values_.size());
    // The set only borrows these arrays, so it is valid as long as this object lives.
    set_.features = rows_.data();
    set_.values = values_.data();
    set_.labels = labels_.data();
}

}  // namespace zyn
