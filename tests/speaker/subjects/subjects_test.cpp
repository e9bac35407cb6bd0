/*
 * Takes a speaker through its life: creation, adding, removing and resetting subjects, copying,
 * storing and destruction. populatedSpeaker() puts something into the parts of the object, so a
 * copy that forgets one differs in its stored bytes. Copies are compared after their source is
 * gone, which exposes memory they might still share. The last test passes null objects to the
 * calls and expects a refusal with a message, or null from the clone.
 */
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/names.h"
#include "support/nets.h"
#include "support/session.h"
#include "support/speakers.h"

namespace zyn::test {
namespace {

std::vector<uint16_t> idsOf(const Speaker& speaker) {
    uint16_t *ids = nullptr, count = 0;
    // ID 0 asks for the whole list. With the ID of a subject and no outputs, the same call just
    // answers whether that subject exists.
    Speaker_IDlist(&speaker, 0, &ids, &count);
    const std::vector<uint16_t> list = listOf(ids, count);
    zynFree(ids);
    return list;
}

// With something in every part, and subjects 1 and 2.
Owned<Speaker> populatedSpeaker() {
    Owned<Speaker> speaker = makeSpeaker(2);
    const Owned<Names> names = makeNames();
    Frames frames = {{1, 2}, {3, 4}, {5, 6}};
    const Labels labels = {0, 1, 1};
    Speaker_addSubject(speaker.get(), 2);
    record(*speaker, 1, frames, labels);
    record(*speaker, 2, frames, labels);
    say(*speaker, frames, labels);
    EXPECT_TRUE(Speaker_adaptNet(speaker.get(), 1, names.get(), randomTwoLayerNet(3, 4, 37).get(), 0, nullptr, 0, 0,
                                 0.1f, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));

    Speaker_addToAntiDataModel(speaker.get(), names.get(), 5, 0, 1, 2, nullptr, 0, rowPointers(frames).data(), 3, 2);
    Speaker_addAntiTies(speaker.get(), 1, &labels[0], &labels[1]);

    const int32_t starts[] = {0, 1};
    speaker->numFeatDB = 1;
    speaker->featDB = createFeatsDB(names.get());
    Speaker_addFileToFeatsDB(speaker->featDB, rowPointers(frames).data(), 3, 2, labels.data(), starts, 2);

    speaker->numSfa = 1;
    // The speaker takes ownership of the record, which is why it is released here.
    speaker->sfa = makeRecord<sfaClassifier>().release();
    resizeArray(speaker->sfa->genderClasses, speaker->sfa->numGenderClasses, 1);
    sfaTrain& gaussian = speaker->sfa->genderClasses[0];
    gaussian.numMatrices = 1;
    allocateArrays(gaussian);
    sfaMatrixAlloc(gaussian.classMean, 2, 3);
    // One value other than zero lets the copy test see whether the matrix contents came along, in
    // addition to comparing the stored bytes.
    gaussian.classMean->sfaRowTable[1][2] = 0.5f;
    return speaker;
}

TEST(Subjects, TheRingHoldsTwoHundredMillisecondsPerState) {
    const struct {
        uint32_t states;
        int16_t frameMs;
        uint32_t frames;
    } cases[] = {{20, 10, 400}, {5, 3, 333}, {3, 400, 2}, {65534, 200, 65534}, {1, 1000, 0}};
    for (const auto& [states, frameMs, frames] : cases) {
        const Owned<Speaker> speaker(Speaker_create(7, 5, states, frameMs, 3));
        EXPECT_EQ(speaker->featBufLen, frames);
        EXPECT_EQ(speaker->featStopIdx, frames);
        // An empty ring has its stop at the length and no start frame.
        EXPECT_EQ(speaker->featStartIdx, ZYN_SPEAKER_NO_FRAME);
        // The rows lie in one block, three values apart. Without frames there is no last row, and
        // frames - 1 would wrap around.
        EXPECT_TRUE(frames == 0 || speaker->featBuf[frames - 1] == speaker->featValues + 3 * (frames - 1));
        EXPECT_EQ(speaker->subjects[0].maxRecordings, 5u);
    }
}

TEST(Subjects, CreationRefusesWhatCannotWork) {
    EXPECT_REFUSED(Speaker_create(1, 1, 0, 10, 39), "numStates = 0, frameSize = 10");
    EXPECT_REFUSED(Speaker_create(1, 1, 5, -1, 39), "numStates = 5, frameSize = -1");
    EXPECT_REFUSED(Speaker_create(1, 1, 5, 10, 0), "featDim = 0");
    EXPECT_REFUSED(Speaker_create(0xFFFF, 1, 5, 10, 39), "subject ID of 65535 is not allowed");
    EXPECT_REFUSED(Speaker_create(1, 1, 65535, 200, 39), "too long at 65535 frames (max is 65534)");
    // The product with 200 does not fit into 32 bits and must not wrap to an acceptable length.
    EXPECT_REFUSED(Speaker_create(1, 1, UINT32_MAX, 1, 39), "too long");
    // 65534 frames are allowed in themselves, but at 32767 values each they would need about 4.3
    // GB.
    EXPECT_REFUSED(Speaker_create(1, 1, 65534, 200, INT16_MAX), "too long");
}

TEST(Subjects, ComeAndGoInOrder) {
    const Owned<Speaker> speaker = makeSpeaker(1);
    for (const uint16_t id : {9, 0xFFFF, 4}) ASSERT_TRUE(Speaker_addSubject(speaker.get(), id));
    EXPECT_REFUSED(Speaker_addSubject(speaker.get(), 9), "subject ID 9 already exists");
    // Different values let the checks below tell whose recordings remain.
    record(*speaker, 9, {{90}}, {0});
    record(*speaker, 4, {{40}}, {0});

    EXPECT_TRUE(Speaker_removeSubject(speaker.get(), 9));
    EXPECT_TRUE(Speaker_removeSubject(speaker.get(), 9)) << "only a warning";
    EXPECT_EQ(idsOf(*speaker), (std::vector<uint16_t>{1, 0xFFFF, 4}));
    // Removal closes the gap and keeps the order, so subject 4 moves from index 3 to 2 and its
    // recordings move with it.
    EXPECT_EQ(Speaker_findSubjectIdx(speaker.get(), 4), 2);
    EXPECT_EQ(Speaker_findSubjectIdx(speaker.get(), 9), -1);
    EXPECT_EQ(valuesOf(speaker->subjects[2].recordings[0]), (Labels{0, 40}));
    EXPECT_TRUE(Speaker_IDlist(speaker.get(), 4, nullptr, nullptr));
    EXPECT_FALSE(Speaker_IDlist(speaker.get(), 9, nullptr, nullptr));

    // The loop runs over a copy of the IDs, so removing subjects does not disturb it. The last
    // removal also drops the array.
    for (const uint16_t id : idsOf(*speaker)) Speaker_removeSubject(speaker.get(), id);
    EXPECT_EQ(speaker->subjects, nullptr);
    EXPECT_TRUE(idsOf(*speaker).empty());
}

TEST(Subjects, AResetSubjectKeepsOnlyItsSettings) {
    const Owned<Speaker> speaker = populatedSpeaker(), fresh = makeSpeaker(2);
    // useForRecognition is a setting that survives the reset, so the fresh speaker needs the same
    // value to compare equal.
    speaker->subjects[0].useForRecognition = fresh->subjects[0].useForRecognition = 1;
    ASSERT_TRUE(Speaker_reset(speaker.get(), 1));
    EXPECT_EQ(storedBytes(speaker->subjects[0]), storedBytes(fresh->subjects[0]));
    EXPECT_EQ(speaker->subjects[1].numRecordings, 1u);
    EXPECT_REFUSED(Speaker_reset(speaker.get(), 3), "subject ID 3 not found");
}

TEST(Subjects, CopiesAndFilesOutliveTheirSource) {
    Owned<Speaker> source = populatedSpeaker();
    const Bytes expected = storedBytes(*source);
    Speaker* clone = Speaker_clone(source.get());

    // These are plain struct copies that share their arrays with the source, so the conversion has
    // to run while the source still exists.
    speakerAntiData3 tagged = {.store = *source->antiData};
    Speaker5 earlier = {*source, &tagged};
    // In this layout the store is handed over through the tagged record instead of the speaker's
    // own pointer.
    earlier.speaker.antiData = nullptr;
    Speaker* converted = Speaker_convertFrom5(&earlier);

    ObjectList objects;
    objects.append(std::move(source));
    const Bytes image = imageOf(objects);
    // This destroys the source. The clone and the converted speaker must hold their own memory to
    // pass the checks below.
    objects = {};
    EXPECT_EQ(imageOf(readImage(Session(), image)), image);

    for (Speaker* copy : {clone, converted}) {
        EXPECT_EQ(storedBytes(*copy), expected);
        EXPECT_EQ(copy->sfa->genderClasses[0].classMean->sfaRowTable[1][2], 0.5f);
        // Both copies are plain pointers owned by the test, so they are destroyed here.
        EXPECT_TRUE(Speaker_destroy(copy));
    }
}

TEST(Subjects, NoCallTakesANullObject) {
    uint16_t count = 1, dimension = 0;
    float score = 0;
    EXPECT_REFUSED(Speaker_findSubjectIdx(nullptr, 1), "NULL speaker");
    EXPECT_REFUSED(Speaker_addSubject(nullptr, 1), "NULL speaker");
    EXPECT_REFUSED(Speaker_removeSubject(nullptr, 1), "NULL speaker");
    EXPECT_REFUSED(Speaker_reset(nullptr, 1), "NULL speaker");
    EXPECT_REFUSED(Speaker_destroy(nullptr), "NULL speaker");
    EXPECT_REFUSED(Speaker_resetBuffers(nullptr), "NULL speaker");
    EXPECT_REFUSED(Speaker_IDlist(nullptr, 1, nullptr, &count), "NULL speaker");
    // The count started at 1, so the refused call has set it to 0 and a caller will not read a
    // list that is not there.
    EXPECT_EQ(count, 0);
    EXPECT_REFUSED(Speaker_linearizeData(nullptr, &count, &dimension), "NULL");
    EXPECT_REFUSED(Speaker_assignCategories(nullptr, 1), "NULL");
    EXPECT_REFUSED(Speaker_setFeatBuf(nullptr, nullptr, nullptr, 0, 0), "NULL");
    EXPECT_REFUSED(Speaker_storeLastRecording(nullptr, 1, 0, 0), "NULL spkr");
    EXPECT_REFUSED(Speaker_saveLastRecording(nullptr, 1, 0, 0, nullptr, nullptr, 0, 0), "NULL spkr");
    EXPECT_REFUSED(Speaker_copyTrainingDataToFeatBuf(nullptr, 1, 0), "NULL spkr");
    EXPECT_REFUSED(Speaker_verify(nullptr, 1, nullptr, 0, &score, &score, &score, nullptr), "NULL spkr");
    EXPECT_REFUSED(Speaker_getScores(nullptr, nullptr, 0, nullptr, &score), "NULL");
    EXPECT_REFUSED(Speaker_gender(nullptr, nullptr, &score), "NULL spkr");
    EXPECT_REFUSED(Speaker_addAntiTies(nullptr, 0, nullptr, nullptr), "NULL spkr");
    EXPECT_REFUSED(Speaker_addAntiData(nullptr, nullptr, makeNames().get(), 1, 1, 0), "NULL speaker");
    EXPECT_EQ(Speaker_clone(nullptr), nullptr);
}

}  // namespace
}  // namespace zyn::test
