// How both net formats store rows of 8-bit weights: in groups that leave out long runs of zeros at either end, and
// packed into the target's words.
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
