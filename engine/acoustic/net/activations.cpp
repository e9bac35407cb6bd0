#include "acoustic/net/activations.h"

namespace zyn {
namespace {

using TableEntries = std::array<int16_t, kActivationTableLength>;

constexpr int32_t kOneQ11 = 2048;
constexpr int32_t kLn2Q13 = 5678;
constexpr int32_t kLogFloorQ13 = -94314;

TableEntries tabulate(double (*valueAt)(int entry)) {
    TableEntries entries;
    for (int entry = 0; entry < std::ssize(entries); ++entry) entries[entry] = wrap16(roundToInt(valueAt(entry)));
    return entries;
}

double logistic(double sum) { return 1 / (1 + std::exp(-sum)); }

// The middles of 64 intervals from -1 to 0.
ActivationTable fixExpTable() {
    static const TableEntries table = tabulate([](int entry) { return kOneQ11 * std::exp((entry - 63.5) / 64); });
    return table;
}

// The middles of 64 intervals from 1 to 2.
ActivationTable fixLogTable() {
    static const TableEntries table = tabulate([](int entry) { return kOneQ13 * std::log(1 + (entry + 0.5) / 64); });
    return table;
}

// Neighbouring entries lie 4/29 apart on the axis of the sums for the sigmoid, and 2/23 for the log-sigmoid. The grids'
// Q12 steps round these (4096 * 4 / 29 is 564.97, 4096 * 2 / 23 is 356.17), but the tables are sampled at the
// fractions themselves, and so are those that two-layer nets store. Trained models rely on both.
struct Spacing {
    double numerator;
    double denominator;
};
constexpr Spacing kSigmoidSpacing = {4, 29};
constexpr Spacing kLogSigmoidSpacing = {2, 23};

double sumAt(int entry, Spacing spacing) {
    return (entry - TableGrid::kZeroEntry) * spacing.numerator / spacing.denominator;
}

// The sigmoid interpolates to Q24, the log-sigmoid to a score times 1024, which is Q20.
constexpr double kOneQ20 = 1 << 20;

}  // namespace

ActivationTable dnnSigmoidTable() {
    static const TableEntries table =
        tabulate([](int entry) { return logistic(sumAt(entry, kSigmoidSpacing)) * kOneQ24 / kSigmoidGrid.stepQ12; });
    return table;
}

ActivationTable dnnLogSigmoidTable() {
    static const TableEntries table = tabulate([](int entry) {
        return std::log(logistic(sumAt(entry, kLogSigmoidSpacing))) * kOneQ20 / kLogSigmoidGrid.stepQ12;
    });
    return table;
}

int32_t fixExp(int32_t valueQ11) {
    constexpr int32_t kBeyondLastEntry = 2064;
    int64_t magnitude = std::max<int64_t>(-int64_t{valueQ11}, 0);
    int halvings = 0;
    for (; magnitude > kOneQ11; magnitude >>= 1) ++halvings;

    // The interpolation runs upwards while the function falls. Stored models were tuned with it.
    const ActivationTable table = fixExpTable();
    const int entry = 63 - static_cast<int>(magnitude >> 5);
    const int32_t lower = table[std::max(entry, 0)];
    const int32_t upper = entry < 63 ? table[entry + 1] : kBeyondLastEntry;
    int32_t result = lower + (((upper - lower) * static_cast<int32_t>(magnitude & 31)) >> 5);
    for (; halvings > 0; --halvings) result = (result * result) >> 11;
    return result;
}

int32_t fixLog(int32_t valueQ13) {
    if (valueQ13 <= 0) return kLogFloorQ13;
    if (valueQ13 > 2 * kOneQ13) return kLn2Q13;
    int doublings = 0;
    for (; valueQ13 < kOneQ13; valueQ13 *= 2) ++doublings;
    const int intervals = (valueQ13 - kOneQ13) >> 7;
    return (intervals > 0 ? fixLogTable()[intervals - 1] : 0) - kLn2Q13 * doublings;
}

float dnnSigmoid(double sum) { return static_cast<float>(logistic(std::clamp(sum, -kMaxFloatSum, kMaxFloatSum))); }

}  // namespace zyn
