/*
 * Evaluates multi-layer nets with 8-bit, 16-bit or float weights behind one interface. A row
 * passes through setInput, forward and getOutput, which share one activation buffer: features
 * enter at its front, each layer is computed behind the one below, and the outputs are read from
 * its end in the form that the caller asks for. The factories check the net and return null if it
 * fails. Two-layer nets run through the same evaluator by way of a multi-layer record that points
 * at their arrays.
 */
#include "acoustic/net/dnn.h"

#include <cstdio>

#include "acoustic/net/forward.h"

namespace zyn {
namespace {

constexpr float kScoreUnit = 1024;
constexpr float kMinProbability = 1e-5f;

template <class To, class From, class Convert>
bool convertValues(const From* from, size_t count, void* to, Convert convert) {
    std::transform(from, from + count, static_cast<To*>(to), convert);
    return true;
}

constexpr auto unchanged = [](auto value) { return value; };

bool readInput(const netIo& input, std::span<int16_t> units) {
    switch (input.mode) {
        case NET_IO_FIXED:
            return convertValues<int16_t>(static_cast<const int16_t*>(input.data), units.size(), units.data(),
                                          unchanged);
        case NET_IO_FLOAT:
            return convertValues<int16_t>(static_cast<const float*>(input.data), units.size(), units.data(), toQ12);
        default:
            return false;
    }
}

bool readInput(const netIo& input, std::span<float> units) {
    const auto fromQ12 = [](int16_t value) { return value / float{kOneQ12}; };
    switch (input.mode) {
        case NET_IO_FIXED:
            return convertValues<float>(static_cast<const int16_t*>(input.data), units.size(), units.data(), fromQ12);
        case NET_IO_FLOAT:
            return convertValues<float>(static_cast<const float*>(input.data), units.size(), units.data(), unchanged);
        default:
            return false;
    }
}

// A fixed-point net ends in scores and a float net in probabilities. These give each form from either.

float logOf(int16_t score) { return score / kScoreUnit; }
double probabilityOf(int16_t score) { return std::exp(double{logOf(score)}); }
int16_t scoreOf(int16_t score) { return score; }
int16_t probabilityQ10Of(int16_t score) { return saturate16(roundToInt(probabilityOf(score) * kScoreUnit)); }

// The floor keeps the logarithm finite for an output of 0. An output of 0.5 has the logarithm
// -0.6931, and times 1024 that is -709.8, which rounds down to the score -710.
double probabilityOf(float output) { return std::max(output, kMinProbability); }
float logOf(float output) { return static_cast<float>(std::log(probabilityOf(output))); }
int16_t scoreOf(float output) { return saturate16(floorToInt(logOf(output) * kScoreUnit)); }
int16_t probabilityQ10Of(float output) { return saturate16(floorToInt(probabilityOf(output) * kScoreUnit)); }

template <class Value>
bool writeOutput(std::span<const Value> units, const netIo& output) {
    const auto write = [&](auto convert) {
        // The return type of `convert` is the element type written, so it must match the caller's
        // buffer: int16_t for the fixed modes, float for the others. That is why the linear float
        // mode casts its double.
        return convertValues<decltype(convert(Value()))>(units.data(), units.size(), output.data, convert);
    };
    switch (output.mode) {
        case NET_IO_FIXED:
            return write([](Value unit) { return scoreOf(unit); });
        case NET_IO_FLOAT:
            return write([](Value unit) { return logOf(unit); });
        case NET_IO_FIXED_LINEAR:
            return write([](Value unit) { return probabilityQ10Of(unit); });
        case NET_IO_FLOAT_LINEAR:
            return write([](Value unit) { return static_cast<float>(probabilityOf(unit)); });
        default:
            return false;
    }
}

template <class Record>
class Evaluator : public dnn {
public:
    Evaluator(Record& record, Owned<Record> owner)
        : net_(record), owner_(std::move(owner)), activations_(viewOf(record).activationCount()) {}

    int kind() const final { return kDnnKind<Record>; }
    NetShape shape() const final { return viewOf(net_); }
    void* net() const final { return &net_; }
    bool ownsNet() const final { return owner_ != nullptr; }
    // The evaluator still reads the net through net_, so whoever takes it over must keep it alive
    // while the evaluator is in use.
    void disownNet() final { (void)owner_.release(); }

    bool setInput(const netIo& input) final {
        return readInput(input, std::span(activations_).first(shape().featureCount()));
    }

    bool getOutput(const netIo& output) const final {
        // First the whole last layer, then its leading outputs. Taking the last outputCount()
        // units directly would pick the wrong ones wherever that count is smaller than the layer.
        return writeOutput(std::span(activations_).last(shape().sizes.back()).first(shape().outputCount()), output);
    }

