/*
 * Turns each frame's energy into a linear power, smooths it at two speeds and stores the levels in
 * a ring at every stepFrames-th frame. snrCompute later translates the frame numbers of a phrase
 * into ring slots, counting back from the newest, and compares the phrase's level with the noise
 * before it. This works only if snrUpdate gets consecutive frames from 0 after a reset and `now`
 * is the last of them. Settings are floats reached through one table, and the frame counts derived
 * from them must be renewed whenever they change.
 */
#include "acoustic/detect/snr_estimator.h"

#include <array>

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr int kHighestDb = 126;
constexpr float kLeastPower = 0.1f;
// Serves twice: as the floor of the signal, which is thus never below -30 dB, and as the limit
// under which a slot's raw power counts as unwritten.
constexpr double kLeastSignal = 0.001;
constexpr float kNoThreshold = -1024;

struct Setting {
    float SnrEstimator::*member;
    float lowest;
    float highest;
};

// The rows must stand in the order of SnrParam, whose value is the index. The table is built anew
// for each call because some bounds follow the estimator's present period and span. kReserved lies
// past the last row and so has no setting.
std::optional<Setting> settingOf(const SnrEstimator& estimator, SnrParam param) {
    const Setting settings[] = {
        {&SnrEstimator::snrMode, SNR_LEVEL_AT_END, SNR_MEAN_OF_PHRASE},
        {&SnrEstimator::featureKind, SNR_MFCC_ENERGY, SNR_DECIBELS_Q8},
        {&SnrEstimator::slowMs, 0, 5000},
        {&SnrEstimator::fastMs, 0, 5000},
        {&SnrEstimator::unsetSnr, -5000, 5000},
        {&SnrEstimator::leadMs, 0, estimator.spanMs},
        {&SnrEstimator::stepMs, estimator.periodMs, 500},
        {&SnrEstimator::spanMs, estimator.periodMs, 20000},
        {&SnrEstimator::unsetSpread, 0, 100},
    };
    const auto index = static_cast<size_t>(param);
    return index < std::size(settings) ? std::optional(settings[index]) : std::nullopt;
}

int32_t wholeFrames(const SnrEstimator& estimator, float ms) { return roundToInt(ms / estimator.periodMs); }

// Leaves the ring and the levels alone, so these settings can change in the middle of a stream
// without losing history.
void deriveSmoothing(SnrEstimator& estimator) {
    estimator.slowFrames = estimator.slowMs / estimator.periodMs;
    estimator.fastFrames = estimator.fastMs / estimator.periodMs;
    estimator.leadFrames = wholeFrames(estimator, estimator.leadMs);
}

std::optional<float> decibelsOf(float featureKind, float energy) {
    constexpr float kMfccUnit = 280;
    constexpr float kMfccFloor = 27;
    constexpr double kQ10LogsPerBel = 2357.847135225903;
    if (featureKind == float{SNR_MFCC_ENERGY}) {
        // 14000 is 50 units and gives 1.6 * 50 - 41 = 39 dB. Up to 27 units the answer is 0, and
        // just above that it starts at about 2.2 dB.
        const float units = energy / kMfccUnit;
        return units <= kMfccFloor ? 0 : 1.6f * units - 41;
    }
    if (featureKind == float{SNR_NATURAL_LOG_Q10}) return static_cast<float>(10 * energy / kQ10LogsPerBel);
    if (featureKind == float{SNR_DECIBELS_Q8}) return energy / 256;
    // The kind is stored as a float, so a fractional one can pass the range check and end up here.
    return std::nullopt;
}

float powerOfDecibels(float decibels) {
    // Two entries beyond kHighestDb - 1 plus one, because index whole + 1 is read even at the top,
    // where whole is 126.
    static const auto dbTable = [] {
        std::array<float, kHighestDb + 2> table;
        for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(std::pow(10.0, i / 10.0));
        return table;
    }();
    decibels = std::clamp<float>(decibels, 0, kHighestDb);
    const int whole = truncateToInt(decibels);
    const float fraction = decibels - whole;
    // Interpolates between whole decibels: 10.5 dB gives (10 + 12.59) / 2 = 11.29, slightly above
    // the exact 11.22.
    return std::max((1 - fraction) * dbTable[whole] + fraction * dbTable[whole + 1], kLeastPower);
}

double decibelsOfPower(double power) { return 10 * std::log10(power); }

// The plain mean until the window has filled, an exponential one from then on.
void smooth(float& level, float power, uint32_t frame, float windowFrames) {
    // Frame 0 has a kept share of 0, so it replaces whatever the level held. With a window of 10,
    // frame 4 weighs 1/5, and from frame 10 on each weighs 1/11. A window of 0 simply follows the
    // input.
    const bool filling = std::cmp_less(frame, truncateToInt(windowFrames));
    const float frames = filling ? static_cast<float>(frame) : windowFrames;
    const float kept = frames / (frames + 1);
    level = level * kept + (1 - kept) * power;
}

