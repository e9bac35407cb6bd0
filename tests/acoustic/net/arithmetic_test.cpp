/*
 * Holds the arithmetic under the nets to exact answers. The table functions are compared with
 * floating-point formulas and then with fixed values. The one-row kernels are held to a 64-bit
 * sum, the four-row kernels to the plain one-row kernel, and the four-wide activations to the
 * one-value functions, in plain and SIMD form alike. The last tests cover the float kernels, the
 * momentum step and how a CPU level is read from text.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "acoustic/net/activations.h"
#include "acoustic/net/cpu_features.h"
#include "acoustic/net/kernels.h"
#include "runtime/base/random.h"
#include "support/files.h"
#include "zyn/nets.h"

namespace zyn {
namespace {

template <class Actual, class Exact>
double largestError(int first, int last, Actual actual, Exact exact) {
    double largest = 0;
    for (int value = first; value <= last; ++value) largest = std::max(largest, std::abs(actual(value) - exact(value)));
    return largest;
}

TEST(Activations, FollowTheirFunctions) {
    const auto sigmoid = [](int sum) { return tableSigmoid(sum, dnnSigmoidTable()); };
    // Sums and results both count 4096 to the unit, so a sum of 0 gives 2048.
    const auto exactSigmoid = [](int sum) { return 4096 / (1 + std::exp(-sum / 4096.0)); };
    EXPECT_LE(largestError(-18000, 17500, sigmoid, exactSigmoid), 3);
    // Past the table the result jumps to 0 or 4096. That costs most at the upper end: at 17514 the
    // exact value is still 56.2 short of 4096.
    EXPECT_LE(largestError(-60000, 60000, sigmoid, exactSigmoid), 57);

    const auto logSigmoid = [](int sum) { return tableLogSigmoid(sum, dnnLogSigmoidTable()); };
    const auto exactLogSigmoid = [](int sum) {
        // Results count 1024 to the unit here. The floor is 1024 * ln(1e-5), or -11789.2, without
        // its fraction.
        return std::max(-1024 * std::log1p(std::exp(-sum / 4096.0)), -11789.0);
    };
    EXPECT_LE(largestError(-11390, 11040, logSigmoid, exactLogSigmoid), 3);
    EXPECT_LE(largestError(-60000, 60000, logSigmoid, exactLogSigmoid), 68);

    EXPECT_LE(largestError(-65535, 0, fixExp, [](int value) { return 2048 * std::exp(value / 2048.0); }), 47);
    EXPECT_LE(largestError(1, 16384, fixLog, [](int value) { return 8192 * std::log(value / 8192.0); }), 190);
}

// Stored nets and thresholds depend on these to the bit.
TEST(Activations, KeepTheirExactValues) {
    const ActivationTable sigmoid = dnnSigmoidTable(), logSigmoid = dnnLogSigmoidTable();
    EXPECT_EQ((std::array{sigmoid[0], sigmoid[32], sigmoid[63]}), (std::array<int16_t, 3>{355, 14847, 29287}));
    EXPECT_EQ((std::array{logSigmoid[0], logSigmoid[32], logSigmoid[63]}),
              (std::array<int16_t, 3>{-8373, -2042, -192}));
    // The next four checks pin the sums at which the table gives way to the constants 0 and 4096.
    EXPECT_EQ(tableSigmoid(-18079, sigmoid), 0);
    EXPECT_GT(tableSigmoid(-18078, sigmoid), 0);
    EXPECT_LT(tableSigmoid(17513, sigmoid), 4096);
    EXPECT_EQ(tableSigmoid(17514, sigmoid), 4096);
    // Far below 0 the log of the sigmoid is close to the sum itself, so only the unit changes,
    // from 4096 to 1024: -11398 >> 2 is -2850, rounded down.
    EXPECT_EQ(tableLogSigmoid(-11398, logSigmoid), -11398 >> 2);
    EXPECT_EQ(tableLogSigmoid(11042, logSigmoid), 0);

    // With 8192 to the unit, 1 stands for 2 to the power -13, hence thirteen times 5678, which is
    // 8192 * ln 2. Zero has no logarithm and gets a fixed low value.
    for (const auto& [value, logarithm] :
         {std::pair{8192, 0}, {16384, 5646}, {16385, 5678}, {1, -13 * 5678}, {0, -94314}}) {
        EXPECT_EQ(fixLog(value), logarithm) << value;
    }
    // Entries hold the power at the middle of steps of 1/64. An input of 0 gives the first, 2048 *
    // e^(-0.5/64) = 2032, and -2048, which stands for -1, gives the last, 759.
    const int lowestEntry = roundToInt(2048 * std::exp(-63.5 / 64));
    for (const auto& [value, power] : {std::pair{0, 2032}, {-31, 2063}, {-2048, lowestEntry}, {INT32_MIN, 0}}) {
        EXPECT_EQ(fixExp(value), power) << value;
    }
}

template <class T>
std::vector<T> randomValues(ranState& random, size_t count) {
    // About one value in five is the type's lowest, so that extreme products such as -32768 *
    // -32768 turn up often. For unsigned types the lowest is 0, which gives zero scales.
    std::vector<T> values(count);
    for (T& value : values) {
        value = static_cast<T>(ran_arr_next(random) % 5 == 0 ? std::numeric_limits<T>::min() : ran_arr_next(random));
    }
    return values;
}

// The blocks end where the values do, so a sanitiser sees any read beyond them.
template <class Weight>
void expectKernelsAgree(FixedKernel<Weight> plain, FixedKernel<Weight> simd, int weightBits) {
    const HeapPtr<ranState> random = ran_start(7);
    for (size_t count = 0; count <= 40; ++count) {
        // Activations move half as many places as weights, so with 8-bit weights both go through
        // the alignments within 16 bytes.
        for (size_t offset = 0; offset < 16; ++offset) {
            const auto activations = randomValues<int16_t>(*random, offset / 2 + count);
            const auto weights = randomValues<Weight>(*random, offset + count);
            const auto scale = static_cast<uint16_t>(ran_arr_next(*random));
            // Summed in 64 bits and wrapped only afterwards, as 40 products of up to 2^30 exceed
            // 32 bits. With 7 weight bits, 1000 * 64 = 64000 shifts down to 500, and a scale of
            // 1024 makes that 512000 >> 9 = 1000.
            int64_t sum = 0;
            for (size_t i = 0; i < count; ++i) sum += activations[offset / 2 + i] * weights[offset + i];
            const int32_t expected = wrap32(int64_t{scale} * (wrap32(sum) >> weightBits)) >> 9;
            for (const auto kernel : {plain, simd}) {
                ASSERT_EQ(kernel(activations.data() + offset / 2, weights.data() + offset, count, scale), expected)
                    << count;
            }
        }
    }
}

// Against the plain one-row kernel, which the test above holds to the exact sum.
template <class Weight>
void expectFourRowsAgree(FixedKernel<Weight> oneRow, FixedRowsKernel<Weight> plain, FixedRowsKernel<Weight> simd) {
    const HeapPtr<ranState> random = ran_start(11);
    // Every short length, and long ones on either side of the unrolled loop's blocks and of a hidden layer's width.
    std::vector<size_t> counts(41);
    std::iota(counts.begin(), counts.end(), 0);
    counts.insert(counts.end(), {63, 64, 65, 71, 72, 129, 256, 263});
    for (const size_t count : counts) {
        for (size_t offset = 0; offset < 16; offset += 5) {
            const auto activations = randomValues<int16_t>(*random, count);
            // The four rows follow one another without padding, so their alignments differ for
            // most counts.
            const auto weights = randomValues<Weight>(*random, offset + kRowsAtOnce * count);
            const auto scales = randomValues<uint16_t>(*random, kRowsAtOnce);
            const Weight* const rows = weights.data() + offset;
            int32_t expected[kRowsAtOnce];
            for (size_t row = 0; row < kRowsAtOnce; ++row) {
                expected[row] = oneRow(activations.data(), rows + row * count, count, scales[row]);
            }
            for (const auto kernel : {plain, simd}) {
                // Starts unset, so a kernel must write all four sums even when the count is 0.
                int32_t sums[kRowsAtOnce];
                kernel(activations.data(), rows, count, scales.data(), sums);
                ASSERT_TRUE(std::equal(sums, sums + kRowsAtOnce, expected)) << count;
            }
        }
    }
}

TEST(Kernels, IntegerFormsAgreeAtEveryLengthAndAlignment) {
    expectKernelsAgree(selectDotI16I8(false), selectDotI16I8(true), 7);
    expectKernelsAgree(selectDotI16I16(false), selectDotI16I16(true), 12);
    expectFourRowsAgree(selectDotI16I8(false), selectFourRowsI16I8(false), selectFourRowsI16I8(true));
    expectFourRowsAgree(selectDotI16I16(false), selectFourRowsI16I16(false), selectFourRowsI16I16(true));
}

// A sweep across both tables and past their ends, the extremes, random sums, and sums whose product with a table's
// inverse step wraps into the table, which makes the offset within the interval wrap as well.
std::vector<int32_t> activationSums(ranState& random) {
    std::vector<int32_t> sums = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    for (int32_t sum = -70000; sum <= 70000; ++sum) sums.push_back(sum);
    for (const TableGrid& grid : {kSigmoidGrid, kLogSigmoidGrid}) {
        // Moving a sum by this much moves its product with the inverse step by close to 2^32, so
        // the wrapped product lands in the table again.
        const int64_t wrapsToZero = (int64_t{1} << 32) / grid.inverseStepQ16;
        for (const int64_t turn : {-3, -1, 1, 2, 3}) {
            for (int64_t sum = turn * wrapsToZero - 20000; sum <= turn * wrapsToZero + 20000; ++sum) {
                sums.push_back(wrap32(sum));
            }
        }
    }
    for (int i = 0; i < 200000; ++i) sums.push_back(wrap32(ran_arr_next(random) * 2 + (i & 1)));
    // The kernels take whole fours, so the 740018 sums gathered here lose their last two.
    sums.resize(sums.size() / kRowsAtOnce * kRowsAtOnce);
    return sums;
}

TEST(Kernels, FourActivationsAgreeWithTheUnitFunctions) {
    const HeapPtr<ranState> random = ran_start(13);
    const std::vector<int32_t> sums = activationSums(*random);
    // Random entries form no curve, so a kernel that ignored the table it was given, or relied on
    // its shape, would give other results.
    const auto ownTable = randomValues<int16_t>(*random, kActivationTableLength);
    const ActivationTable tables[] = {dnnSigmoidTable(), dnnLogSigmoidTable(),
                                      ActivationTable(ownTable.data(), kActivationTableLength)};
    // Runs of one four and of several, so that a kernel that keeps anything from one four to the next shows it.
    constexpr size_t kRunLengths[] = {kRowsAtOnce, 3 * kRowsAtOnce, 16 * kRowsAtOnce};
    for (const ActivationTable table : tables) {
        for (const bool simd : {false, true}) {
            std::vector<int16_t> sigmoids(sums.size()), logSigmoids(sums.size());
            size_t run = 0;
            for (size_t first = 0; first < sums.size(); ++run) {
                // Runs of 4, 12 and 64 take turns. What remains is a multiple of four as well, so
                // a last run cut short is still valid.
                const size_t count = std::min(kRunLengths[run % std::size(kRunLengths)], sums.size() - first);
                selectFourSigmoids(simd)(&sums[first], count, table, &sigmoids[first]);
                selectFourLogSigmoids(simd)(&sums[first], count, table, &logSigmoids[first]);
                first += count;
            }
            for (size_t unit = 0; unit < sums.size(); ++unit) {
                ASSERT_EQ(sigmoids[unit], tableSigmoid(sums[unit], table)) << sums[unit];
                ASSERT_EQ(logSigmoids[unit], tableLogSigmoid(sums[unit], table)) << sums[unit];
            }
        }
    }
}

TEST(Kernels, FloatFormsAreExactOnSmallIntegers) {
    for (size_t count = 0; count <= 21; ++count) {
        std::vector<float> values(count), threes(count, 3);
        for (size_t i = 0; i < count; ++i) values[i] = static_cast<float>(i + 1);
        // The sum 1 + 4 + 9 and so on is 3311 at most, which a float holds exactly.
        const size_t sumOfSquares = count * (count + 1) * (2 * count + 1) / 6;
        for (const bool simd : {false, true}) {
            EXPECT_EQ(selectDotF32(simd)(values.data(), values.data(), count), sumOfSquares);
        }

        addScaled(threes, 2, values);
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(threes[i], 2 * i + 5);
    }
}

TEST(Kernels, MomentumCarriesTheLastStep) {
    std::vector<float> weights = {1, 1, 1, 1}, velocities = {2, 0, 0, -2};
    // A velocity becomes half its old value plus a quarter of a product of the two vectors. For
    // the last weight that is -2 * 0.5 + 0.25 * 2 * 8 = 3, which then takes the weight from 1 to
    // 4.
    EXPECT_EQ(momentumUpdate(weights, std::vector<float>{1, 2}, std::vector<float>{4, 8}, 0.25f, velocities, 0.5f), 4u);
    EXPECT_EQ(velocities, (std::vector<float>{2, 2, 2, 3}));
    EXPECT_EQ(weights, (std::vector<float>{3, 3, 3, 4}));
}

TEST(CpuFeatures, ComeFromTheFirstLineThatListsThem) {
    const test::TempFolder folder;
    const std::string path = folder.file("cpuinfo");
    // The file does not exist yet, which counts as plain.
    EXPECT_EQ(cpuFeatureLevelIn(path.c_str()), kCpuPlain);
    // Feature names must match whole, so sse4_1x and fma4 do not count, and neither does sse4_1 on
    // a model line. The third text lists sse4_1 only on a second flags line, which is not read.
    const std::pair<std::string, CpuLevel> cases[] = {
        {"model : sse4_1 \nflags : sse2 sse4_1 avx\n", kCpuSimd},
        {"flags : fma sse4_1 avx\n", kCpuSimdWithFma},
        {"flags : sse2 sse4_1x fma4 neon \nflags : sse4_1 \n", kCpuPlain},
        {"Features : half neon vfp\n", kCpuSimd},
        {"Features : fp asimd crc32\n", kCpuSimdWithFma},
    };
    for (const auto& [text, level] : cases) {
        test::writeFile(path, test::Bytes(text.begin(), text.end()));
        EXPECT_EQ(cpuFeatureLevelIn(path.c_str()), level) << text;
    }
    EXPECT_STREQ(zynGetAccelerated(),
                 cpuFeatureLevel() != kCpuPlain ? "Using MMX acceleration" : "No SIMD acceleration");
}

}  // namespace
}  // namespace zyn
