// Frames at the C boundary, where they are arrays of row pointers, and in stored records. Inside they are FeatureRows.
#pragma once

#include "acoustic/frontend/feature_rows.h"

namespace zyn {

// The most feature values that one block of the heap holds. Counts from callers are checked against it.
inline constexpr uint64_t kMaxBlockValues = INT32_MAX / sizeof(int16_t);

FrameBlock gatherRows(const int16_t* const* rows, uint32_t count, uint32_t width);
FrameBlock gatherRows(FeatureRows rows);

// The rows of a stored matrix. Its sizes may come from a file, so no more rows are trusted than there are values for.
FeatureRows storedRows(std::span<int16_t> values, int32_t count, int32_t width);

// Copies for a caller to own, null for no rows: all rows in one block, or each in a block of its own.
[[nodiscard]] int16_t** newRowArray(FeatureRows rows);
[[nodiscard]] int16_t** newSeparateRows(FeatureRows rows);

}  // namespace zyn
