/*
 * Cuts a layer of 8-bit weights into runs of neighbouring rows that share a window of columns, and
 * packs the rows of such a window into target words. formColumnGroups calls groupFrom until the
 * rows are used up, and each group tells writeRow which columns to emit. The packer picks its
 * layout once, in the constructor. writeRow steps by whole values, so a stride that is no multiple
 * of weightsPerValue_ would add columns past the group's end.
 */
#include "tools/export/weight_rows.h"

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

// A shorter run of zeros is not worth leaving out, and a smaller difference not worth a new group.
constexpr size_t kMinZeroRun = 65;

size_t zeroRun(auto first, auto last) {
    const auto length =
        static_cast<size_t>(std::find_if(first, last, [](int8_t weight) { return weight != 0; }) - first);
    return length >= kMinZeroRun ? length : 0;
}

size_t rowLeadingZeros(std::span<const int8_t> row) { return zeroRun(row.begin(), row.end()); }
size_t rowTrailingZeros(std::span<const int8_t> row) { return zeroRun(row.rbegin(), row.rend()); }

ColumnGroup groupFrom(const ByteLayer& layer, size_t firstUnit, size_t alignment) {
    const size_t openingLead = rowLeadingZeros(layer.row(firstUnit));
    size_t lead = openingLead;
    size_t trail = layer.rowLength;
    size_t unit = firstUnit;
    for (; unit < layer.rowCount; ++unit) {
        const size_t unitLead = rowLeadingZeros(layer.row(unit));
        // Rows are measured against the opening row, not the shrinking `lead`. If that has 100
        // zeros, a row with 160 stays, while one with 40 counts as 0 and ends the group. The
        // opening row differs from itself by 0, so unitCount is at least 1, which formColumnGroups
        // needs to advance.
        if (std::max(unitLead, openingLead) - std::min(unitLead, openingLead) >= kMinZeroRun) break;
        lead = std::min(lead, unitLead);
        trail = std::min(trail, rowTrailingZeros(layer.row(unit)));
    }
    // Rounding down loses no weight. With 200 columns, lead 70, trail 66 and alignment 4, the
    // start is 68, the end 134 and the stride 68.
    const size_t start = lead / alignment * alignment;
    const size_t end = std::max(start, layer.rowLength - trail);  // in rows of zeros the two runs overlap
    return {start, roundedUp(end - start, alignment), firstUnit, unit - firstUnit};
}

}  // namespace

HeapVector<ColumnGroup> formColumnGroups(const ByteLayer& layer, size_t alignment) {
    HeapVector<ColumnGroup> groups;
    for (size_t unit = 0; unit < layer.rowCount; unit += groups.back().unitCount) {
        groups.push_back(groupFrom(layer, unit, alignment));
    }
    return groups;
}

WeightPacker::WeightPacker(WordWriter& out, NetFormat format) : out_(out) {
    const EmbeddedTarget& target = out.target();
    if (target.has(kUnpacked)) {
        weightsPerValue_ = 1;
    } else if (target.family == kFamilyOffsetBinary) {
        weightsPerValue_ = 4;
        order_ = {0, 2, 1, 3};
        offset_ = 0x80;
        // Under the offset a weight of 0 becomes 0x80; two-layer nets pad with a plain 0 byte
        // instead.
        filler_ = format == NetFormat::kMultiLayer ? offset_ : 0;
    } else if (target.family == kFamilyInterleaved) {
        weightsPerValue_ = 4;
        order_ = {1, 3, 0, 2};
    } else if (target.has(kLong32) && format == NetFormat::kTwoLayer) {
        weightsPerValue_ = 4;
        if (target.family != kFamilyLongWords) order_ = {3, 2, 1, 0};
    } else if (target.has(kPack24)) {
        weightsPerValue_ = 3;
    }
}

void WeightPacker::writeRow(std::span<const int8_t> row, const ColumnGroup& group) {
    for (size_t first = group.startColumn; first < group.startColumn + group.stride; first += weightsPerValue_) {
        uint32_t packed = 0;
        for (size_t byte = 0; byte < weightsPerValue_; ++byte) {
            const size_t column = first + order_[byte];
            // The cast keeps a negative weight's sign bits out of the bytes above. In
            // kFamilyInterleaved, weights 1 2 3 4 give 0x03010402.
            packed |= uint32_t{column < row.size() ? static_cast<uint8_t>(row[column] + offset_) : filler_} << 8 * byte;
        }
        writeValue(packed);
    }
}

void WeightPacker::writeValue(uint32_t packed) {
    if (weightsPerValue_ == 4) return out_.writeTargetLong(packed);
    const size_t unusedBits = 32 - 8 * weightsPerValue_;
    // Takes the sign from the topmost weight: a lone 0xFE becomes -2.
    const int32_t signExtended = wrap32(packed << unusedBits) >> unusedBits;
    const bool fillsWord24 = weightsPerValue_ == 3 || (weightsPerValue_ == 1 && out_.target().has(kWord24));
    if (fillsWord24) return out_.writeInt24(signExtended);
    out_.writeTargetWord(signExtended);
}

uint16_t platformWord(const EmbeddedTarget& target) {
    constexpr uint16_t kUnpackedMark = 0x8000;
    return target.letters() | (target.has(kUnpacked) ? kUnpackedMark : 0);
}

bool multipliesFourAtOnce(const EmbeddedTarget& target) {
    return target.family == kFamilyOffsetBinary || target.family == kFamilyInterleaved;
}

}  // namespace zyn
