/*
 * Checks speaker verification with hand-set nets and frames, so that the expected scores can be
 * worked out apart from the code under test. A typical Scoring test puts frames and stored labels
 * into the speaker with say, verifies a subject through the fixture's decoder, and compares the
 * verdict with mean probabilities over the labels that the alignment should have found.
 * Speaker_getScores is held to the same means. The last test replaces the made-up input with a
 * recognised spot, which is stored, adapted on and then verified.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "acoustic/netedit/conversions.h"
#include "speaker/align/alignment.h"
#include "support/listener.h"
#include "support/nets.h"
#include "support/speakers.h"

namespace zyn::test {
namespace {

constexpr uint16_t kCategories = 4;

// Output c follows feature c alone: from about 0.002 at 0, to sigmoid(confidence) at 1.
Owned<cnnC> followingNet(float confidence) {
    const Owned<nnC> net = randomTwoLayerNet<nnC>(kCategories + 1, kCategories + 1, kCategories);
    std::ranges::fill(net->weightSpan(), 0.0f);
    const auto row = [&](size_t unit) { return net->weightSpan().subspan(unit * (kCategories + 1)); };
    row(kCategories)[kCategories] = 8;  // the last hidden unit is always on
    for (size_t category = 0; category < kCategories; ++category) {
        // With its feature at 0 this hidden unit sums to -4 and gives about 0.018; with the
        // feature at 1 it sums to 4 and gives about 0.982.
        row(category)[category] = 8;
        row(category)[kCategories] = -4;
        // The -6 arrives through the unit that is always on. At feature 1, confidence 3 gives
        // about 9 * 0.982 - 6 = 2.84, a probability near 0.945, while confidence -1 gives 5 *
        // 0.982 - 6 = -1.09, near 0.25.
        row(kCategories + 1 + category)[category] = 6 + confidence;
        row(kCategories + 1 + category)[kCategories] = -6;
    }
    return nnFloatToCnn(*net);
}

// No two frames score alike.
Frames framesOf(const Labels& categories) {
    Frames frames(categories.size(), std::vector<int16_t>(kCategories));
    // The peaks fall by 40 a frame (4096, 4056, 4016), so a mean that skips a frame or takes in a
    // wrong one comes out different.
    for (size_t i = 0; i < frames.size(); ++i) frames[i][categories[i]] = static_cast<int16_t>(4096 - 40 * i);
    return frames;
}

// Over the frames whose label is not negative.
double meanProbability(const cnnC& net, const Frames& frames, const Labels& labels) {
    // Scores are natural logarithms in steps of 1/1024: 0 is probability 1, and -1024 is about
    // 0.37. Labels may be fewer than frames, which leaves the last frames out. At least one label
    // must be 0 or more, since the sum is divided by count.
    double sum = 0, count = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] < 0) continue;
        sum += std::exp(scoresOf(net, frames[i])[labels[i]] / 1024.0);
        ++count;
    }
    return sum / count;
}

// A mean probability lies between 0 and 1, so a 7 that is still there after a call shows that the
// output was not written.
struct Verdict {
    float difference = 7;
    float target = 7;
    float anti = 7;

    bool operator==(const Verdict&) const = default;
};

// The phrase is categories 0, 1, 2. Subject 1's target net is surer of itself than the anti net.
class Scoring : public testing::Test {
protected:
    // The member initialisers have run by now, so the speaker exists when subject 1 is added.
    // Being the first one added, it is what subject() returns.
    Scoring() {
        useSearch({0, 1, 2});
        setNets(1, 3, -1);
    }

    // Search and decoder are replaced together, since the decoder is built for this one search.
    // Slots below kCategories are net outputs; those from kCategories on are fillers, for which
    // the nets have no output.
    void useSearch(const std::vector<uint16_t>& slots, int16_t exitValue = 0) {
        SearchSketch sketch = {.spotting = true,
                               .flags = kSearchAllSearches | kSearchHasSpotParams,
                               .outputs = kCategories + kFillerSlots};
        sketch.addPhrase("word", slots, {.penalty = -58, .exitValue = exitValue});
        search = sketch.build();
        decoder = initFastSearch(*search, {}, {.beam = 3, .absoluteBeam = 1, .levelFlags = 7, .endDelayMs = 60});
    }

    // Adds the subject on first use and afterwards only exchanges its nets. It is marked as
    // adapted because verification refuses one that is not; the returned reference lets a test
    // take the mark away again.
    speakerSubject& setNets(uint16_t id, float target, float anti) {
        if (!findSubject(*speaker, id)) Speaker_addSubject(speaker.get(), id);
        speakerSubject& subject = *findSubject(*speaker, id);
        replaceOptional(subject.targetNet, subject.numTargetNets, followingNet(target));
        replaceOptional(subject.antiNet, subject.numAntiNets, followingNet(anti));
        subject.adapted = 1;
        return subject;
    }

    // Expects the call to succeed even where nothing can be scored, which shows as a verdict of
    // zeros. Tests of outright refusals therefore call Speaker_verify themselves.
    Verdict verify(uint16_t id = 1, int16_t* evaluate = nullptr) {
        Verdict verdict;
        EXPECT_TRUE(Speaker_verify(speaker.get(), id, decoder.get(), 0, &verdict.difference, &verdict.target,
                                   &verdict.anti, evaluate));
        return verdict;
    }

    // The labels are the alignment that verification should arrive at, with -1 for a frame that
    // should not count. Holds for subject 1 only, as both verify() and subject() default to it.
    void expectMeansOver(const Frames& frames, const Labels& labels) {
        const Verdict verdict = verify();
        EXPECT_NEAR(verdict.target, meanProbability(*subject().targetNet, frames, labels), 1e-6);
        EXPECT_NEAR(verdict.anti, meanProbability(*subject().antiNet, frames, labels), 1e-6);
        EXPECT_FLOAT_EQ(verdict.difference, verdict.target - verdict.anti);
    }

    speakerSubject& subject() { return speaker->subjects[0]; }

    // Serves both as the category that peaks in each frame and as the alignment expected from it.
    const Labels spoken = {0, 0, 0, 1, 1, 2, 2, 2, 2};
    Owned<Speaker> speaker = makeSpeaker(kCategories);
    Owned<searchfC16> search;
    HeapPtr<FastSearch> decoder;
};

TEST_F(Scoring, AveragesOverItsOwnAlignmentAndNotTheStoredOne) {
    useSearch({0, 1, 2}, 30000);
    const Bytes searchBefore = storedBytes(*search);
    // The stored labels all say category 3, where these frames score close to 0. Only an alignment
    // made anew gives a target near 0.94 and an anti near 0.25.
    say(*speaker, framesOf(spoken), Labels(spoken.size(), 3));
    const Bytes speakerBefore = storedBytes(*speaker);

    expectMeansOver(framesOf(spoken), spoken);
    EXPECT_GT(verify().difference, 0.5);
    // Verifying may not leave a trace in the search, with its large exit value, or in the speaker.
    // The decoder does keep a wide beam, but is back at frame 0.
    EXPECT_EQ(storedBytes(*search), searchBefore);
    EXPECT_EQ(storedBytes(*speaker), speakerBefore);
    EXPECT_EQ(decoder->tuning().maxBeam, kMaxScore);
    EXPECT_EQ(decoder->frame(), 0);
}

TEST_F(Scoring, FramesBeforeThePhraseCountAsItsFirstStateAndLaterOnesNotAtAll) {
    const Frames frames = framesOf({3, 3, 0, 0, 1, 2, 2, 3, 3});
    say(*speaker, frames, Labels(frames.size(), 0));
    // Seven labels for nine frames: the two leading frames of category 3 are scored as category 0,
    // close to 0, and pull the target mean down to roughly 5 * 0.94 / 7 = 0.67. The last two
    // frames do not count.
    expectMeansOver(frames, {0, 0, 0, 0, 1, 2, 2});
}

TEST_F(Scoring, LeavesOutIgnoredCategoriesAndFillers) {
    say(*speaker, framesOf(spoken), spoken);
    assignArray(subject().ignoreList, subject().ignoreLen, Labels{1});
    expectMeansOver(framesOf(spoken), {0, 0, 0, -1, -1, 2, 2, 2, 2});
    // With each state ignored no frame is left to average, and the result is zeros, not a division
    // by zero.
    assignArray(subject().ignoreList, subject().ignoreLen, Labels{0, 1, 2});
    EXPECT_EQ(verify(), (Verdict{0, 0, 0}));

    // The list has to be emptied first, or categories 0 and 2 would still be left out below.
    resizeArray(subject().ignoreList, subject().ignoreLen, 0);
    useSearch({0, kCategories + 1, 2});
    const Frames frames = framesOf({0, 3, 2});
    say(*speaker, frames, {0, 0, 0});
    expectMeansOver(frames, {0, -1, 2});
}

TEST_F(Scoring, WhatCannotBeScoredIsRejected) {
    say(*speaker, framesOf({0, 1}), {0, 1});
    EXPECT_EQ(verify(), (Verdict{0, 0, 0})) << "fewer frames than states";

    const LogCapture log;
    // The stored labels are checked although the alignment does not come from them. Category 4 is
    // one past the last, so the upper bound in the message is exclusive.
    say(*speaker, framesOf({0, 1, 2}), {0, kCategories, 2});
    EXPECT_EQ(verify(), (Verdict{0, 0, 0}));
    EXPECT_TRUE(log.contains("category 4 out of range 0 to 4"));

    // Nets that a damaged file may bring: too many inputs, too few outputs.
    say(*speaker, framesOf(spoken), spoken);
    for (const auto& [inputs, outputs] : {std::pair(9, 4), std::pair(5, 2)}) {
        replaceOptional(subject().antiNet, subject().numAntiNets, randomTwoLayerNet(inputs, 3, outputs));
        EXPECT_EQ(verify(), (Verdict{0, 0, 0}));
    }
    // Without an anti net the target mean alone is the difference.
    clearRecords(subject().antiNet, subject().numAntiNets);
    EXPECT_GT(verify().target, 0.5);
    EXPECT_EQ(verify().difference, verify().target);
}

TEST_F(Scoring, TheCallersFlagDecidesWhetherToScore) {
    say(*speaker, framesOf(spoken), spoken);
    int16_t no = 0, yes = 1, other = 2;
    EXPECT_EQ(verify(1, &no), (Verdict{0, 0, 0}));
    EXPECT_EQ(verify(1, &yes), verify());
    // A flag other than 0 or 1 still lets the call succeed, but leaves the outputs as they were.
    EXPECT_EQ(verify(1, &other), Verdict());
}

TEST_F(Scoring, SeveralSubjectsAreScoredInTheOrderAskedAfterTrimming) {
    Labels labels(13, 0);  // 90 ms are 9 frames
    labels.insert(labels.end(), {1, 1, 2});
    const Frames frames = framesOf(labels);
    say(*speaker, frames, labels);
    setNets(9, -1, 3);
    EXPECT_LT(verify(9).difference, -0.3);

    // Of the 13 frames in category 0 the last 9 count, so the first 13 - 9 = 4 are taken out of
    // the expected means.
    std::fill_n(labels.begin(), 4, -1);
    const double expected =
        meanProbability(*subject().targetNet, frames, labels) - meanProbability(*subject().antiNet, frames, labels);
    const uint16_t ids[] = {9, 1};
    float listed[2], all[2];
    ASSERT_TRUE(Speaker_getScores(speaker.get(), ids, 2, decoder.get(), listed));
    ASSERT_TRUE(Speaker_getScores(speaker.get(), nullptr, 0, decoder.get(), all));
    // Subject 9 has its nets the other way round, and its negative difference is reported as 0.
    EXPECT_EQ(listed[0], 0);
    EXPECT_NEAR(listed[1], expected, 1e-6);
    // With no list of ids the subjects come in the speaker's own order, 1 before 9.
    EXPECT_EQ(listOf(all, 2), (std::vector{listed[1], listed[0]}));
}

TEST_F(Scoring, NeedsAnAdaptedSubjectAndAPhrase) {
    float score[2];
    const auto verifies = [&](uint16_t id) {
        return Speaker_verify(speaker.get(), id, decoder.get(), 0, score, score, score, nullptr);
    };
    const auto scores = [&](uint16_t id) { return Speaker_getScores(speaker.get(), &id, 1, decoder.get(), score); };
    // Nothing is said in this test, so the refusals for subject 5 also show that adaptation is
    // checked before the frames are.
    setNets(5, 0, 0).adapted = 0;
    EXPECT_REFUSED(verifies(1), "with no frames");
    EXPECT_REFUSED(scores(1), "NULL mod list");
    EXPECT_REFUSED(verifies(5), "no adapted network");
    EXPECT_REFUSED(scores(5), "(s=5) before adaptation");
    EXPECT_REFUSED(verifies(6), "subject ID 6 not found");
    EXPECT_REFUSED(scores(6), "subject ID 6 not found");
    EXPECT_REFUSED(Speaker_getScores(speaker.get(), nullptr, 0, decoder.get(), score), "(sIdx=1) before adaptation");
    EXPECT_REFUSED(Speaker_getScores(speaker.get(), &subject().subjectId, 0, decoder.get(), score), "numSpeakers=0");
}

TEST_F(Scoring, TheAlignmentIsTheBestOfSeveralSpotsAndCanBeShifted) {
    // The phrase occurs at frames 0 to 2, 9 to 14 and 21 to 23. The middle one wins, and with an
    // exclusive end and a shift of 100 it becomes 109 to 115.
    Frames frames = framesOf({0, 1, 2, 3, 3, 3, 3, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 0, 1, 2});
    FrameBlock block(static_cast<uint32_t>(frames.size()), kCategories);
    for (uint32_t row = 0; row < block.count(); ++row) std::ranges::copy(frames[row], block.rows()[row].begin());
    const std::optional<Alignment> best = alignFrames(*decoder, *cnnInit(*subject().targetNet), block.rows());
    ASSERT_TRUE(best);

    wordGraph* shifted = copyWordgraphShifted(&best->words, 100);
    uint16_t begin = 0, end = 0;
    const char* name = nullptr;
    ASSERT_TRUE(speakerWordgraphSegment(shifted, 0, &begin, &end, nullptr, &name));
    EXPECT_EQ(std::pair(int{begin}, int{end}), std::pair(109, 115));
    EXPECT_STREQ(name, "word");
    EXPECT_FALSE(speakerWordgraphSegment(shifted, 1, &begin, &end, nullptr, &name));
    speakerFreeWordgraph(shifted);
    // Segment times are 16-bit, and 65535 + 9 no longer fits.
    EXPECT_EQ(copyWordgraphShifted(&best->words, 65535), nullptr);

    FrameBlock endless(70000, kCategories);
    EXPECT_REFUSED(alignFrames(*decoder, *cnnInit(*subject().targetNet), endless.rows()).has_value(), "too many");
}

TEST(ScoringWhatWasHeard, ARecognisersSpotIsStoredAndVerified) {
    Listener listener(makeModelObjects());
    listener.recog->speaker.attach(makeSpeaker(kMfccFeatureDim, 50));
    Speaker* speaker = listener.recog->speaker.get();
    listener.attach(toneSpotter({{"cat", "k a t"}}), 3);
    listener.setSpot(PS_DELAY, 150);
    ASSERT_EQ(listener.feed(joined({silence(30), spoken("k a t"), silence(30)})), RECOG_DONE);
    listener.result();

    // The order matters: the recording must be stored before the net can be adapted on it, and
    // subject 1 must be adapted before it can be verified. The decoder used is the recogniser's
    // own.
    ASSERT_TRUE(Speaker_storeLastRecording(speaker, 1, 0, 0));
    const recogRom& model = listener.recog->model;
    ASSERT_TRUE(Speaker_adaptNet(speaker, 1, model.names, model.twoLayerNet, SPEAKER_ADAPT_ALONE_FLOAT, nullptr, 0, 0,
                                 0.1f, 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    Verdict verdict;
    ASSERT_TRUE(Speaker_verify(speaker, 1, listener.search->fastState.get(), 0, &verdict.difference, &verdict.target,
                               &verdict.anti, nullptr));
    EXPECT_GT(verdict.difference, 0.8);
}

}  // namespace
}  // namespace zyn::test
