/*
 * Computes the inner loops of the nets: dot products of activations with one or more weight rows,
 * table activations over many sums, and weight updates. Fixed-point products gather in 32 bits
 * that wrap, are scaled by row, and give the sums that the table kernels turn into units. The
 * plain and SSE4.1 forms of these wrap and shift alike, so they agree bit for bit; the two float
 * dot kernels add in different precision and may not. The select functions choose a form at run
 * time, while the double-precision sums and the updates are settled when compiling.
 */
#include "acoustic/net/kernels.h"

#include <cstring>

#include "acoustic/net/cpu_features.h"
#include "runtime/base/fixed_point.h"

#ifdef __SSE2__
#include <smmintrin.h>
#endif

namespace zyn {
namespace {

template <class Weight>
uint32_t sumOfProducts(const int16_t* activations, const Weight* weights, size_t count) {
    // Unsigned, so that overflow wraps by definition. The order of the additions then cannot
    // change the result, and the vector kernels may split the sum and still agree. A single
    // product fits an int, being at most 32768 * 32768.
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += static_cast<uint32_t>(activations[i] * weights[i]);
    return sum;
}

// 8-bit weights are stored scaled by 127 but evaluated with a shift by 7. Trained models rely on it.
template <class Weight>
constexpr int kWeightBits = sizeof(Weight) == 1 ? 7 : 12;
constexpr int kScaleBits = 9;

template <class Weight>
int32_t scaled(uint32_t sum, uint16_t scale) {
    // The sum becomes signed again before the shift, so negative sums keep their sign. An
    // activation of 4096 with an 8-bit weight of 127 and a scale of 512 gives 520192, shifted by 7
    // to 4064, and 4064 * 512 >> 9 is 4064 again: 512 is a scale of one.
    return wrapMul(scale, wrap32(sum) >> kWeightBits<Weight>) >> kScaleBits;
}

template <class Weight>
int32_t dotPlain(const int16_t* activations, const Weight* weights, size_t count, uint16_t scale) {
    return scaled<Weight>(sumOfProducts(activations, weights, count), scale);
}

template <class Weight>
void fourRowsPlain(const int16_t* activations, const Weight* rows, size_t count, const uint16_t* scales,
                   int32_t* sums) {
    for (size_t row = 0; row < kRowsAtOnce; ++row)
        sums[row] = dotPlain(activations, rows + row * count, count, scales[row]);
}

void fourSigmoidsPlain(const int32_t* sumsQ12, size_t count, ActivationTable table, int16_t* units) {
    for (size_t unit = 0; unit < count; ++unit) units[unit] = tableSigmoid(sumsQ12[unit], table);
}

void fourLogSigmoidsPlain(const int32_t* sumsQ12, size_t count, ActivationTable table, int16_t* units) {
    for (size_t unit = 0; unit < count; ++unit) units[unit] = tableLogSigmoid(sumsQ12[unit], table);
}

#ifdef __SSE2__

// Rows begin anywhere, so all loads are unaligned.
__m128i loadEight(const int16_t* values) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values)); }

// Reads just eight bytes and widens them with their sign, so that one multiply-add serves both
// weight types.
[[gnu::target("sse4.1")]] __m128i loadEight(const int8_t* values) {
    return _mm_cvtepi8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values)));
}

template <class Weight>
[[gnu::target("sse4.1")]] int32_t dotFixedSimd(const int16_t* activations, const Weight* weights, size_t count,
                                               uint16_t scale) {
    __m128i sums = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // Each 32-bit lane takes two neighbouring products. Their sum overflows just when all four
        // factors are -32768, and then wraps as the scalar sum does.
        const __m128i low = _mm_madd_epi16(loadEight(activations + i), loadEight(weights + i));
        const __m128i high = _mm_madd_epi16(loadEight(activations + i + 8), loadEight(weights + i + 8));
        sums = _mm_add_epi32(sums, _mm_add_epi32(low, high));
    }
    // Of 45 values, two rounds of 16 and this block of 8 leave 5 for the scalar tail.
    if (i + 8 <= count) {
        sums = _mm_add_epi32(sums, _mm_madd_epi16(loadEight(activations + i), loadEight(weights + i)));
        i += 8;
    }
    // Swapping halves and adding turns a, b, c, d into a+c and b+d in the low half; swapping
    // neighbours and adding then leaves the whole sum in the lowest lane.
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
    const auto blocks = static_cast<uint32_t>(_mm_cvtsi128_si32(sums));
    return scaled<Weight>(blocks + sumOfProducts(activations + i, weights + i, count - i), scale);
}

