// The nets of a recogniser at work: each turns a feature row into its part of the decoder's score vector.
#pragma once

#include "acoustic/net/cnn.h"
#include "acoustic/net/dnn.h"

namespace zyn {

// Evaluates one borrowed acoustic net of either kind.
class NetScorer {
public:
    // False, and no change, for a net that is not sound.
    bool use(const cnnC& net);
    bool use(dnnC& net);

    explicit operator bool() const { return twoLayer_ || multiLayer_; }

    // Null for the other kind.
    const cnnEval* twoLayer() const { return twoLayer_.get(); }
    const dnn* multiLayer() const { return multiLayer_.get(); }

    // Both need a net.
    size_t outputCount() const { return shape().outputCount(); }
    bool fits(size_t rowWidth) const { return shape().featureCount() <= rowWidth; }

    // The row must fit, and the other two have an entry for each output.
    void recogScoreFrame(std::span<const int16_t> row, std::span<int16_t> scores, OutputMask needed);

private:
    NetShape shape() const { return twoLayer_ ? NetShape(viewOf(*twoLayer_->net)) : multiLayer_->shape(); }

    HeapPtr<cnnEval> twoLayer_;
    HeapPtr<dnn> multiLayer_;
};

// The speaker-verification nets of a model file. Each gives the probabilities of its speaker and of anybody else.
class VerificationNets {
public:
    static constexpr int32_t kMaxSlots = INT16_MAX;

    // Slots may stay empty.
    size_t numNNSV1() const { return slots_.size(); }
    const dnnC* net(size_t slot) const { return slots_[slot] ? netAs<dnnC>(*slots_[slot]) : nullptr; }

    // Empties all slots.
    void setSlotCount(size_t count);

    // A net without layers stands for an empty slot. False for any other that is not sound.
    bool put(size_t slot, Owned<dnnC> net);

    bool fit(size_t rowWidth) const;

    // The nets that are present write consecutive scores: their speaker's lead over anybody else. Each leaves that
    // second probability in the score after its own. What does not fit is not written.
    void scoreFrame(std::span<const int16_t> row, std::span<int16_t> scores);

private:
    HeapVector<HeapPtr<dnn>> slots_;
    HeapVector<int16_t> outputs_;
};

}  // namespace zyn
