/*
 * Collects frames as rows of one width in a single block, notes the row at which each run starts,
 * and copies the result into arrays for C callers. addRow doesn't open a run, so startRun has to
 * come before a run's first row.
 */
#include "speaker/impostors/frame_runs.h"

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "speaker/subjects/refusal.h"
#include "speaker/subjects/row_arrays.h"

namespace zyn {

bool FrameRuns::hasRoomFor(size_t rows) const {
    constexpr uint64_t kMaxValues = 1 << 23;  // most of an hour of usual frames
    // Counted in 64 bits so the product can't wrap. At dimension 39 there is room for 215092 rows.
    return (uint64_t{rowCount_} + rows) * dimension_ <= kMaxValues || refuse("Error: too many frames found\n");
}

void FrameRuns::addRow(std::span<const int16_t> row) {
    if (row.size() != dimension_) logInfo("ERROR: feat lengths not same: %d != %d\n", dimension_, wrap32(row.size()));
    // The new places start as zeros, which fills up a short row.
    values_.resize(values_.size() + dimension_);
    std::copy_n(row.begin(), std::min<size_t>(row.size(), dimension_), values_.end() - dimension_);
    ++rowCount_;
}

void FrameRuns::addRun(FeatureRows run) {
    startRun();
    for (uint32_t row = 0; row < run.count; ++row) addRow(run[row]);
}

FeatureRows FrameRuns::run(size_t index) {
    // The last run has no successor and ends with the rows: for starts 0 and 3 and 8 rows, run 1
    // is rows 3 to 7.
    const uint32_t end = index + 1 < starts_.size() ? starts_[index + 1] : rowCount_;
    return rows().slice(starts_[index], end - starts_[index]);
}

void FrameRuns::handOut(int16_t**& rowArray, int32_t& rowCount, uint16_t& dimension, std::span<int32_t> runStarts) {
    rowArray = newRowArray(rows());
    rowCount = wrap32(rowCount_);
    dimension = dimension_;
    for (size_t run = 0; run < runStarts.size(); ++run) runStarts[run] = run < runCount() ? wrap32(starts_[run]) : -1;
}

void FrameRuns::handOutSeparately(int16_t**& rowArray, int32_t& rowCount, int16_t& dimension) {
    rowArray = newSeparateRows(rows());
    rowCount = wrap32(rowCount_);
    dimension = wrap16(dimension_);
}

}  // namespace zyn
