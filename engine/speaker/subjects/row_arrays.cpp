/*
 * Copies frames between arrays of row pointers and contiguous blocks. Each function returns memory
 * of its own except storedRows, whose result points into the values it was given.
 */
#include "speaker/subjects/row_arrays.h"

#include "runtime/records/record.h"

namespace zyn {

FrameBlock gatherRows(const int16_t* const* rows, uint32_t count, uint32_t width) {
    FrameBlock block(count, width);
    for (uint32_t row = 0; row < count; ++row) std::copy_n(rows[row], width, block.rows()[row].begin());
    return block;
}

FrameBlock gatherRows(FeatureRows rows) {
    FrameBlock block(rows.count, rows.width);
    for (uint32_t row = 0; row < rows.count; ++row) std::ranges::copy(rows[row], block.rows()[row].begin());
    return block;
}

// A matrix said to have 100 rows of 24 but with only 1200 values yields 50 rows; a size of zero or
// less yields none.
FeatureRows storedRows(std::span<int16_t> values, int32_t count, int32_t width) {
    if (count <= 0 || width <= 0) return {};
    const auto stride = static_cast<uint32_t>(width);
    return {values.data(), static_cast<uint32_t>(std::min<size_t>(count, values.size() / stride)), stride, stride};
}

// The rows lie one after another in a single block, which starts at array[0].
int16_t** newRowArray(FeatureRows rows) {
    int16_t** array = newArray<int16_t*>(rows.count);
    int16_t* place = newArray<int16_t>(size_t{rows.count} * rows.width);
    for (uint32_t row = 0; row < rows.count; ++row) {
        array[row] = place;
        place = std::ranges::copy(rows[row], place).out;
    }
    return array;
}

int16_t** newSeparateRows(FeatureRows rows) {
    int16_t** array = newArray<int16_t*>(rows.count);
    for (uint32_t row = 0; row < rows.count; ++row) array[row] = newArrayFrom(rows[row]);
    return array;
}

}  // namespace zyn