int32_t ringLength(const SnrEstimator& estimator) { return static_cast<int32_t>(estimator.ring.size()); }

int32_t nextSlot(const SnrEstimator& estimator, int32_t slot) {
    return slot + 1 < ringLength(estimator) ? slot + 1 : 0;
}

int32_t stepsBetween(const SnrEstimator& estimator, uint32_t earlier, uint32_t later) {
    // The wrapped difference is negative when `later` comes first, which the callers use to refuse
    // such frames. The division drops a partial step: 7 frames at 3 a step are 2 steps.
    return wrap32(later - earlier) / estimator.stepFrames;
}

std::optional<int32_t> slotBack(const SnrEstimator& estimator, int32_t steps) {
    if (steps < 0 || steps > ringLength(estimator)) return std::nullopt;
    // Adding the length keeps the dividend from going negative: in a ring of 70 with slot 2 the
    // newest, 5 steps back is slot 67.
    return (estimator.ringIndex - steps + ringLength(estimator)) % ringLength(estimator);
}

// The fast level shortly before the phrase, or the earliest that was written since.
std::optional<float> noiseBefore(const SnrEstimator& estimator, uint32_t now, uint32_t phraseStart, int32_t endSlot) {
    // Adding the lead to `now` has the same effect as moving the phrase's start back by it.
    const int32_t steps = stepsBetween(estimator, phraseStart, now + estimator.leadFrames);
    // The lead is taken off again here, so it is the phrase's own start that must lie within the
    // ring. The lead may reach further back, and then the oldest slot stands in.
    if (steps < 0 || steps - estimator.leadFrames / estimator.stepFrames > ringLength(estimator)) return std::nullopt;
    int32_t slot = *slotBack(estimator, std::min(steps, ringLength(estimator) - 1));  // at most the oldest
    // A phrase that begins soon after a reset points at slots from before frame 0. These are zero,
    // so the search moves forward to the first written one, but gives up at the phrase's end.
    while (estimator.ring[slot].fast == 0) {
        if (slot == endSlot) return std::nullopt;
        slot = nextSlot(estimator, slot);
        if (slot == endSlot) return std::nullopt;
    }
    return estimator.ring[slot].fast;
}

std::optional<double> levelAtEnd(const SnrEstimator& estimator, int32_t endSlot) {
    const float level = estimator.ring[endSlot].slow;
    return level != 0 ? std::optional<double>(level) : std::nullopt;
}

// Also sets the spread, unless there is but one level to take it from.
std::optional<double> meanOfPhrase(SnrEstimator& estimator, std::optional<int32_t> startSlot, int32_t endSlot) {
    if (!startSlot) return std::nullopt;
    int count = 0;
    double powerSum = 0;
    double dbSum = 0;
    double dbSquareSum = 0;
    // The end slot is left out, so a phrase that starts and ends in the same slot has no mean.
    for (int32_t slot = *startSlot; slot != endSlot; slot = nextSlot(estimator, slot)) {
        const float power = estimator.ring[slot].raw;
        if (power <= kLeastSignal) continue;
        const double decibels = decibelsOfPower(power);
        ++count;
        powerSum += power;
        dbSum += decibels;
        dbSquareSum += decibels * decibels;
    }
    if (count == 0) return std::nullopt;
    if (count > 1) {
        // The variance comes from running sums. Levels of 10 and 20 dB give (500 - 30 * 30 / 2) /
        // 1 = 50, a spread of about 7.1 dB. Rounding can push equal levels slightly below zero,
        // hence the max before the root.
        const double variance = (dbSquareSum - dbSum * dbSum / count) / (count - 1);
        estimator.spreadDb = static_cast<float>(std::sqrt(std::max(variance, 0.0)));
    }
    // The mean is of powers, not decibels: 10 and 20 dB average to 55, or 17.4 dB.
    return powerSum / count;
}

}  // namespace

HeapPtr<SnrEstimator> snrCreate(SnrFeatureKind kind, SnrMode mode, float periodMs) {
    // Written as a negation so that NaN is refused too.
    if (!(periodMs > 0)) return nullptr;
    auto estimator = makeHeap<SnrEstimator>();
    estimator->featureKind = kind;
    estimator->snrMode = mode;
    estimator->periodMs = periodMs;
    snrReset(*estimator);
    return estimator;
}

void snrReset(SnrEstimator& estimator) {
    deriveSmoothing(estimator);
    // The ring's length is counted in steps, so this must come first. A period of 15 ms gives 3
    // frames a step and, with the default span, 210 / 3 = 70 slots.
    estimator.stepFrames = std::max(wholeFrames(estimator, estimator.stepMs), 1);
    estimator.ring.assign(std::max(wholeFrames(estimator, estimator.spanMs) / estimator.stepFrames, 1), {});
    // The last slot counts as the newest, so that frame 0 is written to slot 0.
    estimator.ringIndex = ringLength(estimator) - 1;
    estimator.levels = {};
    estimator.snrDb = estimator.signalDb = estimator.noiseDb = estimator.unsetSnr;
    estimator.noiseLevel = -1;
    estimator.spreadDb = estimator.unsetSpread;
}

