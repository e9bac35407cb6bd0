/*
 * Checks the frames a speaker keeps as anti data, filed by category, side and left and right
 * context. The fixture fills the store through add() and tie() and reads it back through find(),
 * mostly with one value per row, so that a test can name the rows it expects. Other tests turn the
 * store into recordings of a subject, or compress it or cut it down to one search, put the result
 * in place with install() and repeat the lookups. Entries keep the order in which they were added,
 * and the expected answers depend on it.
 */
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/names.h"
#include "support/search_sketch.h"
#include "support/speakers.h"

namespace zyn::test {
namespace {

struct Found {
    Labels values;  // one per row
    // The row where each wanted example begins, or -1 where there were too few.
    std::vector<int32_t> starts;

    bool operator==(const Found&) const = default;
};

class AntiData : public testing::Test {
protected:
    void add(int16_t category, int16_t side, int16_t left, int16_t right, const Labels& values) {
        Frames frames = framesOfValues(values);
        // Naming .pau here puts its category, kPause, on the excluded list.
        const char* const ignored[] = {"nonsense", ".pau"};
        ASSERT_TRUE(Speaker_addToAntiDataModel(speaker.get(), names.get(), category, side, left, right, ignored, 2,
                                               rowPointers(frames).data(), static_cast<uint16_t>(frames.size()), 1));
    }

    void tie(const Labels& from, const Labels& to) {
        Speaker_addAntiTies(speaker.get(), static_cast<uint16_t>(from.size()), from.data(), to.data());
    }

    std::optional<Found> find(int16_t category, int16_t left, int16_t right, uint32_t wanted) {
        Found found = {.starts = std::vector<int32_t>(wanted, kUntouched)};
        int16_t** rows = nullptr;
        int32_t count = 0;
        if (!Speaker_findAntiData(speaker.get(), 0, category, left, right, wanted, &rows, &count, &dimension,
                                  found.starts.data())) {
            return std::nullopt;
        }
        for (const auto& row : takeRows(rows, count, dimension))
            found.values.insert(found.values.end(), row.begin(), row.end());
        return found;
    }

    speakerAntiData& store() { return *speaker->antiData; }
    void install(speakerAntiData* other) {
        ASSERT_TRUE(other);
        replaceOptional(speaker->antiData, speaker->numAntiData, Owned<speakerAntiData>(other));
    }

    static constexpr int32_t kUntouched = 77;
    static constexpr int16_t kPause = 36;

