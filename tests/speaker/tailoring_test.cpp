/*
 * Tests that durations learned from labelled recordings reach search records and phone names, and
 * that two sets of names, searches or nets can be joined. The duration tests build a speaker from
 * bare label sequences, so the expected limits can be worked out by hand from run lengths. The
 * join tests share a fixture with two small searches, which it passes with their nets to one of
 * four append functions; scores, alignments and settings of the result are compared with those of
 * the parts. Failing calls are recognised by their log text, and where inputs are damaged step by
 * step the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "acoustic/names/names_draft.h"
#include "speaker/align/alignment.h"
#include "speaker/subjects/recordings.h"
#include "support/decoding.h"
#include "support/log_capture.h"
#include "support/nets.h"
#include "support/tone_enrollment.h"

namespace zyn::test {
namespace {

using Labels = std::vector<uint16_t>;
using Bounds = std::pair<int, int>;

constexpr uint16_t kUser = 1;

// Its subjects 1, 2 and so on each have one recording.
Owned<Speaker> speakerWith(const std::vector<Labels>& recordings) {
    Owned<Speaker> speaker(Speaker_create(kUser, 1, 1, 10, 2));
    for (uint16_t id = kUser; id <= recordings.size(); ++id) {
        // Speaker_create() has already made subject 1, so it must not be added again.
        if (id != kUser) Speaker_addSubject(speaker.get(), id);
        const Labels& labels = recordings[id - 1];
        saveRecording(*findSubject(*speaker, id), FrameBlock(static_cast<uint32_t>(labels.size()), 2).rows(), labels, 0,
                      true);
    }
    return speaker;
}

Bounds boundsOf(const Triphone& phone) { return {phone.minDuration, phone.maxDuration}; }

TEST(SearchDurations, ComeFromTheRunsOfTheStatesOfTheSameName) {
    // Labels index recordingNames while the model numbers of the records index searchNames, so the
    // two are matched by name: label 5 is c, which is model 0 in the search.
    const Owned<Names> recordingNames = makeVariedNames(),
                       searchNames = makeStateNames({"c", "b", "garbage", "a", "aL"});
    Labels second(300, 7);  // the slot of "garbage", whose name lies behind the tied states
    // The label 0xFFFF belongs to no state and is passed over here, whereas modifyNamesDurations()
    // fails on it.
    second.insert(second.end(), {0xFFFF, 5});
    const Owned<Speaker> speaker = speakerWith({{5, 5, 5, 4, 4, 5}, second, {}, {2}});
    amodel2 records[] = {{9, 9, 0}, {9, 9, 1}, {9, 9, 2}, {9, 9, 3}, {9, 9, 60}, {9, 9, 0}};
    searchfC16 search = {};
    search.stateRecords = records;
    search.numStateRecords = std::size(records);
    const auto modify = [&](Labels ids, float minFactor, float maxFactor) {
        return modifySearchDurations(speaker.get(), ids.data(), static_cast<uint16_t>(ids.size()), recordingNames.get(),
                                     searchNames.get(), &search, minFactor, maxFactor);
    };

    LogCapture log;
    // A pair of factors is refused when the lower exceeds the upper, when both are 0 and when one
    // is NAN.
    EXPECT_FALSE(modify({4, 9}, 1, 1) || modify({}, 1, 1) || modify({4}, 2, 1) || modify({4}, 0, 0) ||
                 modify({4}, NAN, 1));
    EXPECT_TRUE(
        log.contains("subject ID 9 not found in speaker object\nError: ID list is NULL or zero length\n"
                     "Error: invalid duration multiplication factor\n"));

    // c has runs of 3, 1 and 1 frames: 1 * 0.75 becomes 1 and 3 * 1.5 = 4.5 becomes 4. b has one
    // run of 2, whose 1.5 becomes 2 and whose maximum is 3. The 300 frames of garbage give 225,
    // and 450 is capped at 255. Records whose state was not heard in the chosen recordings, and
    // the one with model 60, keep their 9.
    ASSERT_TRUE(modify({1, 2, 3}, 0.75f, 1.5f));
    const Bounds expected[] = {{1, 4}, {2, 3}, {225, 255}, {9, 9}, {9, 9}, {1, 4}};
    for (size_t i = 0; i < std::size(records); ++i)
        EXPECT_EQ(Bounds(records[i].minFrames, records[i].maxFrames), expected[i]) << i;
}

TEST(NamesDurations, ComeFromTheRunsOfEachPhoneSplitWhereItWasSaidTwice) {
    const Owned<Names> names = makeNames({.phones = {"a", "e"}});
    // At 10 ms a frame and with factors 0.5 and 2, the 6 frames of a in the first case make 60 ms,
    // so 30 and 120. In the second a occurs twice, with 3 and 5 frames, giving 30 * 0.5 = 15 and
    // 50 * 2 = 100. In the third the step from state 2 back to 0 starts a new occurrence. The last
    // case has 40000 ms, whose double is capped at 65535.
    const std::pair<Labels, Bounds> cases[] = {
        {{6, 0, 0, 1, 1, 2, 2, 6}, {30, 120}}, {{0, 1, 2, 3, 0, 0, 1, 1, 2}, {15, 100}},
        {{0, 1, 2, 0, 1, 1, 2}, {15, 80}},     {{3, 4, 5}, {45, 300}},  // as it was
        {Labels(4000, 1), {20000, 65535}},
    };
    for (const auto& [labels, expected] : cases) {
        // Phones are matched by name, as a has another index here than in names. x was not
        // recorded and keeps its durations, and recorded frames of e, which has no phone here, are
        // no error.
        const Owned<Names> durations = makeNames({.phones = {"x", "a"}});
        ASSERT_TRUE(
            modifyNamesDurations(speakerWith({labels}).get(), &kUser, 1, names.get(), durations.get(), 10, 0.5f, 2));
        EXPECT_EQ(boundsOf(durations->phones[1]), expected);
        EXPECT_EQ(boundsOf(durations->phones[0]), Bounds(45, 300));
    }
}

TEST(NamesDurations, FollowTiesAndFailOnALabelOfNoPhone) {
    const Owned<Names> names = makeVariedNames(), durations = makeVariedNames();
    names->phones[2].centreState = kNoState;  // c is left with the state that is tied to 5
    // Two of the three frames belong to c, so with factors of 1 both limits are 2 * 10 ms.
    ASSERT_TRUE(
        modifyNamesDurations(speakerWith({{5, 5, 4}}).get(), &kUser, 1, names.get(), durations.get(), 10, 1, 1));
    EXPECT_EQ(boundsOf(durations->phones[2]), Bounds(20, 20));

    // The leading 5 in each recording is valid, so unchanged bytes show that a failing call writes
    // nothing, not even for the labels it did find.
    const Bytes before = storedBytes(*durations);
    LogCapture log;
    for (const uint16_t stray : {7, 0xFFFF}) {
        EXPECT_FALSE(
            modifyNamesDurations(speakerWith({{5, stray}}).get(), &kUser, 1, names.get(), durations.get(), 10, 1, 1));
    }
    EXPECT_TRUE(log.contains("can't find phn for model 'garbage' or \n'cL'\n")) << log.text();
    EXPECT_EQ(storedBytes(*durations), before);
}

TEST(CombineNames, MergesThePhonesAndKeepsNoStates) {
    const Owned<Names> first = makeVariedNames(), second = makeNames({.phones = {"b", "z"}});
    const Owned<Names> combined(combineNames(first.get(), second.get()));
    ASSERT_TRUE(combined && isSound(*combined));
    EXPECT_EQ(phoneNamesOf(*combined),
              (std::vector<std::string>{"a", "b", "c", ".pau", "z", ".garbage", ".any", ".nota", "A", "C"}));
    EXPECT_EQ(boundsOf(combined->phones[1]), Bounds(40, 400));
    EXPECT_EQ(boundsOf(combined->phones[3]), Bounds(15, 3000));
    EXPECT_EQ(combined->silenceCategory, 3);
    // The three state slots share one stored name, whose "#" and terminator are the 2 bytes of
    // stateNamesSize.
    EXPECT_EQ(stateNamesOf(*combined), std::vector<std::string>(3, "#"));
    EXPECT_EQ(std::tuple(combined->realCount, combined->extraCount, combined->stateNamesSize), std::tuple(1, 3, 2u));

    EXPECT_EQ(storedBytes(*Owned<Names>(combineNames(nullptr, second.get()))), storedBytes(*second));
    EXPECT_EQ(combineNames(first.get(), nullptr), nullptr);
}

// The tone model's names, but the centre of "a" is a tied state. So the fillers' names no longer lie at their slots.
Owned<Names> namesWithATie() {
    Owned<Names> names = makeNames();
    // Makes room at index realCount for the tied state by moving the centre states from there on
    // up by one. This has to come before phone 0 is given that index, or it would be moved too.
    for (Triphone& phone : names->phoneSpan()) phone.centreState += phone.centreState >= names->realCount;
    assignArray(names->tiedTargets, names->tiedCount,
                Labels{std::exchange(names->phones[0].centreState, names->realCount)});

    std::vector<uint32_t> offsets(names->stateNameOffsets, names->stateNameOffsets + names->stateCount);
    // The new name is appended to stateNames below, so its offset is the size before that.
    offsets.insert(offsets.begin() + names->realCount, names->stateNamesSize);
    assignArray(names->stateNameOffsets, names->stateCount, offsets);
    assignArray(names->stateNames, names->stateNamesSize,
                std::string(names->stateNames, names->stateNamesSize) + "a2" + '\0');
    return names;
}

class Appending : public ToneModelTest {
protected:
    static constexpr uint16_t kDelayMs = 300;
    static constexpr uint16_t kShareHiddenLayer = 1 << kHiddenLayer;

    // Takes over what an append call handed out, so it is freed however the test ends. Both
    // members are empty after a failed call.
    struct Joined {
        ForceSearch search;
        Owned<cnnC> net;
    };

    // Serves both cnn functions, which have the same signature. Without a firstNet the first
    // decoder is left out as well.
    Joined join(decltype(appendSearchCnn) append, const cnnC* firstNet, const cnnC* secondNet, uint16_t mode) {
        searchfV6* decoder = nullptr;
        cnnC* net = nullptr;
        append(firstNet ? first.decoder.get() : nullptr, second.decoder.get(), firstNet, secondNet, "old/", "new/",
               &decoder, &net, kDelayMs, mode);
        return {ForceSearch(decoder), Owned<cnnC>(net)};
    }

    // Both parts get the same net. The result is turned back into a cnn so that the checks for cnn
    // joins serve here too.
    Joined join(decltype(appendSearchDnn) append, const cnnC& net) {
        const Owned<dnnC> deep(cnnToDnn(&net));
        searchfV6* decoder = nullptr;
        dnnC* joinedNet = nullptr;
        append(first.decoder.get(), second.decoder.get(), deep.get(), deep.get(), "old/", "new/", &decoder, &joinedNet,
               kDelayMs, kShareHiddenLayer);
        return {ForceSearch(decoder), Owned<cnnC>(dnnDowngradeToCnn(Owned<dnnC>(joinedNet).get()))};
    }

    // What each state of the search scores on one frame. The fillers score 1, 2 and 3.
    static std::vector<int16_t> stateScores(const searchfC16& search, const cnnC& net) {
        // The slots are the net's outputs followed by the three fillers. Reading them through each
        // state's model number makes the result independent of how a join renumbers outputs, and
        // at() throws for a number past the end.
        std::vector<int16_t> slots = scoresOf(net, randomFeatures(kMfccFeatureDim)), scores;
        slots.insert(slots.end(), {1, 2, 3});
        EXPECT_EQ(slots.size(), search.numOutputs);
        for (uint32_t state = 0; state < search.numStates; ++state)
            scores.push_back(slots.at(stateRecordOf(search, state).model));
        return scores;
    }

    Owned<cnnC> randomNet(int32_t seed) const {
        return randomTwoLayerNet(kMfccFeatureDim + 1, 16, names->realCount, seed);
    }

    // Has to be declared before the two searches, whose initialisers use it.
    const Owned<Names> names = namesWithATie();
    ForceSearch first = forceSearch("moon", "m u [.any] n", 0, names.get());
    ForceSearch second = forceSearch("cat", "k [.nota] a t", 0, names.get());
};

TEST_F(Appending, EveryStateKeepsItsScore) {
    const Owned<cnnC> net = randomNet(1), otherNet = randomNet(2);
    const auto expectScores = [&](const Joined& joined, const cnnC* firstNet, const cnnC& secondNet, int outputs) {
        ASSERT_TRUE(joined.net && joined.search.decoder);
        // The joined search lists the states of the first part, then those of the second, each
        // scored by its own net.
        std::vector<int16_t> expected = firstNet ? stateScores(*first.search, *firstNet) : std::vector<int16_t>();
        std::ranges::copy(stateScores(*second.search, secondNet), std::back_inserter(expected));
        EXPECT_EQ(stateScores(*joined.search.search, *joined.net), expected);
        EXPECT_EQ(joined.net->layerSizes[kOutputLayer], outputs);
    };
    const int all = names->realCount, used = 7 + 1;  // those of "k a t", and the pause
    // Pruning cuts the second net to the outputs its search uses and leaves the first whole, hence
    // 8 outputs without a first part and all + 8 with one. The two unlike nets are joined side by
    // side; the calls that share a hidden layer pass one net twice.
    expectScores(join(appendSearchCnnPruned, nullptr, net.get(), CNN_JOIN_FIRST_HIDDEN), nullptr, *net, used);
    expectScores(join(appendSearchCnnPruned, net.get(), otherNet.get(), CNN_JOIN_SIDE_BY_SIDE), net.get(), *otherNet,
                 all + used);
    expectScores(join(appendSearchCnn, net.get(), net.get(), CNN_JOIN_FIRST_HIDDEN), net.get(), *net, 2 * all);
    expectScores(join(appendSearchDnnPruned, *net), net.get(), *net, all + used);
    expectScores(join(appendSearchDnn, *net), net.get(), *net, 2 * all);
}

TEST_F(Appending, TheJoinedSearchSpotsWhatEachPartDid) {
    const Joined joined = join(appendSearchCnnPruned, model.twoLayerNet, model.twoLayerNet, CNN_JOIN_FIRST_HIDDEN);
    ASSERT_TRUE(joined.net);
    for (const auto& [phones, part, prefix] :
         {std::tuple("m u n", &first, "old/"), std::tuple("k a t", &second, "new/")}) {
        FrameBlock frames = imfccddGetFeats(nullptr, model.mfcc, false, take(phones, 20, 10))->rows;
        const AlignOptions fillers = {kModelFillerScore, kModelFillerScore, kModelFillerScore};
        const auto alone = alignFrames(*part->decoder, *cnnInit(*model.twoLayerNet), frames.rows(), fillers);
        const auto together = alignFrames(*joined.search.decoder, *cnnInit(*joined.net), frames.rows(), fillers);
        ASSERT_TRUE(alone && together);
        // Joining may put the prefix before the word but must change neither the phones nor the
        // score.
        EXPECT_EQ(describe(together->words), prefix + describe(alone->words));
        EXPECT_EQ(describe(together->phones), describe(alone->phones));
        EXPECT_EQ(together->words.totalScore, alone->words.totalScore);
    }
}

TEST_F(Appending, TakesTheLowerOfEachSetting) {
    // Neither part is lower throughout, so copying one part's settings whole would fail: 100, -700
    // and -90 come from the first, 800 and -20 from the second.
    first.decoder->tuning() = {100, 900, -700, -10, -90};
    second.decoder->tuning() = {200, 800, -600, -20, -80};
    const Joined joined = join(appendSearchCnn, model.twoLayerNet, model.twoLayerNet, CNN_JOIN_FIRST_HIDDEN);
    ASSERT_TRUE(joined.net);
    const FastSearch& decoder = *joined.search.decoder;
    const auto [target, beam, floor, tooShort, tooLong] = decoder.tuning();
    EXPECT_EQ(std::tuple(target, beam, floor, tooShort, tooLong), std::tuple(100, 800, -700, -20, -90));
    // The lower beam must already be in force, not just stored.
    EXPECT_EQ(decoder.currentBeam(), 800);
    EXPECT_EQ(decoder.endDelay(), kDelayMs / kFrameMs);
}

TEST_F(Appending, HandsOutNothingWhenThePartsDoNotFit) {
    const Owned<cnnC> net = randomNet(1);
    LogCapture log;
    // The log grows through the whole test, so a text proves something only if no earlier step
    // logged it.
    const auto expectFailure = [&](const Joined& joined, const char* text) {
        EXPECT_FALSE(joined.net || joined.search.decoder) << text;
        EXPECT_TRUE(log.contains(text)) << log.text();
    };
    expectFailure(join(appendSearchCnn, model.twoLayerNet, net.get(), CNN_JOIN_FIRST_HIDDEN), "concatCnnC failed");
    expectFailure(join(appendSearchCnnPruned, net.get(), nullptr, CNN_JOIN_FIRST_HIDDEN), "Error pruning network\n");
    const Owned<cnnC> doubled(::cnnDoubleOutputs(net.get())), halved(::cnnKeepFirstHalfOutputs(net.get()));
    // A net with twice or half the outputs no longer matches its search; the halved one is tried
    // on either side.
    for (const auto& [firstNet, secondNet] : {std::pair(&doubled, &net), {&halved, &net}, {&net, &halved}}) {
        expectFailure(join(appendSearchCnn, firstNet->get(), secondNet->get(), CNN_JOIN_FIRST_HIDDEN),
                      "do not have the outputs of their searches\n");
    }
    // From here on the damage adds up and is not undone, so each new message also needs its check
    // to run before the one that failed already: pruning before concatSearch(), and likewise the
    // test for a missing search.
    first.search->frameMs = 10;
    expectFailure(join(appendSearchDnn, *net), "internal error: concatSearch() failed");
    second.search->stateRecords[0].model = 999;
    expectFailure(join(appendSearchDnnPruned, *net), "Error creating pruned search\n");
    second.decoder.reset();
    expectFailure(join(appendSearchDnn, *net), "Error: second search is NULL\n");
}

TEST(CombineNNSV, CopiesBothArraysWithTheirGaps) {
    const Owned<dnnC> one = randomTwoLayerNet<dnnC>(4, 3, 2, 1), other = randomTwoLayerNet<dnnC>(4, 3, 2, 2);
    const dnnC *firstNets[] = {one.get(), nullptr}, *secondNets[] = {other.get()};
    int32_t count = -1;
    dnnC** nets = nullptr;
    // Two empty lists are a success that leaves the outputs untouched, so count keeps its -1.
    EXPECT_TRUE(Speaker_combineNNSV(0, firstNets, 0, secondNets, &count, &nets));
    EXPECT_EQ(count, -1);

    for (const bool hasFirst : {true, false}) {
        // A missing first array still takes up its two places, as nulls, so the second list's net
        // is at index 2 either way.
        ASSERT_TRUE(Speaker_combineNNSV(2, hasFirst ? firstNets : nullptr, 1, secondNets, &count, &nets));
        ASSERT_EQ(count, 3);
        const Owned<dnnC> copies[] = {Owned<dnnC>(nets[0]), Owned<dnnC>(nets[1]), Owned<dnnC>(nets[2])};
        // The copies have their owners by now; the array that held them is freed separately.
        zynFree(nets);
        EXPECT_EQ(copies[0] ? storedBytes(*copies[0]) : Bytes(), hasFirst ? storedBytes(*one) : Bytes());
        EXPECT_FALSE(copies[1]);
        EXPECT_EQ(storedBytes(*copies[2]), storedBytes(*other));
    }
}

}  // namespace
}  // namespace zyn::test
