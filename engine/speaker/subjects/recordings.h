// A subject's stored recordings: reading them, and choosing and filling the slot for a new one.
#pragma once

#include "acoustic/frontend/feature_rows.h"
#include "speaker/subjects/subjects.h"

namespace zyn {

// The label of a frame that lies in no segment.
inline constexpr uint16_t kNoCategory = 0xFFFF;

// As many as the heap can list in one block.
inline constexpr int32_t kMaxRecordingCount = 1 << 26;

// Frames in a row that have one label.
struct LabelRun {
    uint16_t label;
    uint32_t length;
};

// A view of a recording as frames of a label and `dimension` features.
class RecordedFrames {
public:
    RecordedFrames(const speakerRecording& recording, uint16_t dimension)
        : values_(spanOf(recording.values, recording.numValues)), stride_(dimension + 1u) {}

    uint32_t count() const { return static_cast<uint32_t>(values_.size() / stride_); }
    uint16_t label(uint32_t frame) const { return static_cast<uint16_t>(values_[size_t{frame} * stride_]); }
    FeatureRows features() const {
        return count() > 0 ? FeatureRows{values_.data() + 1, count(), stride_ - 1, stride_} : FeatureRows{};
    }
    HeapVector<LabelRun> runs() const;

private:
    std::span<int16_t> values_;
    uint32_t stride_;
};

// Adds empty recordings, stamped with the present time, whatever the subject's limit. False, with a line, for too many.
bool appendRecordings(speakerSubject& subject, uint32_t count);

// Adds the frames to the end of a recording, with a label for each.
void appendFrames(speakerRecording& recording, FeatureRows frames, std::span<const uint16_t> labels);

inline constexpr int32_t kSlotRefused = -2;  // the subject is full of recordings that are no worse
inline constexpr int32_t kSlotError = -3;    // logged

// The index of the recording that is to take new frames, with its new score and time stamp; or one of the above.
int32_t addRecordingSlot(speakerSubject& subject, int16_t score, bool force);

// Takes a slot and makes these frames its contents. Answers like addRecordingSlot.
int32_t saveRecording(speakerSubject& subject, FeatureRows frames, std::span<const uint16_t> labels, int16_t score,
                      bool force);

}  // namespace zyn