    Owned<Names> names = makeNames();
    Owned<Speaker> speaker = makeSpeaker(1);
    uint16_t dimension = 0;
};

TEST_F(AntiData, LookupsLoosenFromPassToPass) {
    add(5, 0, 1, 2, {10, 11, 12});
    add(5, -1, 1, 9, {20, 21});
    add(5, 0, 1, 2, {});
    add(5, 0, 3, 4, {30, 31, 32, 33});
    add(7, -1, -1, 2, {40});
    add(7, 1, 6, 2, {50});
    // Numbers 0 to 3 belong to category 5, the empty entry included. The range of the category
    // added last is still open, and reads 5 once lookups have run.
    EXPECT_EQ(listOf(store().catLastEntry, 2), (std::vector{3, 0}));
    EXPECT_EQ(store().antiCrc, descript2Crc(*names));

    // The first pass takes the entry with both contexts, the second the one that matches on its
    // own side, the third any of the category: 10, 20, then 10 again. Asked for six, the third
    // pass goes on to 20 and 30, which makes five, and the last start is -1.
    EXPECT_EQ(find(5, 1, 2, 3), (Found{{10, 11, 12, 20, 21, 10, 11, 12}, {0, 3, 5}}));
    EXPECT_EQ(find(5, 1, 2, 6)->starts, (std::vector{0, 3, 5, 8, 10, -1}));
    EXPECT_EQ(find(5, 3, 9, 1)->values, (Labels{10, 11, 12})) << "one context serves only on the entry's side";
    EXPECT_EQ(find(7, -1, 2, 3)->values, (Labels{50, 40, 50})) << "no context matches nothing";
    EXPECT_EQ(listOf(store().catLastEntry, 2), (std::vector{3, 5}));

    store().compressed = 1;
    EXPECT_EQ(find(7, -1, 2, 3)->values, (Labels{40, 50}));

    const LogCapture log;
    speaker->featDim = 3;
    EXPECT_EQ(find(7, 6, 2, 1)->values, (Labels{50, 0, 0}));
    EXPECT_TRUE(log.contains("feat lengths not same: 3 != 1"));
}

TEST_F(AntiData, TiesAndExclusionsComeFirst) {
    EXPECT_REFUSED(find(5, 0, 0, 1), "NULL antiData");
    add(kPause, 0, 0, 0, {1});
    add(kPause, 0, 0, 0, {1});
    EXPECT_EQ(listOf(store().excludedCats, store().numExcluded), Labels{kPause});
    EXPECT_REFUSED(find(5, 0, 0, 1), "no categories");

    add(5, 0, 0, 0, {50});
    add(7, 0, 0, 0, {70});
    add(8, 0, 0, 0, {});
    tie({5, 5, 7, 2}, {7, 8, 9, kPause});
    // The first tie of 5 counts and is not followed further: 7 gives its own row, though it is
    // tied to 9 itself.
    EXPECT_EQ(find(5, 0, 0, 1)->values, Labels{70});
    EXPECT_REFUSED(find(7, 0, 0, 1), "can't find category 9");
    EXPECT_REFUSED(find(5, 0, 0, 0), "bFrIdx = 0, want = 0");
    EXPECT_EQ(find(8, 0, 0, 1), (Found{{}, {-1}}));
    EXPECT_EQ(dimension, 1);
    // 2 leads to the excluded pause, so the lookup succeeds but writes no starts; 8, known but
    // empty, got -1.
    EXPECT_EQ(find(2, 0, 0, 1), (Found{{}, {kUntouched}}));
    EXPECT_EQ(dimension, 0);
}

TEST_F(AntiData, ADamagedStoreIsRefused) {
    add(5, 0, 0, 0, {50});
    add(7, 0, 0, 0, {70});
    const Owned<searchfC16> search = spotterSketch({{"word", {5, 7}}}).build();
    for (int32_t* index : {store().entryFirstVec, store().entryLastVec, store().catFirstEntry, store().catLastEntry}) {
        // With two entries and two rows, 2 is just past the end. The sound value is put back
        // below, so one index is wrong at a time.
        const int32_t sound = std::exchange(*index, index == store().catFirstEntry ? -2 : 2);
        EXPECT_REFUSED(find(5, 0, 0, 1), "damaged");
        EXPECT_REFUSED(compressAntiData(&store(), nullptr), "damaged");
        EXPECT_REFUSED(subsetAntiData(&store(), search.get()), "damaged");
        *index = sound;
    }
}

TEST_F(AntiData, ImpostorsSayTheSearchsPhraseInItsContexts) {
    add(1, 0, 0, 0, {10});
    add(1, 1, 0, 2, {11, 12});
    add(2, 0, 0, 0, {20});
    add(2, 0, 1, kPause, {21});
    add(kPause, 0, 0, 0, {1});
    const Owned<searchfC16> search = spotterSketch({{"word", {1, 2, kPause}}}).build();
    record(*speaker, 1, {{99}}, {0});
    speaker->subjects[0].maxRecordings = 1;

    ASSERT_TRUE(Speaker_addAntiData(speaker.get(), search.get(), names.get(), 1, 4, 0));
    // Labels and values alternate. State 1 finds 11 12, then 10, then 11 12; state 2 finds 21, 20,
    // 21. There is no fourth example, so the fourth recording starts over with the first.
    const std::vector<Labels> expected = {
        {0, 99}, {1, 11, 1, 12, 2, 21}, {1, 10, 2, 20}, {1, 11, 1, 12, 2, 21}, {1, 11, 1, 12, 2, 21}};
    std::vector<Labels> recordings;
    for (const speakerRecording& recording : recordingsOf(speaker->subjects[0]))
        recordings.push_back(valuesOf(recording));
    EXPECT_EQ(recordings, expected);

    tie({2}, {30});
    // The call fails at state 2, yet the recording it had begun stays, with the frames of state 1.
    EXPECT_REFUSED(Speaker_addAntiData(speaker.get(), search.get(), names.get(), 1, 1, 0), "a-R:0 -> ");
    EXPECT_EQ(valuesOf(recordingsOf(speaker->subjects[0]).back()), (Labels{1, 11, 1, 12}));
    EXPECT_REFUSED(Speaker_addAntiData(speaker.get(), search.get(), names.get(), 3, 1, 0), "can't find subject ID 3");
    EXPECT_REFUSED(Speaker_addAntiData(speaker.get(), search.get(), names.get(), 1, UINT32_MAX, 0), "more than");
}

TEST_F(AntiData, NamesAloneCheckTheStoreAndGiveEmptyRecordings) {
    for (int16_t category = 0; category < kPause - 1; ++category) add(category, 0, 0, 0, {category});
    EXPECT_REFUSED(Speaker_addAntiData(speaker.get(), nullptr, names.get(), 1, 1, 0), "t-R:0 -> ");
    add(kPause - 1, 0, 0, 0, {0});
    ASSERT_TRUE(Speaker_addAntiData(speaker.get(), spotterSketch({{"word", {1}}}).build().get(), names.get(), 1, 2, 1));
    // Two were asked for; the third is what the refused call left behind.
    EXPECT_EQ(speaker->subjects[0].numRecordings, 3u);
    EXPECT_EQ(speaker->subjects[0].recordings[2].numValues, 0);
}

TEST_F(AntiData, CompressionKeepsEachMiddleFrame) {
    add(5, -1, 1, 2, {1, 100, 3, 4});
    add(5, 1, 3, 4, {5, -3, 7});
    add(7, 0, 1, 2, {-32768});
    add(kPause, 0, 0, 0, {1});
    tie({6}, {7});
    const Owned<Names> otherNames = makeVariedNames();
    const LogCapture log;
    install(compressAntiData(&store(), otherNames.get()));
    EXPECT_TRUE(log.contains("names CRC has changed"));
    EXPECT_EQ(store().antiCrc, descript2Crc(*otherNames));
    EXPECT_EQ(listOf(store().catLastEntry, 2), (std::vector{1, 2}));
    // The middle of four frames is the second, 100. Packing can shift a value by one: -3 comes
    // back as -2.
    EXPECT_EQ(find(5, 0, 4, 4)->values, (Labels{-2, 100, -2}));
    EXPECT_EQ(find(6, 0, 0, 1)->values, Labels{-32767});
    EXPECT_EQ(find(kPause, 0, 0, 1)->values, Labels{});

    add(7, 0, 0, 0, {});
    EXPECT_REFUSED(compressAntiData(&store(), nullptr), "no data at location 3");
    store().compressed = 1;
    EXPECT_REFUSED(compressAntiData(&store(), nullptr), "with compressed antiData");
}

TEST_F(AntiData, ASubsetAnswersForItsSearchAsTheWholeStoreDoes) {
    int16_t value = 0;
    for (const int16_t category : {9, 2, 20, 4}) {
        for (const int16_t left : {-1, 2, 4, 6, 20}) {
            for (const int16_t right : {4, 6, 9}) {
                ++value;
                // Sides run through -1, 0 and 1 and lengths from 0 to 3, so empty entries are
                // covered too.
                add(category, static_cast<int16_t>(value % 3 - 1), left, right, Labels(value % 4, value));
            }
        }
    }
    add(kPause, 0, 0, 0, {1});
    tie({6, 7}, {9, kPause});
    const std::vector<uint16_t> states = {4, 6, 2, 7, 4, 30, kPause};  // nothing is known of 30
    const auto allAnswers = [&] {
        const LogCapture quiet;
        std::vector<std::optional<Found>> answers;
        for (const int16_t category : states) {
            for (const int16_t left : {-1, 2, 4, 6}) {
                for (const int16_t right : {-1, 2, 4, 6}) answers.push_back(find(category, left, right, 30));
            }
        }
        return answers;
    };

    // Answers are copied before install() replaces the store, and refusals are compared as empty
    // optionals.
    const auto expected = allAnswers();
    install(subsetAntiData(&store(), spotterSketch({{"word", states}}).build().get()));
    EXPECT_EQ(allAnswers(), expected);
    // Categories 4, 2 and 9 stay with 15 entries each, 9 because 6 is tied to it. No ties remain,
    // and 20, which is no state of this search, is gone as a left context although its entries are
    // kept.
    EXPECT_EQ(store().numAntiEntries, 3 * 15);
    EXPECT_EQ(store().numTies, 0);
    EXPECT_EQ(std::count(store().entryLeft, store().entryLeft + store().numAntiEntries, 20), 0);
}

}  // namespace
}  // namespace zyn::test
