#include "acoustic/frontend/spectrum_kernels.h"

#include <algorithm>

#include "acoustic/frontend/analysis_tables.h"
#include "acoustic/net/cpu_features.h"
#include "runtime/base/fixed_point.h"

#ifdef __SSE2__
#include <smmintrin.h>
#endif

namespace zyn {
namespace {

constexpr size_t kValuesPerPoint = 2;
constexpr int16_t kPreEmphasisQ15 = 31785;  // 0.97

void emphasiseAndWindowPlain(size_t length, const int16_t* __restrict frame, const uint16_t* __restrict window,
                             int16_t* __restrict out) {
    for (size_t i = 0; i < length; ++i) {
        const int32_t emphasised = frame[i + 1] - ((frame[i] * kPreEmphasisQ15) >> 15);
        out[i] = wrap16((clampSymmetric16(emphasised) * window[i]) >> 16);
    }
}

template <int TwiddleBits>
int16_t turnedPart(int32_t product) {
    return wrap16(product >> TwiddleBits);
}

// sum = even + turned and difference = even - turned. Halved, the sum keeps the seventeenth bit without leaving 16
// bits.
template <bool Halve>
void storeSumAndDifference(int16_t even, int16_t turned, int16_t& sum, int16_t& difference) {
    sum = wrap16(Halve ? (even & turned) + ((even ^ turned) >> 1) : even + turned);
    difference = wrap16((Halve ? sum : even) - turned);
}

// Butterflies `first` to `count` - 1.
template <int TwiddleBits, bool Halve>
void butterfliesPlain(size_t first, size_t count, const int16_t* points, const int16_t* twiddles, int16_t* results) {
    const int16_t* const odd = points + kValuesPerPoint * count;
    const int16_t* const sines = twiddles + kValuesPerPoint * count;
    for (size_t i = first; i < count; ++i) {
        const int32_t re = odd[2 * i], im = odd[2 * i + 1];
        const int32_t cosine = twiddles[2 * i], sine = sines[2 * i];
        const int16_t turnedRe = turnedPart<TwiddleBits>(wrapSub(re * cosine, im * sine));
        const int16_t turnedIm = turnedPart<TwiddleBits>(wrapAdd(re * sine, im * cosine));
        int16_t* const out = results + 2 * kValuesPerPoint * i;
        storeSumAndDifference<Halve>(points[2 * i], turnedRe, out[0], out[2]);
        storeSumAndDifference<Halve>(points[2 * i + 1], turnedIm, out[1], out[3]);
    }
}

struct Complex {
    int16_t re;
    int16_t im;
};

template <int Bits>
Complex rotate(Complex value, int16_t cosine, int16_t sine) {
    return {wrap16(wrapSub(value.re * cosine, value.im * sine) >> Bits),
            wrap16(wrapAdd(value.re * sine, value.im * cosine) >> Bits)};
}

// How the MFCC front end rounds while unfolding.
template <int Bits>
struct UnfoldShifting {
    static int16_t scaled(int32_t sum) { return wrap16(sum >> Bits); }
    static Complex turned(Complex odd, int16_t cosine, int16_t sine) {
        return rotate<kMfccCosineBits>(odd, sine, cosine);
    }
};

// The filter bank rounds otherwise: it halves towards zero, and shifts each product by itself.
struct UnfoldTruncating {
    static int16_t scaled(int32_t sum) { return wrap16(sum / 2); }
    static Complex turned(Complex odd, int16_t cosine, int16_t sine) {
        const auto times = [](int16_t value, int16_t factor) { return (value * factor) >> kFbankCosineBits; };
        return {wrap16(times(odd.re, sine) - times(odd.im, cosine)),
                wrap16(times(odd.im, sine) + times(odd.re, cosine))};
    }
};

// Points `first` to `count` - 1.
template <class Unfold>
void unfoldPlainFrom(size_t first, size_t count, const int16_t* points, const int16_t* mirrors, const int16_t* twiddles,
                     uint32_t* powers) {
    const int16_t* const cosinesAndSines = twiddles + kValuesPerPoint * count;
    for (size_t k = first; k < count; ++k) {
        const Complex point = {points[2 * k], points[2 * k + 1]};
        const Complex mirror = {mirrors[2 * k], mirrors[2 * k + 1]};
        const Complex even = {Unfold::scaled(point.re + mirror.re), Unfold::scaled(point.im - mirror.im)};
        const Complex odd = Unfold::turned({Unfold::scaled(mirror.re - point.re), Unfold::scaled(point.im + mirror.im)},
                                           cosinesAndSines[2 * k], cosinesAndSines[2 * k + 1]);
        powers[k] = powerOfPoint(wrap16(even.re - odd.re), wrap16(odd.im + even.im));
        powers[2 * count - k] = powerOfPoint(wrap16(even.re + odd.re), wrap16(odd.im - even.im));
    }
}

template <class Unfold>
void unfoldPlain(size_t count, const int16_t* points, const int16_t* mirrors, const int16_t* twiddles,
                 uint32_t* powers) {
    unfoldPlainFrom<Unfold>(1, count, points, mirrors, twiddles, powers);
}

template <int TwiddleBits, bool Halve>
int32_t stagePlain(size_t butterflies, const int16_t* points, const int16_t* twiddles, int16_t* results) {
    butterfliesPlain<TwiddleBits, Halve>(0, butterflies, points, twiddles, results);
    return peakMagnitude(std::span(results, 2 * kValuesPerPoint * butterflies));
}

#ifdef __SSE2__

__m128i loadEight(const int16_t* values) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values)); }
void storeEight(int16_t* values, __m128i eight) { _mm_storeu_si128(reinterpret_cast<__m128i*>(values), eight); }