// Does for four sums what scaled() does for one. The scales are widened without a sign, so 40000
// stays positive, and the product keeps its low 32 bits as wrapMul does.
template <class Weight>
[[gnu::target("sse4.1")]] __m128i scaledFour(__m128i sums, const uint16_t* scales) {
    const __m128i wideScales = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(scales)));
    return _mm_srai_epi32(_mm_mullo_epi32(wideScales, _mm_srai_epi32(sums, kWeightBits<Weight>)), kScaleBits);
}

// Fully unrolled, the compiler would regroup the additions into a tree of partial products, which takes more registers
// than the 32-bit build has and spills them. An empty statement that may change the sums makes it add each step in
// turn.
void keepInRegisters(__m128i& first, __m128i& second, __m128i& third, __m128i& fourth) {
    asm("" : "+x"(first), "+x"(second), "+x"(third), "+x"(fourth));
}

// Each row has its own sums, and one set of horizontal additions finishes all four. A `Length` known when compiling
// unrolls the loop and leaves the activations in registers; 0 takes it from `count`.
template <class Weight, size_t Length>
[[gnu::target("sse4.1")]] void fourRowsOfLength(const int16_t* activations, const Weight* rows, size_t count,
                                                const uint16_t* scales, int32_t* sums) {
    const size_t length = Length > 0 ? Length : count;
    const Weight* const first = rows;
    const Weight* const second = first + length;
    const Weight* const third = second + length;
    const Weight* const fourth = third + length;
    __m128i firstSums = _mm_setzero_si128(), secondSums = firstSums, thirdSums = firstSums, fourthSums = firstSums;
    // A length of 40 takes five rounds, within the limit of eight set for unrolling, and leaves no
    // tail.
    size_t i = 0;
#pragma GCC unroll 8
    for (; i + 8 <= length; i += 8) {
        const __m128i values = loadEight(activations + i);
        firstSums = _mm_add_epi32(firstSums, _mm_madd_epi16(values, loadEight(first + i)));
        secondSums = _mm_add_epi32(secondSums, _mm_madd_epi16(values, loadEight(second + i)));
        thirdSums = _mm_add_epi32(thirdSums, _mm_madd_epi16(values, loadEight(third + i)));
        fourthSums = _mm_add_epi32(fourthSums, _mm_madd_epi16(values, loadEight(fourth + i)));
        if constexpr (Length > 0) keepInRegisters(firstSums, secondSums, thirdSums, fourthSums);
    }
    // The nested additions put the first row's total in the lowest lane and the fourth's in the
    // highest, the order of `scales` and `sums`.
    __m128i totals = _mm_hadd_epi32(_mm_hadd_epi32(firstSums, secondSums), _mm_hadd_epi32(thirdSums, fourthSums));
    if (i < length) {
        // Up to seven values are left in each row. They must join before the scaling: its shifts
        // drop bits, so parts scaled separately could add up to another result.
        uint32_t tails[kRowsAtOnce];
        for (size_t row = 0; row < kRowsAtOnce; ++row) {
            tails[row] = sumOfProducts(activations + i, rows + row * length + i, length - i);
        }
        totals = _mm_add_epi32(totals, _mm_loadu_si128(reinterpret_cast<const __m128i*>(tails)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), scaledFour<Weight>(totals, scales));
}

// The first layer of a net over MFCC rows: 13 cepstra with their deltas and accelerations, and the bias.
constexpr size_t kUnrolledLength = 40;

template <class Weight>
[[gnu::target("sse4.1")]] void fourRowsSimd(const int16_t* activations, const Weight* rows, size_t count,
                                            const uint16_t* scales, int32_t* sums) {
    if (count == kUnrolledLength)
        return fourRowsOfLength<Weight, kUnrolledLength>(activations, rows, count, scales, sums);
    fourRowsOfLength<Weight, 0>(activations, rows, count, scales, sums);
}

// A unit's two neighbouring entries, read as one pair: the lower one in the low half.
int32_t entryPairAt(ActivationTable table, int32_t entry) {
    // The copy works at any alignment. `entry` must lie from 0 to 62, or the pair would reach
    // outside the 64 entries.
    int32_t pair;
    std::memcpy(&pair, &table[static_cast<size_t>(entry)], sizeof pair);
    return pair;
}

// What TableGrid::interpolate gives for four sums at once, and which of them lie below and above the table, where the
// interpolation means nothing. Whether a unit lies outside changes from one unit to the next, so masks choose, not
// branches.
struct FourInterpolations {
    __m128i values;
    // In both masks a lane is all ones if its sum lies outside on that side and zero otherwise, as
    // the and-not and the blends need.
    __m128i below;
    __m128i above;
};

// Kept within the kernels' loops: called, it would fetch the table and the constants anew for every four units.
[[gnu::target("sse4.1"), gnu::always_inline]] inline FourInterpolations interpolateFour(__m128i sumsQ12, TableGrid grid,
                                                                                        ActivationTable table) {
    // The arithmetic shift rounds down, as in stepsOf. For the sigmoid, a sum of 1000 gives 116000
    // >> 16, one step, so entry 33. The remainder is 1000 - 565 = 435, and entries 33 and 34 get
    // the weights 130 and 435, which add up to the step.
    const __m128i steps = _mm_srai_epi32(_mm_mullo_epi32(sumsQ12, _mm_set1_epi32(grid.inverseStepQ16)), 16);
    const __m128i entries = _mm_add_epi32(steps, _mm_set1_epi32(TableGrid::kZeroEntry));
    const __m128i lastInterval = _mm_set1_epi32(TableGrid::kLastInterval);
    // Sums outside the table still read something, so their entries are limited to 0 to 62 here.
    // The callers replace those values by the masks, which come from the unlimited entries.
    const __m128i read = _mm_min_epi32(_mm_max_epi32(entries, _mm_setzero_si128()), lastInterval);
    const __m128i pairs =
        _mm_setr_epi32(entryPairAt(table, _mm_cvtsi128_si32(read)), entryPairAt(table, _mm_extract_epi32(read, 1)),
                       entryPairAt(table, _mm_extract_epi32(read, 2)), entryPairAt(table, _mm_extract_epi32(read, 3)));

    // Each pair is weighed by (step - offset, offset) in one multiply-add of 16-bit halves. Both weights fit: of all
    // 32-bit sums that fall within either table, none has an offset below -31639 or above 32204.
    const __m128i remainders = _mm_sub_epi32(sumsQ12, _mm_mullo_epi32(steps, _mm_set1_epi32(grid.stepQ12)));
    // The remainder's low 16 bits move to the upper half of each lane, where the blend takes them
    // as the weight of the upper entry. The shift back restores them with their sign, as wrap16
    // does in TableGrid::interpolate.
    const __m128i offsets = _mm_slli_epi32(remainders, 16);
    const __m128i lowerWeights = _mm_sub_epi32(_mm_set1_epi32(grid.stepQ12), _mm_srai_epi32(offsets, 16));
    constexpr int kUpperHalves = 0xAA;
    const __m128i weights = _mm_blend_epi16(lowerWeights, offsets, kUpperHalves);
    // The sign spread over each lane marks the entries below the table, with no zero to compare with.
    return {_mm_madd_epi16(pairs, weights), _mm_srai_epi32(entries, 31), _mm_cmpgt_epi32(entries, lastInterval)};
}

// The low 16 bits of each.
[[gnu::target("sse4.1"), gnu::always_inline]] inline void storeFourWrapped(__m128i values, int16_t* units) {
    // Spreading bit 15 first brings each value into the 16-bit range, so the saturating pack
    // changes nothing. Without it, 40000 would be stored as 32767 and not as -25536, which wrap16
    // gives.
    const __m128i narrow = _mm_srai_epi32(_mm_slli_epi32(values, 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(units), _mm_packs_epi32(narrow, narrow));
}

// `count` must be a multiple of four, since each round reads four sums and writes four units; the
// plain form takes any count. Units below the table become 0 and those above it 1 << 24, which the
// shift turns into 4096, one in Q12.
[[gnu::target("sse4.1")]] void fourSigmoidsSimd(const int32_t* sumsQ12, size_t count, ActivationTable table,
                                                int16_t* units) {
    for (size_t unit = 0; unit < count; unit += kRowsAtOnce) {
        const __m128i sums = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sumsQ12 + unit));
        const FourInterpolations q24 = interpolateFour(sums, kSigmoidGrid, table);
        const __m128i values =
            _mm_blendv_epi8(_mm_andnot_si128(q24.below, q24.values), _mm_set1_epi32(kOneQ24), q24.above);
        storeFourWrapped(_mm_srai_epi32(values, kQ24ToQ12), units + unit);
    }
}

