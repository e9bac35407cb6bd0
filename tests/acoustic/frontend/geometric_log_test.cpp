// The fast logarithm of band powers against the plain search and division, which it has to match bit for bit.
#include <gtest/gtest.h>

#include <algorithm>

#include "acoustic/frontend/geometric_log.h"
#include "runtime/base/random.h"
#include "runtime/objects/owned.h"
#include "support/front_ends.h"

namespace zyn::test {
namespace {

constexpr uint32_t kExhaustiveBelow = 1u << 24;
constexpr int32_t kExponents[] = {-40, -24, -1, 0, 1, 23, 24, 90};

// Every abscissa shifted to each octave, with its neighbours; every start of a stretch of a power of two divided into
// sixteenths, with its neighbours; and offsets on either side of each count of halvings.
std::vector<uint32_t> awkwardMantissas(std::span<const uint32_t> powers) {
    std::vector<uint32_t> mantissas = {0, 1, 2, 3, UINT32_MAX, UINT32_MAX - 1, 1u << 31};
    const auto addAround = [&](uint64_t centre) {
        for (int64_t nearby = -2; nearby <= 2; ++nearby) {
            if (centre + nearby <= UINT32_MAX) mantissas.push_back(static_cast<uint32_t>(centre + nearby));
        }
    };
    for (const uint32_t power : powers) {
        for (int shift = 0; shift < 32; ++shift) addAround(uint64_t{power} << shift);
        for (int halvings = 0; halvings < 12; ++halvings) addAround(power + (((uint64_t{1} << 20) + 1) << halvings));
    }
    for (int top = 0; top < 32; ++top) {
        for (uint64_t sixteenth = 0; sixteenth < 16; ++sixteenth) addAround((16 + sixteenth) << top >> 4);
    }
    return mantissas;
}

// Counts the mantissas at which the two forms part, for each of the exponents.
size_t countDifferences(const MfccConfig& config, const GeometricLog& log, std::span<const uint32_t> mantissas) {
    size_t differences = 0;
    for (const uint32_t mantissa : mantissas) {
        for (const int32_t exponent : kExponents) {
            differences += log({mantissa, exponent}) != interpolatedLog(config, {mantissa, exponent});
        }
    }
    return differences;
}

std::vector<uint32_t> randomMantissas(size_t count) {
    const HeapPtr<ranState> random = ran_start(11);
    std::vector<uint32_t> mantissas(count);
    for (uint32_t& mantissa : mantissas) {
        const int bits = 1 + static_cast<int>(ran_arr_next(*random) % 32);  // as many small values as large
        mantissa = static_cast<uint32_t>(ran_arr_next(*random)) >> (32 - bits);
    }
    return mantissas;
}

TEST(GeometricLog, EqualsThePlainFormForTheBuiltTable) {
    const auto config = makeMfccConfig(0);
    const GeometricLog log(*config);
    ASSERT_TRUE(log.isFast());

    size_t differences = 0;
    for (uint32_t mantissa = 0; mantissa < kExhaustiveBelow; ++mantissa) {
        differences += log({mantissa, 0}) != interpolatedLog(*config, {mantissa, 0});
    }
    EXPECT_EQ(differences, 0u) << "below 2^24";
    EXPECT_EQ(countDifferences(*config, log, awkwardMantissas(config->powerSpan())), 0u) << "at the edges";
    EXPECT_EQ(countDifferences(*config, log, randomMantissas(1 << 20)), 0u) << "at random";
}

// A table that breaks what the fast form relies on must leave the plain form in charge.
TEST(GeometricLog, TablesThatTheShortcutCannotServeKeepThePlainForm) {
    const struct {
        const char* what;
        void (*tamper)(MfccConfig&);
    } kTamperings[] = {
        {"abscissae out of order",
         [](MfccConfig& config) { std::swap(config.powerTable[100], config.powerTable[101]); }},
        {"two abscissae in one stretch",
         [](MfccConfig& config) { config.powerTable[100] = config.powerTable[101] - 1; }},
        {"a falling logarithm",
         [](MfccConfig& config) { config.logTable[100] = static_cast<int16_t>(config.logTable[101] + 5); }},
        {"a rise that wraps",
         [](MfccConfig& config) { config.logTable[179] = static_cast<int16_t>(config.logTable[178] + 8000); }},
        {"the last abscissa at 2", [](MfccConfig& config) { config.logTableLength = 5; }},
        {"a first abscissa above 2, which the smallest mantissas lie below",
         [](MfccConfig& config) {
             for (uint32_t& power : config.powerSpan()) power = std::max(power, 3u);
         }},
    };
    const auto built = makeMfccConfig(0);
    const auto mantissas = awkwardMantissas(built->powerSpan());
    for (const auto& [what, tamper] : kTamperings) {
        const auto config = cloneRecord(*built);
        tamper(*config);
        const GeometricLog log(*config);
        EXPECT_FALSE(log.isFast()) << what;
        EXPECT_EQ(countDifferences(*config, log, mantissas), 0u) << what;
    }
}

}  // namespace
}  // namespace zyn::test
