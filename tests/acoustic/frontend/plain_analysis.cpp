/*
 * Turns one frame into cepstra or into filter bank values with scalar integer steps whose rounding
 * is part of the result. Both entry points weigh the samples with a window, transform them as half
 * as many complex points, unfold these into powers, sum the powers by band and take logarithms.
 * The values stay within 16 bits by being shifted as a block, and `down` counts the net right
 * shifts so that the logarithm can put them back, twice over since powers are squares.
 * plainCepstra then applies the cosine transform and the lifter; plainBands offsets and scales the
 * bands and appends the energy.
 */
#include "plain_analysis.h"

#include <cmath>

namespace zyn::test {
namespace {

using Values = std::vector<int16_t>;

int limited(int64_t value) { return std::clamp<int64_t>(value, -32767, 32767); }

// The magnitude is taken as an int, so -32768 counts as 32768. No values or only zeros give 0.
int peakOf(const Values& values) {
    int peak = 0;
    for (const int value : values) peak = std::max(peak, std::abs(value));
    return peak;
}

void shiftUp(Values& values, int bits) {
    for (int16_t& value : values) value = bits >= 0 ? value << bits : value >> -bits;
}

// Returns the net right shift, negative when the values were raised. Between 8192 and 16384, a
// peak of 20000 gives 1 and one of 3000 gives -2. Silence stays as it is and gives 0.
int rescale(Values& values, int low, int high) {
    int peak = peakOf(values);
    int down = 0;
    for (; peak > high; peak >>= 1) ++down;
    // A peak of 16385 is halved to 8192 above and doubled again here, so it ends with no shift.
    for (; peak != 0 && peak <= low; peak *= 2) --down;
    shiftUp(values, -down);
    return down;
}

Values windowed(const Values& frame, std::span<const uint16_t> window, int fftSize) {
    const size_t length = frame.size() - 1;
    Values values(fftSize);
    for (size_t i = 0; i < length; ++i) {
        // The window is symmetric and only its rising half is stored: with 400 samples, sample 399
        // uses entry 0. Samples beyond the stored entries get 32768, which the shift by 16 turns
        // into one half. What is left of fftSize stays zero.
        const size_t entry = i < length / 2 ? i : length - 1 - i;
        const int weight = entry < window.size() ? window[entry] : 32768;
        values[i] = (limited(frame[i + 1] - ((frame[i] * 31785) >> 15)) * weight) >> 16;
    }
    return values;
}

void reverseBits(Values& values) {
    const size_t points = values.size() / 2;
    for (size_t i = 0; i < points; ++i) {
        size_t reversed = 0;
        for (size_t bit = 1; bit < points; bit *= 2) reversed = reversed * 2 + ((i & bit) != 0);
        // Each pair is swapped once, from its lower index; a second visit would undo the swap.
        // With 8 points, 1 (001) trades places with 4 (100).
        if (i >= reversed) continue;
        std::swap(values[2 * i], values[2 * reversed]);
        std::swap(values[2 * i + 1], values[2 * reversed + 1]);
    }
}

void runStage(Values& values, int span, const int16_t* table, int tableBits, int shift) {
    const int size = values.size();
    for (int twiddle = 0; twiddle < span; ++twiddle) {
        // The table covers a quarter turn, its last entry at size / 4, and the other angles are
        // mirrored into it. With size 512, span 4 and twiddle 3, step is 96, the angle 135
        // degrees, and both factors come from entry 64, the cosine negated.
        const int step = twiddle * (size / 4) / span;
        const int cosine = step < size / 8 ? table[2 * step] : -table[size / 2 - 2 * step];
        const int sine = step < size / 8 ? table[size / 4 - 2 * step] : table[2 * step - size / 4];
        for (int point = twiddle; point < size / 2; point += 2 * span) {
            int16_t* upper = &values[2 * point];
            int16_t* lower = upper + 2 * span;
            const int16_t turned[] = {int16_t((lower[0] * cosine - lower[1] * sine) >> tableBits),
                                      int16_t((lower[0] * sine + lower[1] * cosine) >> tableBits)};
            for (const int part : {0, 1}) {
                // The lower point is written first because the upper one is still needed as it
                // was.
                lower[part] = (upper[part] - turned[part]) >> shift;
                upper[part] = (upper[part] + turned[part]) >> shift;
            }
        }
    }
}

// The powers of bins 0 to fftSize / 2. `filterBank` chooses that front end's rounding.
std::vector<uint32_t> unfoldedPowers(Values values, const int16_t* table, bool filterBank, int shift) {
    const int points = values.size() / 2;
    // Division rounds toward zero and the shift rounds down: a sum of -3 gives -1 for the filter
    // bank and -2 otherwise.
    const auto scaled = [&](int sum) { return filterBank ? sum / 2 : sum >> (1 + shift); };
    for (int k = 1; k < points / 2; ++k) {
        int16_t* low = &values[2 * k];
        int16_t* high = &values[2 * (points - k)];
        const int cosine = table[k], sine = table[points / 2 - k];
        const int evenRe = scaled(low[0] + high[0]), evenIm = scaled(low[1] - high[1]);
        const int oddRe = scaled(high[0] - low[0]), oddIm = scaled(low[1] + high[1]);
        const int re =
            filterBank ? (oddRe * sine >> 12) - (oddIm * cosine >> 12) : (oddRe * sine - oddIm * cosine) >> 8;
        const int im =
            filterBank ? (oddIm * sine >> 12) + (oddRe * cosine >> 12) : (oddIm * sine + oddRe * cosine) >> 8;
        low[0] = evenRe - re;
        low[1] = im + evenIm;
        high[0] = evenRe + re;
        high[1] = im - evenIm;
    }
    // The middle point is its own mirror, so it needs no turning, only the same shift as the
    // others.
    values[points] >>= shift;
    values[points + 1] >>= shift;
    // Bins 0 and `points` are both real and both come from point 0, so the last bin has to be
    // taken before values[0] is overwritten.
    values.insert(values.end(), {int16_t((values[0] - values[1]) >> shift), 0});
    values[0] = (values[0] + values[1]) >> shift;
    values[1] = 0;

    std::vector<uint32_t> powers;
    for (size_t i = 0; i < values.size(); i += 2) {
        // The 0u makes the sum unsigned: two squares of -32768 add up to 2^31, which an int cannot
        // hold.
        powers.push_back(0u + values[i] * values[i] + values[i + 1] * values[i + 1]);
    }
    return powers;
}

struct Scaled {
    uint32_t mantissa = 0;
    int exponent = 0;
};

Scaled sumBand(const std::vector<uint32_t>& powers, size_t bin, const uint16_t* weights, int count) {
    Scaled sum;
    for (int i = 0; i < count; ++i) {
        const uint32_t power = powers[std::min(bin + i, powers.size() - 1)];
        // A weight of 0x8000 is one. Other products would need more than 32 bits, so the halves of
        // the power are weighed apart: 0x4000 times 0x30000 gives 0x4000 * 3 * 2 = 0x18000, half
        // the power.
        sum.mantissa += weights[i] == 0x8000 ? power >> sum.exponent
                                             : (weights[i] * (power & 0xFFFF) >> (sum.exponent + 15)) +
                                                   (weights[i] * (power >> 16) * 2 >> sum.exponent);
        // The sum stays below 2^31, which leaves room for the next term; later powers are shifted
        // by the same exponent before they are added.
        if (sum.mantissa >> 31) sum = {sum.mantissa / 2, sum.exponent + 1};
    }
    return sum;
}

int octaveLog(std::span<const int16_t> table, uint32_t mantissa, int exponent) {
    for (; mantissa >= 1 << 20; mantissa >>= 1) ++exponent;
    // Brings the mantissa to between one and two table lengths; only zero stays below. With 512
    // entries, a mantissa of 3 becomes 1536, then 768 with one more octave, and reads entry 256.
    for (mantissa *= table.size(); mantissa >= 2 * table.size(); mantissa >>= 1) ++exponent;
    if (exponent < 0) return table[0];
    return limited((exponent * 22713 >> 5) + table[mantissa < table.size() ? 0 : mantissa - table.size()]);
}

int geometricLog(const MfccConfig& config, uint32_t mantissa, int exponent) {
    const auto powers = config.powerSpan();
    for (; mantissa >= powers.back(); mantissa /= 2) ++exponent;
    if (mantissa <= 1) return 0;
    // The mantissa is now at least 2 and below the last abscissa, so a neighbour above exists, and
    // one at or below it as long as the table starts no higher than 2.
    const size_t above = std::upper_bound(powers.begin(), powers.end(), mantissa) - powers.begin();
    uint32_t offset = mantissa - powers[above - 1];
    uint32_t step = powers[above] - powers[above - 1];
    // Halving both keeps their ratio, apart from dropped bits, and holds the product with the rise
    // within 32 bits.
    for (; offset > 1 << 20; offset /= 2) step /= 2;
    const int rise = offset * (config.logTable[above] - config.logTable[above - 1]) / step;
    // Rounded to the nearest, one octave is 710, where octaveLog's shift gives 709. The sign is
    // put on afterwards, so rises and falls are equally large.
    const int octaves = (std::abs(exponent) * 22713 + 16) >> 5;
    return limited(config.logTable[above - 1] + rise + (exponent < 0 ? -octaves : octaves));
}

int compressed(const MfccConfig& config, uint32_t mantissa, int exponent) {
    if (config.has(MFCC_CUBE_ROOT)) {
        const float root =
            float(std::pow(double{1024.0f * mantissa}, double{0.33f})) + float(std::pow(2.0, double{0.33f * exponent}));
        return std::floor(root + 0.5);
    }
    return config.has(MFCC_LOG512) ? octaveLog(config.logSpan(), mantissa, exponent)
                                   : geometricLog(config, mantissa, exponent);
}

// Returns one bit less than the largest shift that keeps the peak at 10921 or below, and at most
// 10. A peak of 2000 gives 1, 20000 gives -2 and silence -1.
int headroomShift(int peak) {
    int up = -1;
    if (peak == 0) return up;
    if (peak < 10922) {
        do {
            ++up;
            peak *= 2;
        } while (up <= 9 && peak < 10921);
    }
    for (; peak > 10921; peak >>= 1) --up;
    return up;
}

}  // namespace

Values plainCepstra(const MfccConfig& config, std::span<const int16_t> frame) {
    Values samples(frame.begin(), frame.end());
    // The extra 1 makes up for the window, whose full weight halves the samples.
    int down = config.has(MFCC_NORMALISE_FIRST) ? 1 + rescale(samples, 8192, 16384) : 0;
    Values values = windowed(samples, config.windowSpan(), config.fftSize);
    if (!config.has(MFCC_NORMALISE_FIRST)) {
        down = -headroomShift(peakOf(values));
        shiftUp(values, -down);
    }

    reverseBits(values);
    int peak = 0;
    for (int span = 1; span < config.fftSize / 2; span *= 2) {
        runStage(values, span, config.cosine, 8, peak > 10922);
        // Must use the peak from before the stage, the one that decided its shift.
        down += peak > 10922;
        peak = peakOf(values);
    }
    const auto powers = unfoldedPowers(values, config.cosine, false, peak > 8192);
    down += peak > 8192;

    std::vector<int> sums(config.cepstrumCount);
    for (int band = 0; band < config.bandCount(); ++band) {
        const int first = config.bandRange[2 * band], last = config.bandRange[2 * band + 1];
        const Scaled power =
            sumBand(powers, config.bandStart[config.firstBand + band], config.bandWeights + first, last - first + 1);
        const int value = compressed(config, power.mantissa, power.exponent + 2 * down);
        for (size_t k = 0; k < sums.size(); ++k) sums[k] += value * config.dct[k * config.bandCount() + band];
    }
    Values cepstra;
    for (size_t k = 0; k < sums.size(); ++k) cepstra.push_back(limited((sums[k] >> 8) * config.lifter[k] >> 8));
    return cepstra;
}

Values plainBands(const FbankConfig& config, std::span<const int16_t> frame, int* agcLevel) {
    Values samples(frame.begin(), frame.end());
    int down = rescale(samples, 8192, 16384);
    Values values = windowed(samples, config.windowSpan(), config.fftSize);
    reverseBits(values);
    for (int span = 1; span < config.fftSize / 2; span *= 2) {
        // Spans 1 and 2 turn by 0 or 90 degrees, which at most doubles a value; later stages can
        // make it about 2.4 times as large and so start from half the peak.
        down += span < 4 ? rescale(values, 8192, 16384) : rescale(values, 4096, 8192);
        runStage(values, span, config.cosine, 12, 0);
    }
    down += rescale(values, 4096, 8192);
    const auto powers = unfoldedPowers(values, config.cosine, true, 0);

    int gained = 2 * down;
    // The level drops at once to 48 * down when that is lower, and otherwise climbs by one per
    // frame until it reaches zero. With down at -3 and a level of 0, the level becomes -144 and
    // the gain (-192 + 144) / 32 = -1.
    if (agcLevel) {
        *agcLevel = 48 * down < *agcLevel ? 48 * down : *agcLevel + (*agcLevel < 0);
        gained = std::min(64 * down - *agcLevel, 416) / 32;
    }
    Values result;
    uint64_t energy = 0;
    int energyExponent = 0;
    const int16_t* edges = config.edges;
    const uint16_t* weights = config.bandWeights;
    for (int band = 0; band < config.bandCount; ++band) {
        // A band covers the bins strictly between its edge and the next but one, so neighbours
        // overlap. Edges 3, 6 and 10 give bins 4 to 9. The weights of the bands lie end to end.
        const int width = edges[band + 2] - edges[band] - 1;
        const Scaled power = sumBand(powers, edges[band] + 1, weights, width);
        weights += width;
        // The energy is summed with `down` rather than `gained`, so automatic gain does not move
        // it. It is kept below 2^32 for octaveLog, whose mantissa has 32 bits.
        energy += uint64_t(std::ldexp(double(power.mantissa), power.exponent + 2 * down - 16 - energyExponent));
        for (; energy >> 32; energy >>= 1) ++energyExponent;
        const int log = octaveLog(config.logSpan(), power.mantissa, power.exponent + gained + 2);
        result.push_back((log - config.bandOffsets[band]) * config.bandScales[band] / 4096);
    }
    const int count = config.bandCount;
    const int bins =
        edges[count - 2] - edges[1] + (edges[1] - edges[0]) / 2 + (edges[count - 1] - edges[count - 2]) / 2;
    result.push_back(octaveLog(config.logSpan(), energy, energyExponent) - octaveLog(config.logSpan(), bins, 0));
    return result;
}

}  // namespace zyn::test