[[gnu::target("sse4.1")]] void fourLogSigmoidsSimd(const int32_t* sumsQ12, size_t count, ActivationTable table,
                                                   int16_t* units) {
    for (size_t unit = 0; unit < count; unit += kRowsAtOnce) {
        const __m128i sums = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sumsQ12 + unit));
        const FourInterpolations interpolated = interpolateFour(sums, kLogSigmoidGrid, table);
        // A quarter of a Q12 sum is the same number in units of 1/1024. A sum of -12000 gives the
        // score -3000, while -60000 would give -15000 and stops at -11789.
        const __m128i belowTable = _mm_max_epi32(_mm_srai_epi32(sums, 2), _mm_set1_epi32(kLowestNetScoreQ10));
        const __m128i values =
            _mm_blendv_epi8(_mm_srai_epi32(interpolated.values, kLogSigmoidToScore), belowTable, interpolated.below);
        // Above the table the score is 0, the logarithm of a probability near one.
        storeFourWrapped(_mm_andnot_si128(interpolated.above, values), units + unit);
    }
}

// Both branches of the #ifdef define these names, so the select functions need no condition of
// their own.
constexpr FixedKernel<int8_t> dotI16I8Simd = dotFixedSimd<int8_t>;
constexpr FixedKernel<int16_t> dotI16I16Simd = dotFixedSimd<int16_t>;
constexpr FixedRowsKernel<int8_t> fourRowsI16I8Simd = fourRowsSimd<int8_t>;
constexpr FixedRowsKernel<int16_t> fourRowsI16I16Simd = fourRowsSimd<int16_t>;

