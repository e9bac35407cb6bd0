/*
 * Averages two-layer nets of one shape and measures how alike the hidden layers of two nets are.
 * Both jobs work on float copies, so rows with different scales can be added or correlated
 * directly. Averaging checks the whole list before it converts anything, then sums, divides and
 * quantises once at the end. A comparison first rules out nets whose rows cannot be paired, and
 * only then takes correlations, which decide the verdict and whether the scales are compared.
 */
#include "acoustic/netedit/statistics.h"

#include <bit>

#include "acoustic/net/kernels.h"
#include "acoustic/netedit/conversions.h"
#include "acoustic/netedit/joining.h"
#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr size_t kFirstInputs = 2;
constexpr double kSimilarCorrelation = 0.99;

bool matchesFirst(const cnnC& first, const cnnC* net, int index) {
    if (!net) {
        logInfo("Error: cnnList[%d] is NULL\n", index);
        return false;
    }
    for (const int layer : {kInputLayer, kHiddenLayer, kOutputLayer}) {
        if (net->layerSizes[layer] == first.layerSizes[layer]) continue;
        logInfo("Error: cnnList[0]->lsize[%d] = %d, != cnnList[%d] = %d\n", layer, first.layerSizes[layer], index,
                net->layerSizes[layer]);
        return false;
    }
    // Equal layer sizes do not settle this, because a net may hold surplus weights past its
    // layers.
    if (net->weightCount != first.weightCount) {
        logInfo("Error: cnnList[0]->wsz = %d, != cnnList[%d] = %d\n", wrap32(first.weightCount), index,
                wrap32(net->weightCount));
        return false;
    }
    return viewOf(*net).isSound();
}

bool canAverage(std::span<const cnnC* const> nets) {
    if (nets.empty() || !nets.front()) {
        logInfo(nets.empty() ? "Error: cnnList is NULL or of zero length\n" : "Error: first cnnC in list is NULL\n");
        return false;
    }
    // Starting at 0 compares the first net with itself, so only its soundness can fail there.
    for (int index = 0; index < std::ssize(nets); ++index) {
        if (!matchesFirst(*nets.front(), nets[index], index)) return false;
    }
    return true;
}

// Equal vectors count as fully correlated even when they are constant.
double similarity(std::span<const float> x, std::span<const float> y) {
    // Without this, two equal constant rows would get the 0 that pearsonCorrelation gives for no
    // spread.
    return std::ranges::equal(x, y) ? 1 : pearsonCorrelation(x, y);
}

HeapVector<float> firstInputWeights(const LayerView<float>& hidden) {
    HeapVector<float> weights;
    for (size_t unit = 0; unit < hidden.rowCount; ++unit) {
        for (const float weight : hidden.row(unit).first(std::min(kFirstInputs, hidden.rowLength))) {
            weights.push_back(weight);
        }
    }
    return weights;
}

// The highest bit that any hidden scale uses, over the lowest. Scales count as signed here.
uint32_t scaleRangeOf(const cnnC& net) {
    uint32_t bits = 0;
    for (const uint16_t scale : viewOf(net).layer(kHiddenLayer).scales) bits |= static_cast<uint32_t>(wrap16(scale));
    // Scales 0x0100 and 0x0300 combine to 0x0300: highest bit 0x0200, shifted down by 8, gives 2.
    // The test for zero is needed because a shift by 32 would be undefined.
    return bits != 0 ? std::bit_floor(bits) >> std::countr_zero(bits) : 0;
}

}  // namespace

Owned<cnnC> cnnAverage(std::span<const cnnC* const> nets) {
    if (!canAverage(nets)) return nullptr;

    const Owned<nnC> mean = cnnToNnFloat(*nets.front());
    for (const cnnC* net : nets.subspan(1)) addScaled(mean->weightSpan(), 1, cnnToNnFloat(*net)->weightSpan());
    for (float& weight : mean->weightSpan()) weight /= static_cast<float>(nets.size());

    // Surplus weights are not averaged. They come unchanged from the last net, and fit because
    // canAverage found the weight counts equal.
    Owned<cnnC> result = nnFloatToCnn(*mean);
    const std::span<const int8_t> surplus = viewOf(*nets.back()).surplus();
    std::ranges::copy(surplus, result->weightSpan().last(surplus.size()).begin());
    return result;
}

NetComparison cnnCompare(const cnnC& a, const cnnC& b, bool firstInputsApart) {
    // An empty result keeps the defaults: incompatible, scales not compared, both correlations 0.
    if (!viewOf(a).isSound() || !viewOf(b).isSound() || !areCompatible(a, b)) return {};
    NetComparison result{.verdict = CNN_DIFFERENT_HIDDEN};
    if (a.layerSizes[kHiddenLayer] != b.layerSizes[kHiddenLayer]) return result;

    const Owned<nnC> floatA = cnnToNnFloat(a), floatB = cnnToNnFloat(b);
    const LayerView<float> hiddenA = viewOf(*floatA).layer(kHiddenLayer), hiddenB = viewOf(*floatB).layer(kHiddenLayer);
    // Rows of two inputs or fewer are compared whole, since skipping would leave nothing to
    // correlate.
    const size_t skipped = firstInputsApart && hiddenA.rowLength > kFirstInputs ? kFirstInputs : 0;
    double rows = 1;
    for (size_t unit = 0; unit < hiddenA.rowCount; ++unit) {
        // The least similar unit decides: rows at 0.999 and 0.4 give 0.4.
        rows = std::min(rows, similarity(hiddenA.row(unit).subspan(skipped), hiddenB.row(unit).subspan(skipped)));
    }
    // Taken whether or not the first inputs are kept apart, so the verdict depends on it either
    // way.
    const double firstInputs = similarity(firstInputWeights(hiddenA), firstInputWeights(hiddenB));

    result.rowCorrelation = static_cast<float>(rows);
    result.firstInputsCorrelation = static_cast<float>(firstInputs);
    if (rows > kSimilarCorrelation && firstInputs > kSimilarCorrelation) {
        result.verdict = CNN_SIMILAR_HIDDEN;
        result.widerScales = scaleRangeOf(b) > scaleRangeOf(a);
    }
    return result;
}

// Needs y to be at least as long as x.
double pearsonCorrelation(std::span<const float> x, std::span<const float> y) {
    double sumX = 0, sumY = 0, sumXX = 0, sumYY = 0, sumXY = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sumX += x[i];
        sumY += y[i];
        sumXX += double{x[i]} * x[i];
        sumYY += double{y[i]} * y[i];
        sumXY += double{x[i]} * y[i];
    }
    const auto count = static_cast<double>(x.size());
    const double spreadX = count * sumXX - sumX * sumX, spreadY = count * sumYY - sumY * sumY;
    // Constant or empty input has no spread, and rounding may even make it negative, which would
    // turn the root into NaN.
    if (spreadX <= 0 || spreadY <= 0) return 0;
    // For x = 1, 2, 3 and y = 2, 4, 6 the spreads are 6 and 24 and the numerator is 84 - 72 = 12,
    // so the answer is 1.
    return (count * sumXY - sumY * sumX) / std::sqrt(spreadX) / std::sqrt(spreadY);
}

}  // namespace zyn
