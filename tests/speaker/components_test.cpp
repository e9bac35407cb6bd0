// The calls that make, copy and free the components of a speaker object on their own.
#include <gtest/gtest.h>

#include "support/allocation_meter.h"
#include "support/files.h"
#include "support/front_ends.h"
#include "support/names.h"
#include "support/nets.h"
#include "support/signals.h"
#include "support/speakers.h"

namespace zyn::test {
namespace {

class SpeakerComponents : public testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(meter.liveBytes(), 0) << "each free call releases all that its object holds"; }

    Frames frames = framesOfValues({7, 8, 9});
    const Owned<Names> names = makeNames();
    const AllocationMeter meter;
};

TEST_F(SpeakerComponents, AntiDataAreCopiedFromEitherLayout) {
    const Owned<Speaker> speaker = makeSpeaker(1);
    ASSERT_TRUE(Speaker_addToAntiDataModel(speaker.get(), names.get(), 5, 0, 1, 2, nullptr, 0,
                                           rowPointers(frames).data(), 3, 1));
    const speakerAntiData3 earlier = {.store = *speaker->antiData};
    for (speakerAntiData* copy : {copyAntiData(speaker->antiData), convertAntiData3To2(&earlier)}) {
        EXPECT_EQ(storedBytes(*copy), storedBytes(*speaker->antiData));
        freeAntiData(copy);
    }
}

TEST_F(SpeakerComponents, AFeatureDatabasesCloneOutlivesIt) {
    speakerFeatsDB* database = createFeatsDB(names.get());
    const int16_t labels[] = {4, 5};
    const int32_t starts[] = {0, 2};
    ASSERT_TRUE(Speaker_addFileToFeatsDB(database, rowPointers(frames).data(), 3, 1, labels, starts, 2));
    speakerFeatsDB* clone = cloneFeatsDB(database);
    const Bytes expected = storedBytes(*database);
    EXPECT_TRUE(Speaker_destroyFeatDB(database));
    EXPECT_EQ(storedBytes(*clone), expected);
    EXPECT_TRUE(Speaker_destroyFeatDB(clone));
    EXPECT_REFUSED(Speaker_destroyFeatDB(nullptr), "called with NULL object");
}

TEST_F(SpeakerComponents, ModelListsAndClassifiersAreFreedWithTheirArrays) {
    const Owned<Speaker> speaker = makeSpeaker(1);
    ASSERT_TRUE(say(*speaker, frames, {1, 1, 2}));
    freeModList(cloneRecord(*speaker->modList).release());

    Owned<sfaClassifier> classifier = makeRecord<sfaClassifier>();
    resizeArray(classifier->projection, classifier->projSize, 8);
    EXPECT_TRUE(freeSfa(classifier.release()));
    EXPECT_FALSE(freeSfa(nullptr));
}

TEST_F(SpeakerComponents, ANetSplitsIntoTheTargetsHalfAndTheOthers) {
    const std::vector<int16_t> features = randomFeatures(4);
    const auto scoresAndFree = [&](cnnC* net) {
        const Labels scores = scoresOf(*net, features);
        speakerCnnFree(net);
        return scores;
    };
    nnC* floats = randomTwoLayerNet<nnC>(5, 3, 2).release();
    const Owned<cnnC> net(::speakerNnToCnn(floats));
    speakerNnFree(floats);
    Labels both(2);
    cnnEval* evaluator = ::cnnInit(net.get());
    ASSERT_EQ(::cnnForward(evaluator, features.data(), both.data(), nullptr), 0);
    speakerCnnEvalFree(evaluator);

    EXPECT_EQ(scoresAndFree(speakerCnnCopy(net.get())), both);
    EXPECT_EQ(scoresAndFree(speakerCnnTargetHalf(net.get())), Labels{both[0]});
    EXPECT_EQ(scoresAndFree(speakerCnnAntiHalf(net.get())), Labels{both[1]});
    EXPECT_EQ(scoresAndFree(speakerCnnDoubleOutputs(net.get())), (Labels{both[0], both[1], both[0], both[1]}));
}

TEST_F(SpeakerComponents, AUsedFrontEndGivesTheFeaturesOfAFreshOne) {
    const auto featuresOf = [](featOb* frontEnd, const featObC* config, const Samples& samples) {
        int16_t** rows = nullptr;
        uint32_t count = 0;
        uint16_t dimension = 0;
        const bool done = getFeats(frontEnd, config, samples.data(), static_cast<uint32_t>(samples.size()), &rows,
                                   &count, &dimension);
        return done ? takeRows(rows, count, dimension) : Frames();
    };
    const Owned<MfccConfig> config = makeMfccConfig();
    const Samples samples = noise(8000, 3000);
    const Frames fresh = featuresOf(nullptr, config.get(), samples);
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(fresh.front().size(), kMfccFeatureDim);

    featOb* frontEnd = ::imfccddInit(config.get());
    featuresOf(frontEnd, nullptr, tone(5000, 700, 9000));
    EXPECT_EQ(featuresOf(frontEnd, nullptr, samples), fresh);
    imfccddFree(frontEnd);
    const LogCapture quiet;
    EXPECT_TRUE(featuresOf(nullptr, nullptr, samples).empty());
}

}  // namespace
}  // namespace zyn::test