// Adds in single precision in four lanes, then the tail and the lanes from left to right. Another
// order would round differently, and the result can differ in its last bits from dotF32, which
// rounds to float once at the end.
float dotF32Simd(const float* activations, const float* weights, size_t count) {
    __m128 sums = _mm_setzero_ps();
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        sums = _mm_add_ps(sums, _mm_mul_ps(_mm_loadu_ps(activations + i), _mm_loadu_ps(weights + i)));
    }
    float tail = 0;
    for (; i < count; ++i) tail += activations[i] * weights[i];
    return tail + sums[0] + sums[1] + sums[2] + sums[3];
}

#else

constexpr FixedKernel<int8_t> dotI16I8Simd = dotI16I8;
constexpr FixedKernel<int16_t> dotI16I16Simd = dotI16I16;
constexpr FloatKernel dotF32Simd = dotF32;
constexpr FixedRowsKernel<int8_t> fourRowsI16I8Simd = fourRowsPlain<int8_t>;
constexpr FixedRowsKernel<int16_t> fourRowsI16I16Simd = fourRowsPlain<int16_t>;
constexpr FourActivationsKernel fourSigmoidsSimd = fourSigmoidsPlain;
constexpr FourActivationsKernel fourLogSigmoidsSimd = fourLogSigmoidsPlain;

#endif

// Asked at run time because a build with the SSE4.1 kernels can still start on a processor that
// lacks those instructions.
bool simdChosen(bool useSimd) { return useSimd && cpuFeatureLevel() != kCpuPlain; }

}  // namespace

int32_t dotI16I8(const int16_t* activations, const int8_t* weights, size_t count, uint16_t scale) {
    return dotPlain(activations, weights, count, scale);
}

int32_t dotI16I16(const int16_t* activations, const int16_t* weights, size_t count, uint16_t scale) {
    return dotPlain(activations, weights, count, scale);
}

float dotF32(const float* activations, const float* weights, size_t count) {
    return static_cast<float>(dotPrecise(activations, weights, count));
}

