#include "acoustic/frontend/geometric_log.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>

#include "acoustic/frontend/analysis_tables.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr uint32_t kLargestOffset = 1u << 20;  // keeps the product of offset and rise within 32 bits
constexpr int kMantissaBits = 32;
constexpr int kSmallBits = 8;    // mantissas below 2^8 find their entry in a table of their own
constexpr int kStretchBits = 4;  // the bits after the leading one that pick a stretch of the table
constexpr uint32_t kStretchesPerOctave = 1u << kStretchBits;
static_assert(kStretchBits <= kSmallBits);
constexpr int32_t kOctaveLogReach = 64;  // on either side of 0; the exponents of band powers stay well within

int bitWidth(uint32_t value) { return static_cast<int>(std::bit_width(value)); }

int32_t logOfPowerOfTwo(const MfccConfig& config, int32_t exponent) {
    const auto table = config.ln2Span();
    const int32_t size = std::abs(exponent);
    const int32_t log = size < std::ssize(table) ? table[size] : roundShift(size * kLn2Q15, 5);
    return exponent < 0 ? -log : log;
}

// A binary search without a branch that depends on the value, so that the searches of neighbouring bands overlap.
size_t lastAtMost(std::span<const uint32_t> ascending, uint32_t value) {
    size_t index = 0;
    for (size_t left = ascending.size(); left > 1; left -= left / 2) {
        index += ascending[index + left / 2] <= value ? left / 2 : 0;
    }
    return index;
}

// How often the plain form halves an offset, and the step with it, before it divides: the fewest halvings that bring
// it to kLargestOffset or below.
int halvingsToFit(uint32_t offset) {
    // Leaves it below 2^21. The odd argument is never 0, which spares a branch that offsets around 2^21 mispredict.
    const int halvings = bitWidth(offset / (2 * kLargestOffset) * 2 + 1) - 1;
    return halvings + int{(offset >> halvings) > kLargestOffset};
}

// The first shift of the product, from 32 on, at which the reciprocal rounded up gives the quotient of every numerator
// up to `largestNumerator`. With excess = multiplier * divisor - 2^shift and numerator = quotient * divisor +
// remainder, the product is 2^shift * (quotient + (remainder + numerator * excess / 2^shift) / divisor), whose fraction
// stays below 1 while numerator * excess < 2^shift. Any reciprocal that works at a smaller shift works at 32 too, once
// multiplied by the power of two between the shifts, so a reciprocal is found there unless it outgrows 32 bits, which
// takes a divisor of 1: that divides only 0 here, since every offset is below the step that it is divided by.
std::optional<Reciprocal> reciprocalOf(uint32_t divisor, uint32_t largestNumerator) {
    constexpr uint32_t kHighWord = 32;
    constexpr uint32_t kLargestShift = 62;  // keeps multiplier * divisor within 64 bits
    if (largestNumerator == 0) return Reciprocal{0, 0};
    for (uint32_t shift = kHighWord; shift <= kLargestShift; ++shift) {
        const uint64_t unit = uint64_t{1} << shift;
        const uint64_t multiplier = (unit - 1) / divisor + 1;
        if (multiplier > UINT32_MAX) break;
        const uint64_t excess = multiplier * divisor - unit;
        if (excess * largestNumerator < unit) return Reciprocal{static_cast<uint32_t>(multiplier), shift - kHighWord};
    }
    return std::nullopt;
}

}  // namespace

// Interpolates in the table of geometrically spaced logarithms.
int16_t interpolatedLog(const MfccConfig& config, BandPower power) {
    const auto powers = config.powerSpan();
    for (; power.mantissa >= powers.back() && power.mantissa > 2; power.mantissa /= 2) ++power.exponent;
    if (power.mantissa <= 1) return 0;

    const size_t low = lastAtMost(powers, power.mantissa);
    const size_t high = low + 1;
    if (high == powers.size()) return 0;

    uint32_t offset = power.mantissa - powers[low];
    uint32_t step = powers[high] - powers[low];
    for (; offset > kLargestOffset; offset /= 2) step /= 2;
    if (step == 0) return 0;
    const uint32_t rise = offset * static_cast<uint32_t>(config.logTable[high] - config.logTable[low]) / step;
    return clampSymmetric16(wrapAdd(config.logTable[low] + logOfPowerOfTwo(config, power.exponent), wrap32(rise)));
}

GeometricLog::GeometricLog(const MfccConfig& config) : config_(config) { isFast_ = build(); }

// The plain form halves mantissas from the last abscissa on, so every mantissa that it looks up is below that. It
// looks up none below 2, so with a first abscissa of at most 2 each lies at or after the entry that it finds and
// before the next; below the first, the plain form's offset wraps, which the shortcut does not follow.
bool GeometricLog::build() {
    constexpr uint32_t kSmallestLookedUp = 2;
    const auto powers = config_.powerSpan();
    if (powers.size() < 2 || !std::is_sorted(powers.begin(), powers.end())) return false;
    if (powers.front() > kSmallestLookedUp || powers.back() <= kSmallestLookedUp) return false;
    lastPower_ = powers.back();
    lastPowerWidth_ = bitWidth(lastPower_);
    for (int32_t exponent = -kOctaveLogReach; exponent <= kOctaveLogReach; ++exponent) {
        octaveLogs_.push_back(logOfPowerOfTwo(config_, exponent));
    }
    return buildLookups() && buildGaps();
}

