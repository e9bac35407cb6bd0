#include "acoustic/frontend/context_stacker.h"

namespace zyn {

ContextStacker::ContextStacker(uint32_t bandCount, uint32_t contextLeft, uint32_t contextRight)
    : left_(contextLeft),
      right_(contextRight),
      heldFrames_(contextLeft),
      frames_(contextLeft + contextRight, bandCount),
      energies_(contextRight) {}

void ContextStacker::reset() {
    std::fill(frames_.values().begin(), frames_.values().end(), int16_t{0});
    heldFrames_ = left_;
}

uint32_t ContextStacker::rowsFrom(uint32_t newFrames, bool flush) const {
    const uint32_t frames = heldFrames_ + newFrames + (flush ? right_ : 0);
    return frames - std::min(frames, left_ + right_);
}

uint32_t ContextStacker::run(fbankState& filterBank, std::span<const int16_t> samples, bool flush, FeatureRows rows,
                             std::span<int16_t> energies) {
    const size_t bands = frames_.width();
    const bool wantEnergies = !energies.empty();
    const uint32_t heldEnergies = heldFrames_ - left_;
    std::copy_n(frames_.values().data(), heldFrames_ * bands, rows.values);
    if (wantEnergies) std::copy_n(energies_.data(), heldEnergies, energies.data());

    const uint32_t newFrames = fbankComputeFrames(filterBank, samples, rows.from(heldFrames_),
                                                  wantEnergies ? energies.subspan(heldEnergies) : energies);
    const uint32_t rowCount = rowsFrom(newFrames, flush);
    const uint32_t realFrames = heldFrames_ + newFrames;
    const uint32_t padding = flush ? right_ : 0;
    std::fill_n(rows.values + realFrames * bands, padding * bands, int16_t{0});

    heldFrames_ = realFrames + padding - rowCount;
    std::copy_n(rows.values + rowCount * bands, heldFrames_ * bands, frames_.values().data());
    // After a flush the frames that wait for a row are the padding, whose energy is 0.
    std::fill(energies_.begin(), energies_.end(), int16_t{0});
    if (wantEnergies && !flush) std::copy_n(energies.data() + rowCount, heldFrames_ - left_, energies_.data());
    return rowCount;
}

}  // namespace zyn
