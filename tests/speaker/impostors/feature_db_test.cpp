/*
 * Looks up stored frames by category and context, strings them together into words and splits the
 * database into chunks. The fixture owns the names, a speaker and the database made from those
 * names, so a test that changes the names calls startOver() before it adds files. The helpers turn
 * the output pointers of the calls into lists, with nullopt for a refusal. Since a frame's value
 * tells its file and position, an expected list also says where the frames came from. A lookup
 * advances the seed stored in the database, so tests of random choices repeat it and collect the
 * results.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "recog/decoder/word_graph.h"
#include "runtime/base/random.h"
#include "support/names.h"
#include "support/speakers.h"

namespace zyn::test {
namespace {

Labels flattened(const Frames& frames) {
    Labels values;
    for (const std::vector<int16_t>& frame : frames) values.insert(values.end(), frame.begin(), frame.end());
    return values;
}

// The names are those of makeVariedNames(). Frame i of file f holds the one value 100 f + i.
class FeatureDatabase : public testing::Test {
protected:
    FeatureDatabase() { startOver(); }

    // File numbers restart at 0 with the new database, and with them the values that addFile()
    // generates.
    void startOver() {
        replaceOptional(speaker->featDB, speaker->numFeatDB, Owned<speakerFeatsDB>(createFeatsDB(names.get())));
    }

    // Segment k runs from starts[k] up to the next start, the last one up to frameCount. With 10
    // frames and starts {0, 3, 6}, the segments are 0-2, 3-5 and 6-9.
    int addFile(size_t frameCount, const Labels& labels, const std::vector<int32_t>& starts) {
        Labels values(frameCount);
        // numFiles is read before the file is added, so it is the index this file will get: the
        // second file starts at 100.
        std::iota(values.begin(), values.end(), 100 * database().numFiles);
        Frames frames = framesOfValues(values);
        return Speaker_addFileToFeatsDB(&database(), rowPointers(frames).data(), static_cast<uint32_t>(frameCount), 1,
                                        labels.data(), starts.data(), static_cast<int16_t>(labels.size()));
    }

    // With one frame per segment.
    void addFile(const Labels& labels) {
        std::vector<int32_t> starts(labels.size());
        std::iota(starts.begin(), starts.end(), 0);
        ASSERT_TRUE(addFile(labels.size(), labels, starts));
    }

    // Here wanted counts runs, not frames, and position is the place among the three parts of a
    // phone: 0 first, 1 middle, 2 last.
    std::optional<Labels> find(int16_t left, int16_t category, int16_t right, uint32_t wanted = 1,
                               int16_t position = 0) {
        int16_t** rows = nullptr;
        int32_t count = 0;
        uint16_t dimension = 0;
        // The lookup writes one start for each wanted run, so the vector must have its full size
        // beforehand. Places left over hold -1.
        runStarts.resize(wanted);
        if (!Speaker_findDBData(speaker.get(), names.get(), category, position, 3, left, right, wanted, &rows, &count,
                                &dimension, runStarts.data())) {
            return std::nullopt;
        }
        return flattened(takeRows(rows, count, dimension));
    }

    std::optional<Labels> generate(const char* pronunciation) {
        int16_t **rows = nullptr, dimension = 0;
        int32_t count = 0;
        wordGraph* states = nullptr;
        const int done = Speaker_generateWord(speaker.get(), names.get(), pronunciation, 0, 0, 0, &rows, &count,
                                              &dimension, &states);
        // The states are read before the result is looked at, because a word that fails part way
        // can still return those it had finished.
        alignment = states ? "" : "none";
        for (size_t i = 0; states && i < states->segments.size(); ++i) {
            const Segment& state = states->segments[i];
            alignment +=
                std::string(state.name) + ":" + std::to_string(state.begin) + "-" + std::to_string(state.end) + " ";
        }
        speakerFreeWordgraph(states);
        // The rows are taken over only after success. This call and getFeatsDB() need kOnePerRow,
        // unlike the lookup in find().
        return done ? std::optional(flattened(takeRows(rows, count, dimension, RowBlocks::kOnePerRow))) : std::nullopt;
    }

    std::optional<Labels> chunk(uint32_t index, uint32_t chunkCount) {
        int16_t **rows = nullptr, dimension = 0;
        int32_t count = 0;
        if (!getFeatsDB(&database(), index, chunkCount, &rows, &count, &dimension)) return std::nullopt;
        return flattened(takeRows(rows, count, dimension, RowBlocks::kOnePerRow));
    }

    speakerFeatsDB& database() { return *speaker->featDB; }

    Owned<Names> names = makeVariedNames();
    Owned<Speaker> speaker = makeSpeaker(1);
    std::vector<int32_t> runStarts;
    std::string alignment;
};

TEST_F(FeatureDatabase, SegmentsAreIndexedBetweenBoundaries) {
    ASSERT_TRUE(addFile(10, {4, 7, 4}, {0, 3, 6}));
    EXPECT_TRUE(addFile(0, {}, {})) << "and adds nothing";
    EXPECT_REFUSED(addFile(2, {4, 7}, {0, 3}), "invalid segments");
    EXPECT_REFUSED(addFile(2, {4, 7}, {1, 0}), "invalid segments");

    std::vector<std::array<int, 3>> index;
    for (const idxInfo& entry : spanOf(database().idxEntries, database().numIdx)) {
        index.push_back({entry.idxCat, entry.idxFile, entry.idxStart});
    }
    // An entry has no end of its own; the next entry's start serves as one. The closing boundary
    // at 10 therefore ends the last segment, and the empty file leaves no entry behind.
    EXPECT_EQ(index, (decltype(index){{-1, -1, 0}, {4, 0, 0}, {7, 0, 3}, {4, 0, 6}, {-1, -1, 10}}));
    // Category 4 refers to its segments by their place in the index, where the opening boundary
    // takes place 0.
    EXPECT_EQ(listOf(database().catIdxLists[0].idxRefs, 2), (std::vector{1, 3}));

    // Category 4 has two runs: frames 0-2 with 7 after them and frames 6-9 with 7 before them.
    EXPECT_EQ(find(7, 4, -1), (Labels{6, 7, 8, 9}));
    EXPECT_EQ(find(-1, 4, 7), (Labels{0, 1, 2}));
    // One run of category 7 exists, so three passes return frames 3-5 three times. The fourth
    // wanted run stays unfilled, which shows as -1 in runStarts.
    EXPECT_EQ(find(4, 7, 4, 4), (Labels{3, 4, 5, 3, 4, 5, 3, 4, 5})) << "once in each pass";
    EXPECT_EQ(runStarts, (std::vector{0, 3, 6, -1}));
}

TEST_F(FeatureDatabase, TheContextThatCountsDependsOnThePlaceInThePhone) {
    // Category 4 sits in frames 1, 4, 7 and 10. Frames 1 and 10 follow a 1, frame 4 precedes a 2,
    // and frame 7 has neither neighbour.
    addFile({1, 4, 9, 9, 4, 2, 9, 4, 9, 1, 4, 9});
    for (int round = 0; round < 10; ++round) {
        const Labels first = *find(1, 4, 2, 2, 0), middle = *find(1, 4, 2, 2, 1);
        EXPECT_EQ(std::set(first.begin(), first.end()), (std::set<int16_t>{1, 10}));
        EXPECT_EQ(find(1, 4, 2, 1, 2), Labels{4});
        EXPECT_TRUE(middle[0] == 1 || middle[0] == 10);
        // From frame 1 the next match in order is frame 4, on its right side. When the lookup
        // starts at frame 10, the second frame is left unchecked.
        EXPECT_TRUE(middle[0] == 10 || middle[1] == 4) << "after a left match, a right one";
    }
}

TEST_F(FeatureDatabase, TheStoredSeedDecidesWhereALookupStarts) {
    addFile(Labels(5, 4));
    std::set<int16_t> starts;
    for (int round = 0; round < 40; ++round) {
        // The expected draw is worked out before find(), which replaces the stored seed.
        const auto random = ran_start(database().dbSeed);
        // Declarators are evaluated from left to right, so the first number becomes the next seed
        // and the second picks the start among five runs.
        const uint32_t nextSeed = ran_arr_next(*random), draw = ran_arr_next(*random) % 5;
        const int16_t start = find(-1, 4, -1)->front();
        // A draw of 3 starts at frame 3 and a draw of 0 at frame 4, so frame 0 does not come first
        // here.
        EXPECT_EQ(start, draw == 0 ? 4 : static_cast<int>(draw));
        EXPECT_EQ(database().dbSeed, static_cast<int32_t>(nextSeed));
        starts.insert(start);
    }
    EXPECT_EQ(starts, (std::set<int16_t>{1, 2, 3, 4}));
}

TEST_F(FeatureDatabase, AMissingCategoryIsReplacedByOneOfItsPhone) {
    Triphone &lists = names->phones[0], &table = names->phones[1];
    assignArray(lists.leftStates, lists.leftCount, std::vector<uint16_t>{0, 1, 1, 0});
    assignArray(lists.rightStates, lists.rightCount, std::vector<uint16_t>{3, 3, 3, 3});
    // The table has 16 entries for each of two positions: state 9 throughout the first, state 11
    // in the second apart from entry 20, which is 10.
    std::vector<uint16_t> positions(16, 9);
    positions.resize(32, 11);
    positions[20] = 10;
    assignArray(table.contextStates, table.contextStateCount, positions);
    table.positionCount = 2;
    // The database was created from the names as they were before these changes.
    startOver();
    addFile({1, 3, 9, 11});

    std::set<int16_t> forCentre;
    for (int round = 0; round < 20; ++round) {
        // State 0 has no frames, but state 1 stands beside it in the left list and labels frame 0.
        // State 10 is likewise replaced by 11, from its own table position, and not by 9.
        EXPECT_EQ(find(5, 0, 5), Labels{0});
        EXPECT_EQ(find(5, 10, 5), Labels{3});
        forCentre.insert(find(5, 2, 5)->front());
    }
    // The missing state 2 may be replaced by 1 from the left list or by 3 from the right list, so
    // both frames turn up over the rounds.
    EXPECT_EQ(forCentre, (std::set<int16_t>{0, 1}));

    EXPECT_REFUSED(find(0, 40, 0), "can't find phoneme corresponding to category 40");
    EXPECT_REFUSED(find(0, 8, 0), "L=4 != R=0");
    EXPECT_REFUSED(find(0, 6, 0), "randIdx = 0, size = 0");
    startOver();
    EXPECT_REFUSED(find(0, 3, 0), "can't find cat 3 or 3 in DB data; numCats=0, tries=32");
}

TEST_F(FeatureDatabase, ForeignNamesAndDamageAreRefused) {
    addFile({4, 7});
    ++database().dbCrc;
    EXPECT_REFUSED(find(0, 4, 0), "CRC mismatch");
    // A refused lookup leaves the seed as it was.
    EXPECT_EQ(database().dbSeed, 0);
    // A stored CRC of 0 is accepted.
    database().dbCrc = 0;
    EXPECT_TRUE(find(0, 4, 0));

    idxInfo* const entries = database().idxEntries;
    catIdxList& list = database().catIdxLists[0];
    // The sound index is: boundary, 4 from frame 0, 7 from frame 1, boundary at 2. The damages
    // point a reference at a boundary, empty the list, name a second file, put starts out of order
    // or out of range, and make the frame count negative.
    const std::pair<int32_t*, int32_t> damages[] = {{list.idxRefs, 0},          {list.idxRefs, 3},
                                                    {&list.numIdxRefs, 0},      {&entries[1].idxFile, 1},
                                                    {&entries[1].idxStart, 2},  {&entries[2].idxStart, 3},
                                                    {&entries[1].idxStart, -1}, {&database().files[0].numFrames, -1}};
    for (const auto& [field, value] : damages) {
        // The sound value is put back after each lookup, so the damages are tried one at a time.
        const int32_t sound = std::exchange(*field, value);
        EXPECT_REFUSED(find(0, 4, 0), "damaged");
        *field = sound;
    }
    // Entry 2 is sound in itself but belongs to category 7, so the lookup ends with a different
    // message.
    list.idxRefs[0] = 2;
    EXPECT_REFUSED(find(0, 4, 0), "can't find data");
}

TEST_F(FeatureDatabase, WordsArePutTogetherStateByState) {
    addFile({6, 2, 6, 1, 6, 3, 6});  // the same states in other contexts
    ASSERT_TRUE(addFile(9, {4, 1, 2, 3, 5, 6}, {0, 1, 2, 5, 6, 8}));

    // b, then a's states after b and before c, the last of them tied, then c's tied left state and its centre.
    EXPECT_EQ(generate("b A,30,90  c"), (Labels{101, 102, 103, 104, 105, 106, 107}));
    // Begin and end count frames of the generated word, with the end excluded: a:1-4 covers the
    // values 102 to 104.
    EXPECT_EQ(alignment, "aL2:0-1 a:1-4 aR:4-5 c:5-7 ");
    EXPECT_EQ(generate("b b"), Labels{}) << "only contexts";

    EXPECT_REFUSED(generate("b x"), "can't find phoneme 'x'");
    EXPECT_REFUSED(generate("c a"), "can't find right context for phn 'a': 0 2 3");
    EXPECT_EQ(alignment, "none");
    EXPECT_REFUSED(generate(""), "zero-length pronun");
    EXPECT_EQ(findPhonemeInNames(names.get(), "C"), 2);

    startOver();
    addFile({4});
    EXPECT_REFUSED(generate(".pau b .pau b"), "randIdx");
    // The first b was finished before the failure and is still reported, whereas the refusals
    // above return no states.
    EXPECT_EQ(alignment, "b:0-1 ");
}

TEST_F(FeatureDatabase, APhoneInTableFormTakesTheStatesOfBothItsNeighbours) {
    constexpr size_t kLeftOfB = 2, kRightOfB = 3;  // c and the pause
    std::vector<uint16_t> table(2 * 16, 0);
    // A table entry is found at 16 times the position, plus 4 times the left phone, plus the right
    // one: here 11 and 27. The other entries are 0, and frame 0 has category 0, so a wrong index
    // would bring that frame into the word.
    table[4 * kLeftOfB + kRightOfB] = 1;
    table[16 + 4 * kLeftOfB + kRightOfB] = 3;
    names->phones[1].positionCount = 2;
    assignArray(names->phones[1].contextStates, names->phones[1].contextStateCount, table);
    startOver();
    addFile({0, 5, 1, 3, 6});
    EXPECT_EQ(generate("c b .pau"), (Labels{1, 2, 3}));
    EXPECT_EQ(alignment, "c:0-1 aL2:1-2 aR:2-3 ");
}

TEST_F(FeatureDatabase, ChunksShareTheFilesOut) {
    // Zero chunks is a success that does not need the output pointers, whatever the index.
    EXPECT_TRUE(getFeatsDB(&database(), 9, 0, nullptr, nullptr, nullptr));
    for (int file = 0; file < 5; ++file) addFile(Labels(file == 4 ? 2 : 1, 4));
    // Five files over four chunks make one file each, and the last chunk also takes the remainder,
    // files 3 and 4.
    const Labels expected[] = {{0}, {100}, {200}, {300, 400, 401}};
    for (uint32_t index = 0; index < 4; ++index) EXPECT_EQ(chunk(index, 4), expected[index]);

    EXPECT_REFUSED(chunk(4, 4), "chunk index 4 >= number of chunks 4");
    EXPECT_REFUSED(chunk(0, 6), "numChunks (6) is too large; DB allows max of 5");
    // File 4 now claims three frames, so the files of chunk 3 claim 1 + 3 = 4.
    database().files[4].numFrames = 3;
    EXPECT_REFUSED(chunk(3, 4), "Error in getFeatsDB: 3 != 4");
    database().files[1].frameDim = 2;
    EXPECT_REFUSED(chunk(1, 4), "different dimensions in DB: 1 and 2");
}

}  // namespace
}  // namespace zyn::test