FixedKernel<int8_t> selectDotI16I8(bool useSimd) { return simdChosen(useSimd) ? dotI16I8Simd : dotI16I8; }
FixedKernel<int16_t> selectDotI16I16(bool useSimd) { return simdChosen(useSimd) ? dotI16I16Simd : dotI16I16; }
FloatKernel selectDotF32(bool useSimd) { return simdChosen(useSimd) ? dotF32Simd : dotF32; }
FixedRowsKernel<int8_t> selectFourRowsI16I8(bool useSimd) {
    return simdChosen(useSimd) ? fourRowsI16I8Simd : fourRowsPlain<int8_t>;
}
FixedRowsKernel<int16_t> selectFourRowsI16I16(bool useSimd) {
    return simdChosen(useSimd) ? fourRowsI16I16Simd : fourRowsPlain<int16_t>;
}
FourActivationsKernel selectFourSigmoids(bool useSimd) {
    return simdChosen(useSimd) ? FourActivationsKernel{fourSigmoidsSimd} : fourSigmoidsPlain;
}
FourActivationsKernel selectFourLogSigmoids(bool useSimd) {
    return simdChosen(useSimd) ? FourActivationsKernel{fourLogSigmoidsSimd} : fourLogSigmoidsPlain;
}

namespace {

// Every product of two floats is exact in double precision, whichever way the activations come. Each row has sums of
// its own in a fixed order: the compiler may keep them in vectors, and no addition waits for the last. Rows taken
// together keep more additions under way.
template <size_t kRows, class Activation>
void preciseSums(const Activation* activations, std::span<const float* const, kRows> rows, size_t count,
                 std::span<double, kRows> sums) {
    // Lane k takes the products k, k + 8, k + 16 and so on. The register version below keeps to
    // the same lanes, so the order of the additions, and with it the rounding, does not depend on
    // which loop runs.
    constexpr size_t kLanes = 8;
    double lanes[kRows][kLanes] = {};
    size_t i = 0;
#ifdef __SSE2__
    // The same lanes, two to a register, for the rows that the compiler would otherwise keep in memory.
    if constexpr (kRows > 1 && std::is_same_v<Activation, double>) {
        constexpr size_t kPairs = kLanes / 2;
        __m128d pairs[kRows][kPairs] = {};
        for (; i + kLanes <= count; i += kLanes) {
#pragma GCC unroll 4
            for (size_t pair = 0; pair < kPairs; ++pair) {
                const __m128d inputs = _mm_loadu_pd(&activations[i + 2 * pair]);
#pragma GCC unroll 2
                for (size_t row = 0; row < kRows; ++row) {
                    // Loads two floats and no more, so the last pair does not read past the row.
                    const __m128i twoWeights =
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&rows[row][i + 2 * pair]));
                    const __m128d weights = _mm_cvtps_pd(_mm_castsi128_ps(twoWeights));
                    pairs[row][pair] = _mm_add_pd(pairs[row][pair], _mm_mul_pd(inputs, weights));
                }
            }
        }
#pragma GCC unroll 2
        // Back in `lanes`, the sums stand as if the scalar loop had made them. That loop then
        // finds fewer than eight values left and does nothing.
        for (size_t row = 0; row < kRows; ++row) {
#pragma GCC unroll 4
            for (size_t pair = 0; pair < kPairs; ++pair) _mm_storeu_pd(&lanes[row][2 * pair], pairs[row][pair]);
        }
    }
#endif
    for (; i + kLanes <= count; i += kLanes) {
        for (size_t row = 0; row < kRows; ++row) {
#pragma GCC unroll 8
            for (size_t lane = 0; lane < kLanes; ++lane)
                lanes[row][lane] += double{activations[i + lane]} * rows[row][i + lane];
        }
    }
    for (size_t row = 0; row < kRows; ++row) {
        double sum = 0;
        // The tail is summed from zero before the lanes join in order. Of 19 values, 16 go through
        // the lanes and 3 through here; with fewer than eight, the tail is the whole sum, and a
        // count of 0 gives 0.
        for (size_t tail = i; tail < count; ++tail) sum += double{activations[tail]} * rows[row][tail];
        for (const double lane : lanes[row]) sum += lane;
        sums[row] = sum;
    }
}

template <class Activation>
double preciseSum(const Activation* activations, const float* weights, size_t count) {
    double sum = 0;
    preciseSums<1>(activations, std::span<const float* const, 1>(&weights, 1), count, std::span<double, 1>(&sum, 1));
    return sum;
}

}  // namespace

