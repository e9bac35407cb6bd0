/*
 * Holds what does not depend on how a decoder steps through frames: converting settings to fixed
 * point, steering the beam by the number of active states, and managing the borrowed names, the
 * link form and the filler scores. The constructor does not start an utterance; a derived class
 * has to do that itself.
 */
#include "recog/decoder/decoder.h"

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr int16_t kMinBeam = 80;
constexpr int64_t kOnTarget = 16;

// `load` is the number of active states in sixteenths of the target.
int64_t beamForLoad(int64_t beam, int64_t load) {
    constexpr int kFactorShift = 12;
    if (load <= 2) return beam * 2;
    if (load <= 7) return beam * 5 >> 2;
    if (load <= 12) return beam * 4506 >> kFactorShift;  // 1.1
    // Near the target, go half the way that would meet it.
    if (load < kOnTarget) return beam * (kOnTarget / 2) / load + (beam >> 1);
    // Leaves the beam alone at a load of 16 and narrows it gently above: 320 at load 20 becomes
    // 320 * 32 / 36 = 284.
    if (load <= 20) return beam * (2 * kOnTarget) / (load + kOnTarget);
    if (load <= 32) return beam * 3686 >> kFactorShift;  // 0.9
    if (load <= 80) return beam * 3277 >> kFactorShift;  // 0.8
    return beam >> 1;
}

}  // namespace

int16_t pruningTargetOf(float share) { return saturateScore(roundToInt(double{share} * kPruningScale)); }

int16_t beamOf(float naturalLog) { return saturateScore(roundToInt(double{naturalLog} * kScoreScale)); }

int16_t penaltyOf(float probability, int16_t whenZero) {
    // Zero has no logarithm, so it takes whenZero, which is passed on without saturation;
    // INT16_MIN therefore survives. A probability of 0.5 gives -22.
    return probability > 0 ? saturateScore(roundToInt(std::log(double{probability}) * kScoreScale)) : whenZero;
}

int16_t adaptBeam(int16_t beam, const Tuning& tuning, uint32_t activeStates, uint32_t allStates) {
    const int64_t target = std::max<int64_t>(1, int64_t{tuning.pruningTarget} * allStates / kPruningScale);
    // With a pruningTarget of 1024 and 2000 states the target is 500; 250 active states are then a
    // load of 8, which widens the beam by a tenth.
    const int64_t adapted = beamForLoad(beam, activeStates * kOnTarget / target);
    // The minimum holds even against a smaller maximum.
    return adapted < kMinBeam ? kMinBeam : static_cast<int16_t>(std::min<int64_t>(adapted, tuning.maxBeam));
}

Decoder::Decoder(const searchfC16& search, NamesList names, const Tuning& tuning, size_t scoreCount, BackTable store,
                 bool alternatesFrames)
    : search_(search),
      tuning_(tuning),
      store_(std::move(store)),
      scoreVector_(scoreCount),
      modelNeeded_(scoreCount),
      names_(names.begin(), names.end()),
      alternatesFrames_(alternatesFrames) {
    names_.resize(search.numModels);
}

bool Decoder::useLinks(LinkForm form) {
    if (form == LinkForm::kShort && levelFlags_ != 0) return false;
    // This discards the histories that live paths link to, so the restart has to follow.
    store_.recreate(store_.capacity(), form);
    restart();
    return true;
}

bool Decoder::useNames(NamesList names) {
    if (!firstNames()) return true;
    if (!matchesNames(search_, names)) return false;
    std::copy_n(names.begin(), names_.size(), names_.begin());
    return true;
}

void Decoder::setFillerScores(int16_t garbage, int16_t any, int16_t nota) {
    const int16_t fillers[kFillerSlots] = {garbage, any, nota};
    // The fillers take the last slots of the first numOutputs, where garbageScore() reads; speaker
    // scores may lie behind them.
    std::copy_n(fillers, kFillerSlots, scoreVector_.begin() + (search_.numOutputs - kFillerSlots));
}

}  // namespace zyn
