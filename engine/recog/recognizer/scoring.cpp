/*
 * Runs the nets that turn a feature row into scores. NetScorer holds an evaluator for one acoustic
 * net of either kind, and VerificationNets runs a row through several speaker nets that share one
 * output buffer. Both need a net to be set up before they are given rows that fit it.
 */
#include "recog/recognizer/scoring.h"

#include <cstdlib>

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"

namespace zyn {

bool NetScorer::use(const cnnC& net) {
    // The new evaluator is made before the old one is dropped, so a failure keeps the old net in
    // use.
    HeapPtr<cnnEval> evaluator = cnnInit(net);
    if (!evaluator) return false;
    twoLayer_ = std::move(evaluator);
    // At most one of the two is set, and the other methods rely on that to pick the kind.
    multiLayer_.reset();
    return true;
}

bool NetScorer::use(dnnC& net) {
    HeapPtr<dnn> evaluator = dnnCreate(net);
    if (!evaluator) return false;
    multiLayer_ = std::move(evaluator);
    twoLayer_.reset();
    return true;
}

void NetScorer::recogScoreFrame(std::span<const int16_t> row, std::span<int16_t> scores, OutputMask needed) {
    if (twoLayer_) {
        const std::span<const int16_t> outputs = cnnForward(*twoLayer_, row.data(), needed);
        std::copy(outputs.begin(), outputs.end(), scores.begin());
    } else if (multiLayer_) {
        multiLayer_->score(row.data(), scores.data(), needed);
    } else {
        // Without a net there are no scores to go on with. Callers must test the scorer first, as
        // isReadyForMode does.
        logError("FATAL: no acoustic model");
        std::abort();
    }
}

void VerificationNets::setSlotCount(size_t count) {
    slots_.clear();
    slots_.resize(count);
}

bool VerificationNets::put(size_t slot, Owned<dnnC> net) {
    if (net->layerCount == 0 && net->scaleCount == 0 && net->weightCount == 0) {
        slots_[slot].reset();
        return true;
    }
    slots_[slot] = dnnAdopt(std::move(net));
    if (!slots_[slot]) return false;
    // The buffer only grows, to suit the largest net, and has at least two entries because
    // scoreFrame reads two for each net.
    outputs_.resize(std::max({outputs_.size(), slots_[slot]->shape().outputCount(), size_t{2}}));
    return true;
}

bool VerificationNets::fit(size_t rowWidth) const {
    // Empty slots take no input and so fit any width.
    return std::all_of(slots_.begin(), slots_.end(),
                       [=](const HeapPtr<dnn>& slot) { return !slot || slot->shape().featureCount() <= rowWidth; });
}

void VerificationNets::scoreFrame(std::span<const int16_t> row, std::span<int16_t> scores) {
    for (const HeapPtr<dnn>& evaluator : slots_) {
        if (scores.empty()) return;
        if (!evaluator) continue;
        outputs_[0] = outputs_[1] = 0;  // for a net with fewer outputs
        evaluator->setInput({NET_IO_FIXED, const_cast<int16_t*>(row.data())});
        evaluator->forward({});
        evaluator->getOutput({NET_IO_FIXED_LINEAR, outputs_.data()});

        // For outputs 900, 100 and then 300, 700 with room for three scores, the first net writes
        // 800 and 100. The second overwrites that 100 with -400 and adds 700, so the result is
        // 800, -400, 700.
        scores[0] = saturate16(outputs_[0] - outputs_[1]);
        scores = scores.subspan(1);
        if (!scores.empty()) scores[0] = outputs_[1];
    }
}

}  // namespace zyn
