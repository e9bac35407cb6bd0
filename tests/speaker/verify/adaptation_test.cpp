/*
 * Tests Speaker_adaptNet(), which trains a net for one subject and, unless told to train alone, a
 * second one for the other voices. The fixture gives two subjects different constant voices,
 * numbers their frames, and hands itself to the trainer as context, so that watch() can note which
 * samples were really used. adapt() then copies the reported classes and frees the arrays. The
 * tests compare these notes with the nets, mask and ignore list stored in the subject, which needs
 * frames from add() before a call can succeed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "acoustic/netedit/conversions.h"
#include "support/files.h"
#include "support/names.h"
#include "support/nets.h"
#include "support/speakers.h"

namespace zyn::test {
namespace {

// Of makeNames(), whose phones a, e, ... b, d have three categories each.
constexpr int16_t kOutputs = 37, kPause = 36, kAny = 38;
constexpr int16_t kDimension = 4;

struct Request {
    uint8_t flags = SPEAKER_ADAPT_FLOAT;
    const char* ignore = nullptr;
    uint32_t samplesPerClass = 0;
    uint32_t minClassFrames = 0;
    uint16_t epochs = 1;
    const uint8_t* inputMask = nullptr;
};

class Adaptation : public testing::Test {
protected:
    Adaptation() { Speaker_addSubject(speaker.get(), 2); }

    // The last value numbers the frames; the one before it is the subject's voice.
    void add(uint16_t subjectId, int16_t label, int16_t count) {
        Frames frames;
        const int16_t voice = subjectId == 1 ? 3000 : -3000;
        for (int16_t i = 0; i < count; ++i) frames.push_back({1000, -1000, voice, static_cast<int16_t>(2000 + i)});
        ASSERT_TRUE(record(*speaker, subjectId, frames, Labels(count, label)));
    }

    int adapt(const Request& request = {}) {
        // These start out empty, so a call that fails before setting them leaves no classes. A
        // later failure may still report some.
        uint16_t count = 0, *labels = nullptr;
        uint32_t* frameCounts = nullptr;
        const int result = Speaker_adaptNet(speaker.get(), 1, names.get(), net.get(), request.flags, request.ignore,
                                            request.samplesPerClass, request.minClassFrames, 0.25f, request.epochs, 0,
                                            &count, &frameCounts, &labels, this, watch, request.inputMask);
        classes.clear();
        for (size_t i = 0; i < count; ++i) classes.emplace_back(labels[i], frameCounts[i]);
        zynFree(labels);
        zynFree(frameCounts);
        return result;
    }

    // The trainer passes the fixture back as context. The notes are replaced on each call, so they
    // describe the last one. Labels that are not in ascending order are taken as the sign of
    // shuffling.
    static int16_t watch(trainProgress* progress, int) {
        auto& test = *static_cast<Adaptation*>(progress->context);
        const trainingSet& set = *progress->set;
        test.samples.clear();
        for (size_t i = 0; i < set.sampleCount; ++i)
            test.samples[set.labels[i]].push_back(listOf(set.features[i], kDimension));
        test.wasShuffled = !std::is_sorted(set.labels, set.labels + set.sampleCount);
        test.wasWeighted = set.classWeights != nullptr;
        return 1;
    }

    speakerSubject& subject() { return speaker->subjects[0]; }
    Labels ignoreList() { return listOf(subject().ignoreList, subject().ignoreLen); }

    using Classes = std::vector<std::pair<int, int>>;  // each with its frames

    Owned<Speaker> speaker = makeSpeaker(kDimension);
    Owned<Names> names = makeNames();
    Owned<cnnC> net = randomTwoLayerNet(kDimension + 1, 16, kOutputs);
    Classes classes;
    std::map<int, std::vector<std::vector<int32_t>>> samples;  // what the trainer got, by class
    bool wasShuffled = false;
    bool wasWeighted = false;
};

TEST_F(Adaptation, EachNetLearnsItsOwnVoiceWithEitherTrainer) {
    add(1, 3, 20);
    add(2, 3, 20);
    for (const uint8_t flags : {0, int{SPEAKER_ADAPT_FLOAT}}) {
        ASSERT_TRUE(adapt({.flags = flags, .samplesPerClass = 40, .epochs = 30}));
        // Scores are logarithms times 1024, so exp(score / 1024) is a probability. For category 3
        // the target net must exceed the other net by more than 0.5 on the subject's own voice,
        // and fall as far behind on the other voice.
        const auto lead = [&](int16_t voice) {
            const std::vector<int16_t> frame = {-4000, 4000, voice, 2000};  // the first two must not matter
            return std::exp(scoresOf(*subject().targetNet, frame)[3] / 1024.0) -
                   std::exp(scoresOf(*subject().antiNet, frame)[3] / 1024.0);
        };
        EXPECT_GT(lead(3000), 0.5) << int{flags};
        EXPECT_LT(lead(-3000), -0.5) << int{flags};
        // No mask was requested, yet the first two of the four inputs are switched off: the
        // trainer gets zeros for them, and the finished net scores the same whatever they hold.
        EXPECT_EQ(listOf(subject().inputMask, subject().inputMaskLen), (std::vector<uint8_t>{0, 0, 1, 1}));
        EXPECT_EQ(scoresOf(*subject().antiNet, {9, 9, 1, 2}), scoresOf(*subject().antiNet, {4000, -4000, 1, 2}));
        EXPECT_EQ(samples[3].front()[1], 0);

        // The second run must start from the base net and pick the same samples again, not build
        // on the nets the first run left in the subject.
        const Bytes first = storedBytes(subject());
        ASSERT_TRUE(adapt({.flags = flags, .samplesPerClass = 40, .epochs = 30}));
        EXPECT_EQ(storedBytes(subject()), first);
    }
}

// The digest is only what one build gave: the point is that the 32-bit and the 64-bit build both give it.
TEST_F(Adaptation, FixedPointNetsAreTheSameInEveryBuild) {
    // With 20 samples a class, 7 frames have to be filled up and 30 cut down, so the digest covers
    // both. It wraps at 32 bits, which is well defined for uint32_t.
    add(1, 3, 7);
    add(2, 3, 30);
    ASSERT_TRUE(adapt({.flags = 0, .samplesPerClass = 20, .epochs = 3}));
    uint32_t digest = 0;
    for (const cnnC* adapted : {subject().targetNet, subject().antiNet}) {
        for (const uint8_t byte : storedBytes(*adapted)) digest = digest * 31 + byte;
    }
    EXPECT_EQ(digest, 841629052u);
}

TEST_F(Adaptation, WithoutEpochsBothNetsAreTheBaseNet) {
    const Owned<nnC> base = cnnToNnFloat(*net);
    base->weightSpan().back() = 1.9f;
    net = nnFloatToCnn(*base);
    add(1, 3, 2);
    add(2, 3, 2);
    // Adapted nets do not respond to masked inputs, so with the default mask their hidden layer
    // could not match that of the base net.
    const uint8_t allInputs[kDimension] = {1, 1, 1, 1};
    for (const uint8_t flags : {0, int{SPEAKER_ADAPT_FLOAT}}) {
        ASSERT_TRUE(adapt({.flags = flags, .epochs = 0, .inputMask = allInputs}));
        EXPECT_EQ(storedBytes(*subject().targetNet), storedBytes(*subject().antiNet));
        for (const size_t layer : {kHiddenLayer, kOutputLayer}) {
            const auto before = viewOf(*net).layer(layer), after = viewOf(*subject().targetNet).layer(layer);
            ASSERT_EQ(after.weights.size(), before.weights.size());
            for (size_t i = 0; i < before.weights.size(); ++i) {
                // Each row has its own scale, which may differ after the conversion, so weights
                // are compared as products with their scales. Two steps of the new scale are
                // allowed for rounding.
                const int step = after.scale(i / after.rowLength);
                EXPECT_NEAR(after.weights[i] * step, before.weights[i] * before.scale(i / before.rowLength), 2 * step);
            }
        }
    }
}

TEST_F(Adaptation, EveryClassMeetsItsQuota) {
    add(1, 3, 25);
    add(1, 7, 100);
    ASSERT_TRUE(adapt({.flags = SPEAKER_ADAPT_ALONE, .samplesPerClass = 40}));
    // The counts are the recorded frames, not the 40 samples each class is trained on.
    EXPECT_EQ(classes, (Classes{{3, 25}, {7, 100}}));
    EXPECT_TRUE(wasShuffled);
    EXPECT_FALSE(wasWeighted);

    // Finds the samples whose first three values are untouched and gathers their frame numbers in
    // a set, so a repeated frame counts once. Class 3 must hold its 25 frames and 15 further
    // samples, class 7 must hold 40 different frames.
    const auto originalsAmong = [&](int label) {
        std::set<int32_t> numbers;
        for (const std::vector<int32_t>& sample : samples[label]) {
            EXPECT_NEAR(sample[2], 3000, 3000 * 0.2) << "a few rounds of jitter at most";
            if (sample[0] == 1000 && sample[1] == -1000 && sample[2] == 3000) numbers.insert(sample[3]);
        }
        return numbers;
    };
    EXPECT_EQ(samples[3].size(), 40u);
    EXPECT_EQ(originalsAmong(3).size(), 25u);
    EXPECT_EQ(samples[7].size(), 40u);
    EXPECT_EQ(originalsAmong(7).size(), 40u);
    // The frame numbers run from 2000 to 2099, and the first 40 would end at 2039.
    EXPECT_GT(*originalsAmong(7).rbegin(), 2080) << "drawn from all of the recording";
    EXPECT_EQ(subject().antiNet, nullptr);
    EXPECT_EQ(subject().inputMask, nullptr);
}

TEST_F(Adaptation, AnyFramesCountAsMuchAsAllOthersButOnlyWhenTrainingAlone) {
    add(1, 3, 40);
    add(1, 4, 30);
    add(2, 3, 5);
    constexpr uint8_t kAlone = SPEAKER_ADAPT_ALONE_FLOAT | SPEAKER_ADAPT_AGAINST_ANY;
    // When training alone, frames of category 38 are the counterexamples, and without them the
    // call is refused. The call after it trains against subject 2 instead and leaves a second net,
    // which the later run has to remove.
    EXPECT_REFUSED(adapt({.flags = kAlone}), "no anti data to train on");
    EXPECT_TRUE(adapt({.flags = SPEAKER_ADAPT_AGAINST_ANY}));

    add(1, kAny, 9);
    ASSERT_TRUE(adapt({.flags = kAlone}));
    EXPECT_EQ(classes, (Classes{{3, 40}, {4, 30}, {kAny, 9}}));
    // The 9 frames are filled up to match the other classes together, 40 + 30 = 70.
    EXPECT_EQ(samples[kAny].size(), 70u);
    EXPECT_TRUE(wasWeighted);
    EXPECT_EQ(subject().antiNet, nullptr) << "the one from before is gone";
    EXPECT_REFUSED(adapt({.flags = SPEAKER_ADAPT_AGAINST_ANY}), "Error1: category 38");
}

TEST_F(Adaptation, IgnoredAndRareCategoriesAreNotTrained) {
    for (const uint16_t id : {1, 2}) {
        add(id, 0, 3);
        // Subject 2 has just 2 frames of category 1, and more than minClassFrames are needed, so
        // the category drops out for both voices. The 3 frames of category 0 are enough.
        add(id, 1, id == 1 ? 9 : 2);
        add(id, 15, 4);
        add(id, kPause, 5);
        add(id, -1, 6);
    }
    ASSERT_TRUE(adapt({.minClassFrames = 2}));
    // Classes of the other voice are numbered from kOutputs on, so its category 15 becomes 37 + 15
    // = 52. Frames labelled -1 form no class.
    EXPECT_EQ(classes, (Classes{{0, 3}, {15, 4}, {kOutputs, 3}, {kOutputs + 15, 4}}));
    EXPECT_EQ(ignoreList(), Labels{kPause}) << "a rare category is still scored";

    // With three categories a phone, e as the second gives 3 to 5 and b as the sixth 15 to 17.
    // Unknown words are passed over, and the result is in ascending order.
    const std::pair<const char*, Labels> lists[] = {
        {"", {}},
        {" b  nonsense e", {3, 4, 5, 15, 16, 17}},
        {"IGNORE_PAUSE", {kPause}},
        {"IGNORE_SV_DEFAULT", {15, 16, 17, 18, 19, 20, 21, 22, 23, 30, 31, 32, 33, 34, 35, kPause}},
        {"IGNORE_RTA_DEFAULT", {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 33, 34, 35, kPause}},
    };
    for (const auto& [phones, categories] : lists) {
        ASSERT_TRUE(adapt({.ignore = phones}));
        EXPECT_EQ(ignoreList(), categories) << phones;
    }
}

TEST_F(Adaptation, AFailureLeavesTheSubjectAsItWas) {
    EXPECT_REFUSED(adapt(), "no recordings available");
    add(1, 3, 5);
    add(2, 3, 5);
    ASSERT_TRUE(adapt());
    const Bytes before = storedBytes(subject());

    // Differs from the stored mask, to show that a failing call does not store its own.
    const uint8_t otherMask[kDimension] = {1, 0, 1, 0};
    // Category 3 belongs to e and is the one recorded, so ignoring e leaves nothing to train.
    EXPECT_REFUSED(adapt({.ignore = "e", .inputMask = otherMask}), "no classes to train on");
    EXPECT_REFUSED(adapt({.samplesPerClass = UINT32_MAX}), "too many samples");
    // The classes were counted before the sample total was refused, and they are still handed out,
    // one for each voice.
    EXPECT_EQ(classes.size(), 2u);
    EXPECT_REFUSED(adapt({.flags = SPEAKER_ADAPT_GPU}), "only floating point training");
    EXPECT_REFUSED(adapt({.flags = SPEAKER_ADAPT_GPU | SPEAKER_ADAPT_FLOAT}), "no GPU support");
    // For the other voice kOutputs is added, and 37 + 37 = 74 is the first number past the 2 * 37
    // classes.
    add(2, kOutputs, 1);
    EXPECT_REFUSED(adapt(), "Error1: category 74 in data file >= max 74");
    Speaker_removeSubject(speaker.get(), 2);
    EXPECT_REFUSED(adapt(), "speaker-specific training with 1 subjects");
    // One of the net's inputs is not a feature, so kDimension + 2 inputs are reported as dimension
    // 5.
    net = randomTwoLayerNet(kDimension + 2, 3, kOutputs);
    EXPECT_REFUSED(adapt({.flags = SPEAKER_ADAPT_ALONE}), "feature dimension 5 not the same as expected value 4");
    // The dimension is still wrong, so this message needs the check of the net itself to come
    // first.
    --net->weightCount;
    EXPECT_REFUSED(adapt({.flags = SPEAKER_ADAPT_ALONE}), "can't adapt this network");
    EXPECT_EQ(storedBytes(subject()), before);
}

}  // namespace
}  // namespace zyn::test