    // A pass leaves the features as they are, so it can be repeated with another mask without a
    // new setInput.
    void forward(OutputMask mask) final {
        if constexpr (kDnnKind<Record> == DNN_INT8) {
            dnnForwardInt8(viewOf(net_), activations_, mask);
        } else if constexpr (kDnnKind<Record> == DNN_INT16) {
            dnnForwardInt16(viewOf(net_), activations_, mask);
        } else {
            dnnForwardFloat(viewOf(net_), activations_, mask);
        }
    }

private:
    Record& net_;
    Owned<Record> owner_;
    HeapVector<std::conditional_t<kDnnKind<Record> == DNN_FLOAT, float, int16_t>> activations_;
};

// A multi-layer record whose arrays, all but the flags, are those of a two-layer net.
template <class Record>
struct BorrowedRecord {
    // layerFlags points into this very object, so a copy would still read the flags of its source.
    // The other arrays remain the two-layer net's and must outlive this record.
    template <class TwoLayerNet>
    explicit BorrowedRecord(TwoLayerNet& source) {
        record.layerCount = static_cast<uint16_t>(flags.size());
        record.layerSizes = source.layerSizes;
        record.layerFlags = flags.data();
        record.weightCount = source.weightCount;
        record.weights = source.weights;
        if constexpr (kDnnKind<Record> != DNN_FLOAT) {
            record.scaleCount = source.scaleCount;
            record.scales = source.scales;
        }
    }

    std::array<uint8_t, 3> flags = kTwoLayerFlags<typename Record::Weight>;
    Record record{};
};

// The record is a base, so that it stands before the evaluator that refers to it.
template <class Record>
class TwoLayerEvaluator final : private BorrowedRecord<Record>, public Evaluator<Record> {
public:
    // With a null owner, ownsNet() is false and takeNet gives nothing, as it must: the record is
    // part of this object and cannot be freed by itself.
    template <class TwoLayerNet>
    explicit TwoLayerEvaluator(TwoLayerNet& source)
        : BorrowedRecord<Record>(source), Evaluator<Record>(this->record, nullptr) {}
};

}  // namespace

template <class Record>
HeapPtr<dnn> dnnCreate(Record& net) {
    if (!viewOf(net).isSound()) return nullptr;
    return makeHeap<Evaluator<Record>>(net, nullptr);
}

template <class Record>
HeapPtr<dnn> dnnAdopt(Owned<Record> net) {
    if (!net || !viewOf(*net).isSound()) return nullptr;
    // Taken before the move, which leaves `net` empty.
    Record& record = *net;
    return makeHeap<Evaluator<Record>>(record, std::move(net));
}

template HeapPtr<dnn> dnnCreate(dnnC&);
template HeapPtr<dnn> dnnCreate(dnnS&);
template HeapPtr<dnn> dnnCreate(dnnF&);
template HeapPtr<dnn> dnnAdopt(Owned<dnnC>);
template HeapPtr<dnn> dnnAdopt(Owned<dnnS>);
template HeapPtr<dnn> dnnAdopt(Owned<dnnF>);

HeapPtr<dnn> dnnCreateFromCnn(cnnC& net) {
    const NetView<int8_t> view = viewOf(net);
    if (!view.isSound() || view.scales.size() != view.rowCount()) return nullptr;
    // Scales above 32767 are reported but accepted, since the kernels take them as unsigned.
    reportHugeScales(view.scales);
    return makeHeap<TwoLayerEvaluator<dnnC>>(net);
}

HeapPtr<dnn> dnnCreateFromNn(nnC& net) {
    const NetView<float> view = viewOf(net);
    if (view.weights.size() != view.weightCount()) return nullptr;
    return makeHeap<TwoLayerEvaluator<dnnF>>(net);
}

HeapPtr<dnn> dnnClone(const dnn& evaluator) {
    // The clone owns its net even where the original borrows. It starts with activations of its
    // own, so it needs an input and a pass before its outputs mean anything.
    return visitNet(evaluator, [](const auto& net) { return dnnAdopt(cloneRecord(net)); });
}

void reportHugeScales(std::span<const uint16_t> scales) {
    for (int row = 0; row < std::ssize(scales); ++row) {
        if (scales[row] > INT16_MAX) std::fprintf(stderr, "Oops: %i:%i\n", row, scales[row]);
    }
}

}  // namespace zyn

void dnn::score(const int16_t* features, int16_t* scores, zyn::OutputMask mask) {
    // netIo has one pointer for both directions, hence the cast; readInput only reads through it.
    // NET_IO_FIXED exists in both directions, so neither call can return false here.
    setInput({NET_IO_FIXED, const_cast<int16_t*>(features)});
    forward(mask);
    getOutput({NET_IO_FIXED, scores});
}