// Magnitudes as unsigned 16-bit values, in which that of -32768 is 32768.
[[gnu::target("sse4.1")]] __m128i magnitudes(__m128i values) { return _mm_abs_epi16(values); }

// The largest of eight unsigned values: the one instruction that searches across lanes finds the smallest, so it is
// given their complements.
[[gnu::target("sse4.1")]] int32_t largestOf(__m128i magnitudes) {
    const __m128i complements = _mm_xor_si128(magnitudes, _mm_set1_epi16(-1));
    return UINT16_MAX - _mm_extract_epi16(_mm_minpos_epu16(complements), 0);
}

// Four butterflies a step. Each rotation takes two multiply-adds of a (re, im) pair with a twiddle pair, unless the
// stage does not turn; the largest magnitudes of the results are kept as they go, so that no further pass looks for
// the peak.
template <int TwiddleBits, bool Halve, bool Turns = true>
[[gnu::target("sse4.1")]] int32_t stageSimd(size_t butterflies, const int16_t* points, const int16_t* twiddles,
                                            int16_t* results) {
    constexpr size_t kPointsAtOnce = 4;
    constexpr int kUpperHalves = 0xAA;
    const int16_t* const odd = points + kValuesPerPoint * butterflies;
    const int16_t* const sines = twiddles + kValuesPerPoint * butterflies;
    __m128i peaks = _mm_setzero_si128();
    size_t i = 0;
    for (; i + kPointsAtOnce <= butterflies; i += kPointsAtOnce) {
        const __m128i even = loadEight(points + 2 * i);
        __m128i turned = loadEight(odd + 2 * i);
        if constexpr (Turns) {
            const __m128i re = _mm_madd_epi16(turned, loadEight(twiddles + 2 * i));
            const __m128i im = _mm_madd_epi16(turned, loadEight(sines + 2 * i));
            // Bits TwiddleBits and up of each: the real parts to the low halves, the imaginary ones to the high.
            turned =
                _mm_blend_epi16(_mm_srli_epi32(re, TwiddleBits), _mm_slli_epi32(im, 16 - TwiddleBits), kUpperHalves);
        }
        __m128i sum, difference;
        if constexpr (Halve) {
            sum = _mm_add_epi16(_mm_and_si128(even, turned), _mm_srai_epi16(_mm_xor_si128(even, turned), 1));
            difference = _mm_sub_epi16(sum, turned);
        } else {
            sum = _mm_add_epi16(even, turned);
            difference = _mm_sub_epi16(even, turned);
        }
        peaks = _mm_max_epu16(peaks, _mm_max_epu16(magnitudes(sum), magnitudes(difference)));
        storeEight(results + 4 * i, _mm_unpacklo_epi32(sum, difference));
        storeEight(results + 4 * i + 8, _mm_unpackhi_epi32(sum, difference));
    }
    // Every FFT of 16 points or more has a multiple of four butterflies a stage, and need not pay for finishing the
    // rest.
    if (i == butterflies) return largestOf(peaks);
    butterfliesPlain<TwiddleBits, Halve>(i, butterflies, points, twiddles, results);
    const int32_t tailPeak = peakMagnitude(std::span(results + 4 * i, 4 * (butterflies - i)));
    return std::max(tailPeak, largestOf(peaks));
}

