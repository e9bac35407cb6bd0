#include "acoustic/net/net_view.h"

namespace zyn {
namespace {

// Far beyond any real net. Empty layers let a small file claim huge ones between them without storing a weight.
constexpr size_t kMaxActivations = size_t{1} << 24;

}  // namespace

size_t NetShape::rowsBelow(size_t layer) const {
    size_t rows = 0;
    for (size_t below = 1; below < layer; ++below) rows += unitCount(below);
    return rows;
}

uint64_t NetShape::weightsBelow(size_t layer) const {
    uint64_t weights = 0;
    for (size_t below = 1; below < layer; ++below) weights += uint64_t{sizes[below - 1]} * unitCount(below);
    return weights;
}

size_t NetShape::activationsBelow(size_t layer) const {
    size_t activations = 0;
    for (const uint16_t size : sizes.first(layer)) activations += size;
    return activations;
}

bool NetShape::isSound() const {
    return !sizes.empty() && flags.size() == sizes.size() && activationCount() <= kMaxActivations;
}

}  // namespace zyn