double dotPrecise(const float* activations, const float* weights, size_t count) {
    return preciseSum(activations, weights, count);
}

double dotPrecise(const double* activations, const float* weights, size_t count) {
    return preciseSum(activations, weights, count);
}

// Each sum takes its additions in the same order as dotPrecise does for that row alone, so a
// caller can pair rows and finish an odd one by itself.
std::array<double, 2> dotPreciseTwoRows(const double* activations, const float* first, const float* second,
                                        size_t count) {
    const std::array<const float*, 2> rows = {first, second};
    std::array<double, 2> sums{};
    preciseSums<2>(activations, std::span(rows), count, std::span(sums));
    return sums;
}

// The length is that of `target`; `values` must have at least as many entries.
void addScaled(std::span<float> target, float factor, std::span<const float> values) {
    size_t i = 0;
#ifdef __SSE2__
    for (; i + 4 <= target.size(); i += 4) {
        const __m128 steps = _mm_mul_ps(_mm_set1_ps(factor), _mm_loadu_ps(&values[i]));
        _mm_storeu_ps(&target[i], _mm_add_ps(_mm_loadu_ps(&target[i]), steps));
    }
#endif
    for (; i < target.size(); ++i) target[i] += factor * values[i];
}

// Adds both rows, each times its gather factor, to `gathered`, and moves both rows along `values`
// in the same pass. Gathering uses the weights from before the step: with 1 gathered, weights 10
// and 20, gather factors 2 and 3, step factors 0.5 and 0.25 and a value of 4, it gives 81, and the
// weights become 12 and 21. The rows must not overlap, since both are loaded before either is
// stored.
void gatherAndStepTwoRows(std::span<float> gathered, std::array<float, 2> gatherFactors,
                          std::array<std::span<float>, 2> rows, std::array<float, 2> stepFactors,
                          std::span<const float> values) {
    std::span<float> first = rows[0], second = rows[1];
    size_t i = 0;
#ifdef __SSE2__
    const __m128 firstShare = _mm_set1_ps(gatherFactors[0]), secondShare = _mm_set1_ps(gatherFactors[1]);
    const __m128 firstStep = _mm_set1_ps(stepFactors[0]), secondStep = _mm_set1_ps(stepFactors[1]);
    for (; i + 4 <= gathered.size(); i += 4) {
        const __m128 inputs = _mm_loadu_ps(&values[i]);
        const __m128 firstWeights = _mm_loadu_ps(&first[i]), secondWeights = _mm_loadu_ps(&second[i]);
        const __m128 sum = _mm_add_ps(_mm_loadu_ps(&gathered[i]), _mm_mul_ps(firstShare, firstWeights));
        _mm_storeu_ps(&gathered[i], _mm_add_ps(sum, _mm_mul_ps(secondShare, secondWeights)));
        _mm_storeu_ps(&first[i], _mm_add_ps(firstWeights, _mm_mul_ps(firstStep, inputs)));
        _mm_storeu_ps(&second[i], _mm_add_ps(secondWeights, _mm_mul_ps(secondStep, inputs)));
    }
#endif
    for (; i < gathered.size(); ++i) {
        // This must come before the two steps, which overwrite the weights that it reads.
        gathered[i] = gathered[i] + gatherFactors[0] * first[i] + gatherFactors[1] * second[i];
        first[i] += stepFactors[0] * values[i];
        second[i] += stepFactors[1] * values[i];
    }
}

// Walks the weights row by row, one row for each error and one weight for each input, and returns
// how many it updated, so a caller can find where the next weights begin. `weights` and
// `velocities` need that many entries.
size_t momentumUpdate(std::span<float> weights, std::span<const float> inputs, std::span<const float> errors,
                      float rate, std::span<float> velocities, float momentum) {
    size_t index = 0;
    for (const float error : errors) {
        for (const float input : inputs) {
            // The velocity is added to the weight, so an error carries the sign of the wanted
            // change. With error 0.5, rate 0.1, input 2, momentum 0.9 and an old velocity of 1,
            // the new one is 0.1 + 0.9 = 1. Zero errors or inputs cannot be skipped: the old
            // velocity still fades and still moves the weight.
            velocities[index] = error * rate * input + momentum * velocities[index];
            weights[index] += velocities[index];
            ++index;
        }
    }
    return index;
}

}  // namespace zyn