// Eight samples a step, in 16-bit lanes. The product with 0.97 is put together from its halves, and saturating
// subtraction limits the difference. The window's weights are unsigned: those from 2^15 on read as 2^16 less, which
// the product makes up for with the sample itself.
void emphasiseAndWindowSimd(size_t length, const int16_t* frame, const uint16_t* window, int16_t* out) {
    constexpr size_t kSamplesAtOnce = 8;
    const __m128i preEmphasis = _mm_set1_epi16(kPreEmphasisQ15);
    const __m128i lowestSample = _mm_set1_epi16(-INT16_MAX);
    size_t i = 0;
    for (; i + kSamplesAtOnce <= length; i += kSamplesAtOnce) {
        const __m128i before = loadEight(frame + i);
        const __m128i lowBits = _mm_srli_epi16(_mm_mullo_epi16(before, preEmphasis), 15);
        const __m128i echo = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epi16(before, preEmphasis), 1), lowBits);
        const __m128i emphasised = _mm_max_epi16(_mm_subs_epi16(loadEight(frame + i + 1), echo), lowestSample);
        const __m128i weights = loadEight(reinterpret_cast<const int16_t*>(window + i));
        const __m128i upperWeights = _mm_srai_epi16(weights, 15);
        storeEight(out + i,
                   _mm_add_epi16(_mm_mulhi_epi16(emphasised, weights), _mm_and_si128(upperWeights, emphasised)));
    }
    emphasiseAndWindowPlain(length - i, frame + i, window + i, out + i);
}