// A stretch is the mantissas that share their leading bit and the kStretchBits after it. It qualifies when it reaches
// at most one entry past the one of its start.
bool GeometricLog::buildLookups() {
    const auto powers = config_.powerSpan();
    entryOfSmall_.resize(size_t{1} << kSmallBits);
    for (uint32_t mantissa = 0; mantissa < entryOfSmall_.size(); ++mantissa) {
        entryOfSmall_[mantissa] = static_cast<uint16_t>(lastAtMost(powers, mantissa));
    }
    stretches_.resize((kMantissaBits - kSmallBits) * kStretchesPerOctave);
    for (size_t key = 0; key < stretches_.size(); ++key) {
        const int top = kSmallBits + static_cast<int>(key / kStretchesPerOctave);
        const uint64_t width = uint64_t{1} << (top - kStretchBits);
        const uint64_t start = (uint64_t{1} << top) + key % kStretchesPerOctave * width;
        if (start >= lastPower_) {
            stretches_[key] = {powers.back(), static_cast<uint32_t>(powers.size() - 2)};  // never looked up
            continue;
        }
        const auto end = static_cast<uint32_t>(std::min<uint64_t>(start + width - 1, lastPower_ - 1));
        const size_t first = lastAtMost(powers, static_cast<uint32_t>(start));
        if (lastAtMost(powers, end) > first + 1) return false;
        stretches_[key] = {powers[first + 1], static_cast<uint32_t>(first)};
    }
    return true;
}

// Each gap gets a reciprocal for every count of halvings that its offsets can take.
bool GeometricLog::buildGaps() {
    const auto powers = config_.powerSpan();
    const auto logs = config_.logSpan();
    gaps_.resize(powers.size() - 1);
    for (size_t entry = 0; entry < gaps_.size(); ++entry) {
        const uint32_t step = powers[entry + 1] - powers[entry];
        const int32_t rise = logs[entry + 1] - logs[entry];
        // The plain form's product wraps when the rise is negative or large.
        if (rise < 0 || uint64_t{kLargestOffset} * static_cast<uint32_t>(rise) > UINT32_MAX) return false;
        gaps_[entry] = {powers[entry], logs[entry], static_cast<uint32_t>(rise),
                        static_cast<uint32_t>(reciprocals_.size())};
        if (step == 0) continue;  // an entry followed by its equal is never the last at most a mantissa
        for (int halvings = 0; halvings <= halvingsToFit(step - 1); ++halvings) {
            const uint32_t largestOffset = std::min(kLargestOffset, (step - 1) >> halvings);
            const auto reciprocal = reciprocalOf(step >> halvings, largestOffset * static_cast<uint32_t>(rise));
            if (!reciprocal) return false;
            reciprocals_.push_back(*reciprocal);
        }
    }
    return true;
}

int32_t GeometricLog::octaves(int32_t exponent) const {
    const bool isNear = exponent >= -kOctaveLogReach && exponent <= kOctaveLogReach;
    return isNear ? octaveLogs_[exponent + kOctaveLogReach] : logOfPowerOfTwo(config_, exponent);
}

int16_t GeometricLog::fastLog(BandPower power) const {
    // All the halvings at once: a mantissa as wide as the last abscissa may still need one more.
    const int wider = std::max(0, bitWidth(power.mantissa) - lastPowerWidth_);
    const int halvings = wider + int{(power.mantissa >> wider) >= lastPower_};
    const uint32_t mantissa = power.mantissa >> halvings;
    if (mantissa <= 1) return 0;

    // The last entry at most the mantissa, looked up here rather than in a function of its own, which the compiler
    // would call.
    size_t entry = 0;
    if (mantissa < entryOfSmall_.size()) {
        entry = entryOfSmall_[mantissa];
    } else {
        const int top = bitWidth(mantissa) - 1;
        const uint32_t stretch = (mantissa >> (top - kStretchBits)) % kStretchesPerOctave;
        const Stretch& within = stretches_[(top - kSmallBits) * kStretchesPerOctave + stretch];
        entry = within.entry + size_t{within.nextPower <= mantissa};
    }
    const Gap gap = gaps_[entry];
    const uint32_t offset = mantissa - gap.power;
    const int offsetHalvings = halvingsToFit(offset);
    const Reciprocal reciprocal = reciprocals_[gap.firstReciprocal + offsetHalvings];
    const uint32_t numerator = (offset >> offsetHalvings) * gap.rise;
    const auto highWord = static_cast<uint32_t>((uint64_t{numerator} * reciprocal.multiplier) >> 32);
    const uint32_t rise = highWord >> reciprocal.shift;
    return clampSymmetric16(wrapAdd(gap.log + octaves(power.exponent + halvings), wrap32(rise)));
}

}  // namespace zyn