SnrCode snrSetParam(SnrEstimator& estimator, SnrParam param, float value, float* limit) {
    const std::optional<Setting> setting = settingOf(estimator, param);
    if (!setting) return param == SnrParam::kReserved ? SnrCode::kReservedKey : SnrCode::kOk;

    SnrCode code = SnrCode::kOk;
    if (value >= setting->lowest && value <= setting->highest) {
        estimator.*setting->member = value;
    } else {
        code = value > setting->highest ? SnrCode::kAboveRange : SnrCode::kBelowRange;
        if (limit) *limit = code == SnrCode::kAboveRange ? setting->highest : setting->lowest;
    }
    // Slots already written are spaced by the old step, so a new step or span cannot reuse them.
    if (param == SnrParam::kStepMs || param == SnrParam::kSpanMs) {
        snrReset(estimator);
        return SnrCode::kOk;
    }
    deriveSmoothing(estimator);
    return code;
}

SnrCode snrGetParam(const SnrEstimator& estimator, SnrParam param, float& value) {
    // Without a setting for the key, `value` stays as the caller left it.
    if (const auto setting = settingOf(estimator, param)) value = estimator.*setting->member;
    return param == SnrParam::kReserved ? SnrCode::kReservedKey : SnrCode::kOk;
}

SnrCode snrUpdate(SnrEstimator& estimator, uint32_t frame, int16_t energy) {
    const std::optional<float> decibels = decibelsOf(estimator.featureKind, energy);
    if (!decibels) {
        logInfo("Error: only MFCC and FBANK feature types are currently supported\n");
        return SnrCode::kUnsupportedKind;
    }
    SnrEstimator::Levels& levels = estimator.levels;
    levels.raw = powerOfDecibels(*decibels);
    smooth(levels.slow, levels.raw, frame, estimator.slowFrames);
    smooth(levels.fast, levels.raw, frame, estimator.fastFrames);
    // The slot arithmetic relies on exactly one slot per stepFrames frames.
    if (frame % estimator.stepFrames == 0) {
        estimator.ringIndex = nextSlot(estimator, estimator.ringIndex);
        estimator.ring[estimator.ringIndex] = levels;
    }
    return SnrCode::kOk;
}

SnrCode snrCompute(SnrEstimator& estimator, uint32_t now, uint32_t phraseStart, uint32_t phraseEnd) {
    // Cleared first, so every early return leaves these two unset. The signal and noise results
    // keep the values of the last successful estimate.
    estimator.snrDb = estimator.unsetSnr;
    estimator.spreadDb = estimator.unsetSpread;
    const auto slotOf = [&](uint32_t frame) { return slotBack(estimator, stepsBetween(estimator, frame, now)); };

    const std::optional<int32_t> endSlot = slotOf(phraseEnd);
    if (!endSlot) return SnrCode::kNoEstimate;
    const std::optional<float> noise = noiseBefore(estimator, now, phraseStart, *endSlot);
    if (!noise) return SnrCode::kNoEstimate;
    const std::optional<double> level = estimator.snrMode < float{SNR_MEAN_OF_PHRASE}
                                            ? levelAtEnd(estimator, *endSlot)
                                            : meanOfPhrase(estimator, slotOf(phraseStart), *endSlot);
    if (!level) return SnrCode::kNoEstimate;

    // The phrase's level contains the noise as well, so that is taken off: a level of 110 over a
    // noise of 10 leaves 100, an SNR of 10 dB. A phrase no louder than the noise gets the floor
    // instead of a logarithm of zero or less.
    const double signal = std::max(*level - *noise, kLeastSignal);
    estimator.snrDb = static_cast<float>(decibelsOfPower(signal / *noise));
    estimator.signalDb = static_cast<float>(decibelsOfPower(signal));
    estimator.noiseDb = static_cast<float>(decibelsOfPower(*noise));
    estimator.noiseLevel = *noise;
    return SnrCode::kOk;
}

std::optional<float> snrGetResult(const SnrEstimator& estimator, SnrResult result) {
    // In the order of SnrResult, whose value is the index.
    const float results[] = {estimator.snrDb, estimator.signalDb, estimator.noiseDb, estimator.noiseLevel,
                             estimator.spreadDb};
    const auto index = static_cast<size_t>(result);
    return index < std::size(results) ? std::optional(results[index]) : std::nullopt;
}

bool snrMeetsThreshold(const SnrEstimator* estimator, float thresholdDb) {
    return !estimator || thresholdDb <= kNoThreshold || thresholdDb <= estimator->snrDb;
}

}  // namespace zyn