// Four points a step. Interleaving each point with its mirror lets one multiply-add form a sum and a difference, and
// another the rotation, as in the stages; a point's power is a multiply-add with itself.
template <int Bits>
[[gnu::target("sse4.1")]] void unfoldSimd(size_t count, const int16_t* points, const int16_t* mirrors,
                                          const int16_t* twiddles, uint32_t* powers) {
    constexpr size_t kPointsAtOnce = 4;
    constexpr int kUpperHalves = 0xAA;
    const __m128i sumAndDifference = _mm_setr_epi16(1, 1, 1, -1, 1, 1, 1, -1);  // (re + re', im - im')
    const __m128i differenceAndSum = _mm_setr_epi16(-1, 1, 1, 1, -1, 1, 1, 1);  // (re' - re, im + im')
    const __m128i negatedRe = _mm_setr_epi16(-1, 1, -1, 1, -1, 1, -1, 1);
    const __m128i negatedIm = _mm_setr_epi16(1, -1, 1, -1, 1, -1, 1, -1);
    const int16_t* const cosinesAndSines = twiddles + kValuesPerPoint * count;
    const auto scaledPair = [](__m128i low, __m128i high, __m128i signs) {
        return _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(low, signs), Bits),
                               _mm_srai_epi32(_mm_madd_epi16(high, signs), Bits));
    };
    size_t k = 1;
    for (; k + kPointsAtOnce <= count; k += kPointsAtOnce) {
        const __m128i point = loadEight(points + 2 * k), mirror = loadEight(mirrors + 2 * k);
        const __m128i low = _mm_unpacklo_epi16(point, mirror), high = _mm_unpackhi_epi16(point, mirror);
        const __m128i even = scaledPair(low, high, sumAndDifference);
        const __m128i toTurn = scaledPair(low, high, differenceAndSum);
        const __m128i re = _mm_madd_epi16(toTurn, loadEight(twiddles + 2 * k));
        const __m128i im = _mm_madd_epi16(toTurn, loadEight(cosinesAndSines + 2 * k));
        const __m128i odd = _mm_blend_epi16(_mm_srli_epi32(re, kMfccCosineBits),
                                            _mm_slli_epi32(im, 16 - kMfccCosineBits), kUpperHalves);
        const __m128i bin = _mm_add_epi16(even, _mm_sign_epi16(odd, negatedRe));
        const __m128i mirrorBin = _mm_add_epi16(_mm_sign_epi16(even, negatedIm), odd);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(powers + k), _mm_madd_epi16(bin, bin));
        const __m128i mirrorPowers = _mm_shuffle_epi32(_mm_madd_epi16(mirrorBin, mirrorBin), _MM_SHUFFLE(0, 1, 2, 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(powers + 2 * count - k - (kPointsAtOnce - 1)), mirrorPowers);
    }
    unfoldPlainFrom<UnfoldShifting<Bits>>(k, count, points, mirrors, twiddles, powers);
}

constexpr UnfoldKernels kSimdUnfolds = {unfoldSimd<1>, unfoldSimd<2>, unfoldPlain<UnfoldTruncating>};

constexpr FftStages kSimdStages = {stageSimd<kMfccCosineBits, false>, stageSimd<kMfccCosineBits, true>,
                                   stageSimd<kFbankCosineBits, false>, stageSimd<kMfccCosineBits, false, false>};

#endif

constexpr UnfoldKernels kPlainUnfolds = {unfoldPlain<UnfoldShifting<1>>, unfoldPlain<UnfoldShifting<2>>,
                                         unfoldPlain<UnfoldTruncating>};

constexpr FftStages kPlainStages = {stagePlain<kMfccCosineBits, false>, stagePlain<kMfccCosineBits, true>,
                                    stagePlain<kFbankCosineBits, false>, stagePlain<kMfccCosineBits, false>};

}  // namespace

// Takes both halves at once, which halves the chain of comparisons that wait for each other.
int32_t peakMagnitude(std::span<const int16_t> values) {
    const size_t half = values.size() / 2;
    int16_t lowest = 0;
    int16_t highest = 0;
    for (size_t i = 0; i < values.size() - half; ++i) {
        const int16_t first = values[i];
        const int16_t second = values[half + i];
        lowest = std::min(lowest, std::min(first, second));
        highest = std::max(highest, std::max(first, second));
    }
    return std::max<int32_t>(-lowest, highest);
}

WindowKernel selectWindowKernel(bool useSimd) {
#ifdef __SSE2__
    if (useSimd && cpuFeatureLevel() != kCpuPlain) return emphasiseAndWindowSimd;
#endif
    return emphasiseAndWindowPlain;
}

uint32_t powerOfPoint(int16_t re, int16_t im) {
    return static_cast<uint32_t>(re * re) + static_cast<uint32_t>(im * im);
}

UnfoldKernels selectUnfoldKernels(bool useSimd) {
#ifdef __SSE2__
    if (useSimd && cpuFeatureLevel() != kCpuPlain) return kSimdUnfolds;
#endif
    return kPlainUnfolds;
}

FftStages selectFftStages(bool useSimd) {
#ifdef __SSE2__
    if (useSimd && cpuFeatureLevel() != kCpuPlain) return kSimdStages;
#endif
    return kPlainStages;
}

}  // namespace zyn
