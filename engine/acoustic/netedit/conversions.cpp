/*
 * Turns nets from one weight kind or record into another. A change of weight kind goes through
 * convertWeights, which reads each row as real numbers and writes it to a NetDraft, with a scale
 * chosen per row when the target is integral. A change of record alone goes through repack, which
 * keeps the weights as they are stored. A draft is filled in a fixed order: the layers first, then
 * the rows from the lowest layer up, then the surplus, and finish last. dnnCreateRandom fills a
 * draft the same way, but from a random generator.
 */
#include "acoustic/netedit/conversions.h"

#include "acoustic/net/net_draft.h"
#include "runtime/base/random.h"

namespace zyn {
namespace {

// The stored weight that stands for its row's bound.
template <class Weight>
constexpr int kFullWeight = sizeof(Weight) == 1 ? 127 : 4096;

// The quantisers differ in small ways, and each has made stored models.
enum class Quantiser {
    kClipping,   // bounds a row near its bulk, so that outliers saturate
    kWholeRow,   // bounds a row at its largest weight; divides in single precision
    kSpeakerRow  // likewise, but in double precision and over all 256 values
};

// Rounding up keeps the stored bound from falling below the real one, so the largest weight does
// not pass the full weight. A bound too large for 16 bits saturates.
uint16_t scaleOfBound(double bound) { return saturate<uint16_t>(truncateToInt(std::ceil(kScaleOfOne * bound))); }

// For kClipping the bound is the smaller of the largest magnitude and the mean magnitude plus
// three standard deviations. Take 99 weights of 0.1 and one of 5: the mean is 0.149 and the
// deviation about 0.488, so the bound is about 1.61 and not 5.
uint16_t scaleOfRow(std::span<const float> row, Quantiser quantiser) {
    double largest = 0, sum = 0, sumOfSquares = 0;
    for (const double weight : row) {
        largest = std::max(largest, std::abs(weight));
        sum += std::abs(weight);
        sumOfSquares += weight * weight;
    }
    const uint16_t scale = scaleOfBound(largest);
    // The scale is 0 for an empty or all-zero row. Returning here also keeps the mean below from
    // dividing by an empty row's size.
    if (quantiser != Quantiser::kClipping || scale == 0) return scale;

    const double mean = sum / row.size();
    // When all magnitudes are nearly equal, rounding can push the difference just below 0, and its
    // square root would be NaN without the max.
    const double bulk = mean + 3 * std::sqrt(std::max(sumOfSquares / row.size() - mean * mean, 0.0));
    return scale > kScaleOfOne * bulk ? scaleOfBound(bulk) : scale;
}

// For 8-bit weights, a weight of 1.5 under a bound of 2 gives 127 * 1.5 / 2 = 95.25, stored as 95,
// where kSpeakerRow gives 128 * 1.5 / 2 = 96. Only kSpeakerRow can reach -128, since the clamp for
// the others is symmetric.
template <class Weight>
Weight quantiseWeight(float weight, float bound, Quantiser quantiser) {
    constexpr int kLimit = std::numeric_limits<Weight>::max();
    if (quantiser == Quantiser::kSpeakerRow) return saturate<Weight>(roundToInt(128.0 * weight / bound));
    const double steps = quantiser == Quantiser::kWholeRow ? kFullWeight<Weight> * weight / bound
                                                           : kFullWeight<Weight> * double{weight} / bound;
    // The limit is that of the type, not the full weight. An 8-bit outlier stops at its row's
    // bound, but a 16-bit one may go to 32767 / 4096, nearly 8 times the bound.
    return static_cast<Weight>(std::clamp(roundToInt(steps), -kLimit, kLimit));
}

template <class Weight>
void addRealRow(NetDraft<Weight>& draft, std::span<const float> row, Quantiser quantiser) {
    if constexpr (std::is_integral_v<Weight>) {
        const uint16_t scale = scaleOfRow(row, quantiser);
        const std::span<Weight> stored = draft.addRow(row.size(), scale);
        // A bound of 0 would be a division by zero in quantiseWeight, so the row is left as addRow
        // gave it.
        if (scale == 0) return;
        // The bound is taken back from the rounded scale and not from the row's real maximum,
        // because the stored scale is all that realRow has when it reads the weights again.
        const float bound = scale / float{kScaleOfOne};
        for (size_t i = 0; i < row.size(); ++i) stored[i] = quantiseWeight<Weight>(row[i], bound, quantiser);
    } else {
        std::ranges::copy(row, draft.addRow(row.size(), 0).begin());
    }
}

template <class Weight>
HeapVector<float> realRow(const LayerView<Weight>& layer, size_t unit) {
    // The inverse of the quantising step: an 8-bit weight of 127 gives back the row's whole bound,
    // scale / kScaleOfOne. Float weights pass through with a step of 1.
    const float step = std::is_integral_v<Weight> ? layer.scale(unit) / float{kScaleOfOne * kFullWeight<Weight>} : 1;
    HeapVector<float> row;
    row.reserve(layer.rowLength);
    for (const Weight weight : layer.row(unit)) row.push_back(weight * step);
    return row;
}

// Weights that no layer uses keep their values in a multi-layer net, as far as they fit, and are 0 in a two-layer net.
template <class Record, class From>
void addSurplus(NetDraft<typename Record::Weight>& draft, std::span<const From> surplus) {
    using To = typename Record::Weight;
    // The space is added whatever the record, so the draft holds as many surplus weights as the
    // source even where no value is carried over.
    const std::span<To> converted = draft.addWeights(surplus.size());
    if constexpr (kIsMultiLayer<Record> && std::is_integral_v<To>) {
        std::ranges::transform(surplus, converted.begin(),
                               [](From value) { return saturate<To>(truncateToInt(value)); });
    } else if constexpr (kIsMultiLayer<Record>) {
        std::ranges::copy(surplus, converted.begin());
    }
}

// Every change of weight kind: each row becomes real numbers, and those become the new kind.
template <class Record, class From>
Owned<Record> convertWeights(const NetView<From>& net, Quantiser quantiser = Quantiser::kWholeRow) {
    using To = typename Record::Weight;
    if (!net.isSound()) return nullptr;

    NetDraft<To> draft;
    draft.addLayersOf(net, net.layerCount());
    // Only a step between float and fixed point exchanges sigmoid and log-sigmoid outputs. Between
    // 8 and 16 bits neither of these lines applies.
    if (std::is_integral_v<To> && !std::is_integral_v<From>) draft.switchOutputActivation(ACT_SIGMOID, ACT_LOG_SIGMOID);
    if (!std::is_integral_v<To> && std::is_integral_v<From>) draft.switchOutputActivation(ACT_LOG_SIGMOID, ACT_SIGMOID);
    for (size_t index = 1; index < net.layerCount(); ++index) {
        const LayerView<From> layer = net.layer(index);
        for (size_t unit = 0; unit < layer.rowCount; ++unit) addRealRow(draft, realRow(layer, unit), quantiser);
    }
    addSurplus<Record>(draft, net.surplus());
    return draft.template finish<Record>();
}

// The same weights in another record.
template <class Record>
Owned<Record> repack(const NetView<typename Record::Weight>& net) {
    return net.isSound() ? NetDraft(net).template finish<Record>() : nullptr;
}

template <class Record>
const Record* twoLayerNetOf(const dnn& evaluator) {
    const Record* net = netAs<Record>(evaluator);
    return net && viewOf(*net).hasTwoLayerShape() ? net : nullptr;
}

}  // namespace

Owned<dnnF> dnnCreateRandom(const NetShape& shape, int32_t seed) {
    // Checked before anything is allocated. The limit comes to 268435455 weights, just under 1 GiB
    // of floats.
    if (shape.weightCount() > INT32_MAX / sizeof(float) / 2) return nullptr;
    const HeapPtr<ranState> random = ran_start(seed);

    NetDraft<float> draft;
    draft.addLayersOf(shape, shape.layerCount());
    for (size_t layer = 1; layer < shape.layerCount(); ++layer) {
        const size_t fanIn = shape.sizes[layer - 1];
        // Weights are spread evenly over about plus or minus 3 / sqrt(fanIn), so that wider layers
        // start with smaller weights: a fan-in of 9 gives -1 to 1, and 900 gives -0.1 to 0.1. The
        // fan-in counts the bias unit.
        const double inverseRange = std::sqrt(static_cast<double>(fanIn)) / 3;
        for (float& weight : draft.addWeights(shape.unitCount(layer) * fanIn)) {
            weight = static_cast<float>((2.0 * ran_arr_next(*random) / kRandomModulus - 1) / inverseRange);
        }
    }
    return draft.finish<dnnF>();
}

HeapPtr<dnn> dnnConvert(const dnn& evaluator, int kind) {
    // A clone keeps the stored weights exactly, where quantising them again could shift them.
    if (kind == evaluator.kind()) return dnnClone(evaluator);
    // Between the fixed-point kinds nothing more is clipped.
    const Quantiser quantiser = evaluator.kind() == DNN_FLOAT ? Quantiser::kClipping : Quantiser::kWholeRow;
    return visitNet(evaluator, [&](const auto& net) -> HeapPtr<dnn> {
        if (kind == DNN_INT8) return dnnAdopt(convertWeights<dnnC>(viewOf(net), quantiser));
        if (kind == DNN_INT16) return dnnAdopt(convertWeights<dnnS>(viewOf(net), quantiser));
        return kind == DNN_FLOAT ? dnnAdopt(convertWeights<dnnF>(viewOf(net))) : nullptr;
    });
}

Owned<dnnC> dnnQuantize8(const dnnF& net) { return convertWeights<dnnC>(viewOf(net), Quantiser::kClipping); }

Owned<nnC> cnnToNnFloat(const cnnC& net) { return convertWeights<nnC>(viewOf(net)); }
Owned<nnC> innToNnFloat(const innC& net) { return convertWeights<nnC>(viewOf(net)); }
Owned<cnnC> nnFloatToCnn(const nnC& net) { return convertWeights<cnnC>(viewOf(net)); }
Owned<innC> nnFloatToInn(const nnC& net) { return convertWeights<innC>(viewOf(net)); }
Owned<cnnC> speakerNnToCnn(const nnC& net) { return convertWeights<cnnC>(viewOf(net), Quantiser::kSpeakerRow); }

// Keeps the scales, so a full weight of 4096 becomes 128.
Owned<cnnC> innToCnn(const innC& net) {
    const NetView<int16_t> source = viewOf(net);
    if (!source.isSound()) return nullptr;
    HeapVector<int8_t> weights(source.weights.size());
    // The shift divides by 32: 1000 becomes 31, and 4096 becomes 128, which saturates to 127. The
    // loop ends at the weights that layers use, so surplus ones stay 0 in the new net.
    for (size_t i = 0; i < source.weightCount(); ++i) weights[i] = saturate8(roundShift(source.weights[i], 5));
    return repack<cnnC>({{source.sizes, source.flags}, source.scales, weights});
}

Owned<dnnC> cnnToDnn(const cnnC& net) {
    const NetView<int8_t> source = viewOf(net);
    // The counts must match exactly, so a net with spare weights or scales is refused here, though
    // repack itself would carry on with any sound net.
    if (source.scales.size() != source.rowCount() || source.weights.size() != source.weightCount()) return nullptr;
    reportHugeScales(source.scales);
    return repack<dnnC>(source);
}

Owned<dnnF> nnFloatToDnn(const nnC& net) { return repack<dnnF>(viewOf(net)); }

Owned<nnC> dnnToNnFloat(const dnn& evaluator) {
    // A float net only changes its record and loses nothing, while an 8-bit one is turned into
    // real numbers. Any other kind or shape gives null.
    if (const dnnF* net = twoLayerNetOf<dnnF>(evaluator)) return repack<nnC>(viewOf(*net));
    const dnnC* net = twoLayerNetOf<dnnC>(evaluator);
    return net ? convertWeights<nnC>(viewOf(*net)) : nullptr;
}

Owned<cnnC> dnnToCnn(const dnn& evaluator) {
    // An 8-bit net of the wrong shape ends here with null. A float net is quantised with clipping
    // first, unlike in nnFloatToCnn, so the same weights can give different 8-bit nets by the two
    // ways.
    if (const dnnC* net = netAs<dnnC>(evaluator)) return dnnDowngradeToCnn(*net);
    const dnnF* net = twoLayerNetOf<dnnF>(evaluator);
    const Owned<dnnC> quantised = net ? dnnQuantize8(*net) : nullptr;
    return quantised ? dnnDowngradeToCnn(*quantised) : nullptr;
}

Owned<cnnC> dnnDowngradeToCnn(const dnnC& net) {
    return viewOf(net).hasTwoLayerShape() ? repack<cnnC>(viewOf(net)) : nullptr;
}

}  // namespace zyn
