// Small stores that would grow without bound on their way out.
#include <gtest/gtest.h>

#include "support/names.h"
#include "support/speakers.h"

namespace zyn::test {
namespace {

// Both stores accept frames one value wide, while the speaker's own dimension is INT16_MAX.
// Padding 40000 such rows to 32767 values of two bytes would take about 2.6 GB, so both lookups
// must refuse before they allocate.
TEST(DamagedImpostors, NarrowFramesAreNotFilledUpToGigabytes) {
    constexpr uint16_t kFrameCount = 40000;
    constexpr int16_t kCategory = 1;
    constexpr int32_t kStart = 0;
    const auto names = makeNames();
    const auto speaker = makeSpeaker(INT16_MAX, 1);
    Frames frames(kFrameCount, {1});
    // These pointers reach into frames, which therefore has to live until both stores have been
    // filled.
    const std::vector<int16_t*> given = rowPointers(frames);
    speaker->featDB = createFeatsDB(names.get());
    speaker->numFeatDB = 1;
    ASSERT_TRUE(Speaker_addFileToFeatsDB(speaker->featDB, given.data(), kFrameCount, 1, &kCategory, &kStart, 1));
    ASSERT_TRUE(Speaker_addToAntiDataModel(speaker.get(), names.get(), kCategory, 0, -1, -1, nullptr, 0, given.data(),
                                           kFrameCount, 1));

    int16_t** rows = nullptr;
    int32_t count = 0;
    uint16_t width = 0;
    EXPECT_REFUSED(Speaker_findAntiData(speaker.get(), 0, kCategory, -1, -1, 1, &rows, &count, &width, nullptr),
                   "too many frames");
    EXPECT_REFUSED(
        Speaker_findDBData(speaker.get(), names.get(), kCategory, 1, 3, -1, -1, 1, &rows, &count, &width, nullptr),
        "too many frames");
}

TEST(DamagedImpostors, EntriesMayNotShareTheirFrames) {
    const auto names = makeNames();
    const auto speaker = makeSpeaker(1);
    Frames frames = framesOfValues({1, 2});
    for (const int16_t category : {1, 2}) {
        ASSERT_TRUE(Speaker_addToAntiDataModel(speaker.get(), names.get(), category, 0, -1, -1, nullptr, 0,
                                               rowPointers(frames).data(), 2, 1));
    }
    // Each entry holds two frames. Starting the second at 0 makes both claim the first entry's
    // rows, so copying entry by entry could yield more frames than the store has. The overlap has
    // to be refused as damage.
    speaker->antiData->entryFirstVec[1] = 0;
    EXPECT_REFUSED(compressAntiData(speaker->antiData, nullptr), "damaged");
}

}  // namespace
}  // namespace zyn::test
