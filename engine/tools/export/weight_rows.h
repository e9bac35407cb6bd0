// How both net formats store rows of 8-bit weights: in groups that leave out long runs of zeros at either end, and
// packed into the target's words. The first line that fits a target applies; bytes go from the least significant:
//     kUnpacked              one weight per word, with its sign extended
//     kFamilyOffsetBinary    w0 w2 w1 w3 in a 32-bit value, each plus 128
//     kFamilyInterleaved     w1 w3 w0 w2 in a 32-bit value
//     kLong32                two-layer nets only: w0 w1 w2 w3 in kFamilyLongWords, otherwise w3 w2 w1 w0
//     kPack24                w0 w1 w2 in a 24-bit word
//     any other              w0 w1 in a word
#pragma once

#include <array>

#include "acoustic/net/net_view.h"
#include "tools/export/word_writer.h"

namespace zyn {

using ByteLayer = LayerView<int8_t>;

constexpr size_t roundedUp(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// Neighbouring units that store the same columns. The last columns may lie beyond the row.
struct ColumnGroup {
    size_t startColumn;
    size_t stride;
    size_t firstUnit;
    size_t unitCount;
};

// Starts and strides are multiples of `alignment`.
HeapVector<ColumnGroup> formColumnGroups(const ByteLayer& layer, size_t alignment);

// The two formats disagree on two points, and the targets' loaders with them.
enum class NetFormat { kTwoLayer, kMultiLayer };

class WeightPacker {
public:
    WeightPacker(WordWriter& out, NetFormat format);

    // The group's columns of one row, which is empty for a unit that only pads.
    void writeRow(std::span<const int8_t> row, const ColumnGroup& group);

private:
    void writeValue(uint32_t packed);

    WordWriter& out_;
    size_t weightsPerValue_ = 2;
    std::array<uint8_t, 4> order_ = {0, 1, 2, 3};  // which weight each byte holds, from the least significant
    uint8_t offset_ = 0;                           // added to every weight
    uint8_t filler_ = 0;                           // beyond the row
};

// The platform as net headers name it.
uint16_t platformWord(const EmbeddedTarget& target);

bool multipliesFourAtOnce(const EmbeddedTarget& target);

}  // namespace zyn
