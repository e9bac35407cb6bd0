// What a lookup in the anti-speaker data or the feature database finds: runs of frames, one after the other.
#pragma once

#include "acoustic/frontend/feature_rows.h"

namespace zyn {

// A category, and those before and after it or kNoContext.
struct Triplet {
    int16_t left;
    int16_t centre;
    int16_t right;
};
inline constexpr int16_t kNoContext = -1;

// A lookup loosens its demands from pass to pass, and may take a run again in each.
enum class Pass { kBothContexts, kOneContext, kAnyContext };

class FrameRuns {
public:
    explicit FrameRuns(uint16_t dimension) : dimension_(dimension) {}

    // Logs when there is not. Short rows are filled up, so a small damaged file could ask for gigabytes.
    bool hasRoomFor(size_t rows) const;

    void startRun() { starts_.push_back(rowCount_); }

    // A row of another length is logged, and cut or filled up with zeros.
    void addRow(std::span<const int16_t> row);

    void addRun(FeatureRows run);

    size_t runCount() const { return starts_.size(); }
    FeatureRows run(size_t index);
    FeatureRows rows() { return {values_.data(), rowCount_, dimension_, dimension_}; }

    // To a C caller. `runStarts` may be empty; its places beyond the runs get -1.
    void handOut(int16_t**& rowArray, int32_t& rowCount, uint16_t& dimension, std::span<int32_t> runStarts);

    // Likewise, with each row in a block of its own.
    void handOutSeparately(int16_t**& rowArray, int32_t& rowCount, int16_t& dimension);

private:
    HeapVector<int16_t> values_;
    HeapVector<uint32_t> starts_;
    uint32_t rowCount_ = 0;
    uint16_t dimension_;
};

}  // namespace zyn
