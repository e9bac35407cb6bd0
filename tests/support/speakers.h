// Speaker objects for tests, and frames in the forms that the speaker calls take and give.
#pragma once

#include <vector>

#include "speaker/subjects/recordings.h"
#include "support/log_capture.h"
#include "zyn/zyn.h"

namespace zyn::test {

using Frames = std::vector<std::vector<int16_t>>;
using Labels = std::vector<int16_t>;

// With subject 1, who may have 8 recordings.
inline Owned<Speaker> makeSpeaker(int16_t dimension, uint32_t ringFrames = 100) {
    return Owned<Speaker>(Speaker_create(1, 8, ringFrames, 200, dimension));
}

inline std::vector<int16_t*> rowPointers(Frames& frames) {
    std::vector<int16_t*> rows;
    for (std::vector<int16_t>& frame : frames) rows.push_back(frame.data());
    return rows;
}

// Copies and frees the rows that a call handed out.
enum class RowBlocks { kOne, kOnePerRow };
inline Frames takeRows(int16_t** rows, size_t count, size_t dimension, RowBlocks blocks = RowBlocks::kOne) {
    Frames frames;
    for (size_t row = 0; row < count; ++row) frames.emplace_back(rows[row], rows[row] + dimension);
    for (size_t row = 0; row < count && (row == 0 || blocks == RowBlocks::kOnePerRow); ++row) zynFree(rows[row]);
    zynFree(rows);
    return frames;
}

// Frames of one value each, which say where they came from.
inline Frames framesOfValues(const std::vector<int16_t>& values) {
    Frames frames;
    for (const int16_t value : values) frames.push_back({value});
    return frames;
}

inline int record(Speaker& speaker, uint16_t subjectId, Frames frames, const Labels& labels, int16_t score = 0,
                  bool force = false) {
    return Speaker_saveLastRecording(&speaker, subjectId, static_cast<uint32_t>(frames.size()), speaker.featDim,
                                     rowPointers(frames).data(), labels.data(), score, force);
}

// Makes the frames the last phrase, by way of a subject that it removes again.
inline bool say(Speaker& speaker, const Frames& frames, const Labels& labels) {
    constexpr uint16_t kScratch = 999;
    return Speaker_addSubject(&speaker, kScratch) && record(speaker, kScratch, frames, labels) &&
           Speaker_copyTrainingDataToFeatBuf(&speaker, kScratch, 0) && Speaker_removeSubject(&speaker, kScratch);
}

template <class T>
std::vector<T> listOf(const T* values, std::integral auto count) {
    return {values, values + count};
}

inline std::vector<int16_t> valuesOf(const speakerRecording& recording) {
    return listOf(recording.values, recording.numValues);
}

// What a call that fails logs; empty if it succeeds.
template <class Call>
std::string refusalOf(Call call) {
    const LogCapture log;
    return call() ? "" : log.text();
}

}  // namespace zyn::test

#define EXPECT_REFUSED(call, piece)                                                                 \
    do {                                                                                            \
        const std::string logged = zyn::test::refusalOf([&] { return call; });                      \
        EXPECT_NE(logged.find(piece), std::string::npos) << #call << " logged \"" << logged << '"'; \
    } while (false)
