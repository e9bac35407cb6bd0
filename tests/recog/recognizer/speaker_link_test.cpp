/*
 * Checks what a recogniser leaves in an attached speaker object when it spots a phrase, and how a
 * subject's net can replace its own. The fixture hands the speaker to the recogniser but keeps a
 * reference to it, so tests can change the object before a feed and inspect it afterwards. Feature
 * rows go into a ring while audio is decoded, and the phrase's alignment follows only when the
 * result is taken.
 */
#include <gtest/gtest.h>

#include "support/listener.h"
#include "support/nets.h"

namespace zyn::test {
namespace {

// 90 frames in all, with the word in frames 30 to 59.
const Samples kAudio = joined({silence(30), spoken("k a t"), silence(30)});

// The ring starts out empty: no first row, and a stop index just past the last one. The sizes must
// be set before allocateArrays() reads them.
Owned<Speaker> makeSpeaker(uint16_t ringFrames, uint16_t featDim = kMfccFeatureDim) {
    auto speaker = makeRecord<Speaker>();
    *speaker = {.featDim = featDim,
                .featBufLen = ringFrames,
                .featBufSize = uint32_t{ringFrames} * featDim,
                .featBufDims = {ringFrames, featDim},
                .featStartIdx = ZYN_SPEAKER_NO_FRAME,
                .featStopIdx = ringFrames,
                .recordFeats = 1,
                .keepAlignment = 1,
                .numSubjects = 2};
    allocateArrays(*speaker);
    return speaker;
}

struct SpeakerListener : Listener {
    // The reference is bound before the move and stays valid because only the ownership moves, not
    // the record. It lives no longer than the recogniser does.
    explicit SpeakerListener(Owned<Speaker> object) : Listener(makeModelObjects()), speaker(*object) {
        recog->speaker.attach(std::move(object));
        attach(toneSpotter({{"cat", "k a t"}}), 3);
        recog->keptAudio.setCap(kAudio.size());
        // 150 ms are 10 frames. A speaker object refuses an untimed delay.
        setSpot(PS_DELAY, 150);
    }

    Speaker& speaker;
};

TEST(SpeakerLink, ASpotLeavesItsFramesAndStatesInTheSpeaker) {
    SpeakerListener listener(makeSpeaker(50));
    // With all the audio in one buffer, the recogniser's rows are numbered from the first frame,
    // which the comparison with spot.end below needs.
    ASSERT_EQ(listener.feed(kAudio, RECOG_PIPE_DECODE, kAudio.size()), RECOG_DONE);
    const Speaker& speaker = listener.speaker;
    EXPECT_FALSE(speaker.modList) << "until the result is taken";

    const SpotSpan spot = *listener.recog->utterance.lastSpot;
    const Heard heard = listener.result();
    ASSERT_EQ(speaker.modList->numSegments, 3);
    EXPECT_EQ(speaker.modList->segBegin[0], 0);
    // Segment times count from the start of the phrase, not of the audio.
    EXPECT_EQ(speaker.modList->segEnd[2], spot.end - spot.start);
    EXPECT_EQ(speaker.modList->segModel[1], 1);
    // Ten frames at 58, divided by 32, make about 18.
    EXPECT_NEAR(speaker.modList->segScore[1], 10 * 58 / 32.0, 2);

    // The ring has wrapped. Counting back by the delay from its newest row leads to the phrase's last frame.
    EXPECT_EQ(speaker.delay, 10);
    // In a full ring the oldest row directly follows the newest.
    EXPECT_EQ(speaker.featStartIdx, (speaker.featStopIdx + 1) % 50);
    // Adding 50 before the remainder keeps the index from going below zero. As spot.end is
    // exclusive, the phrase's last frame is spot.end - 1.
    const int16_t* lastRow = speaker.featBuf[(speaker.featStopIdx + 50 - speaker.delay) % 50];
    EXPECT_TRUE(std::ranges::equal(std::span(lastRow, kMfccFeatureDim), listener.recog->frames.rows[spot.end - 1]));

    // The audio ends with the phrase, but for the few frames that the front end lags behind.
    EXPECT_NEAR(heard.audio.size(), (spot.end + 3) * kFrameShift, 3 * kFrameShift);
}

TEST(SpeakerLink, AFlushSaysHowLongAgoThePhraseEnded) {
    SpeakerListener listener(makeSpeaker(50));
    // 900 ms are 60 frames, but only 30 follow the word, so the spot waits for the flush.
    listener.setSpot(PS_DELAY, 900);
    listener.feed(kAudio);
    ASSERT_EQ(listener.flush(), RECOG_DONE);
    // 89 of the 90 frames are decoded, so a phrase ending near frame 60 gives about 29, not the
    // configured 60.
    EXPECT_EQ(listener.speaker.delay, 89 - listener.recog->utterance.lastSpot->end);
}

TEST(SpeakerLink, ARingWithoutRoomForTheRowsIsNotOverrun) {
    // One ring has no rows, and the others have three rows that are 5 or 99 values wide. The word
    // must be spotted all the same.
    for (const auto& [frames, featDim] : {std::pair<uint16_t, uint16_t>(0, 39), {3, 5}, {3, 99}}) {
        EXPECT_EQ(SpeakerListener(makeSpeaker(frames, featDim)).feed(kAudio), RECOG_DONE);
    }
}

TEST(SpeakerLink, ASubjectsNetTakesOverIfItFits) {
    const struct {
        uint16_t inputs, outputs;
        uint8_t useForRecognition;
        bool heard;  // only the recogniser's own net knows the word
    } cases[] = {{40, 37, 1, false}, {40, 37, 0, true}, {41, 37, 1, true}, {40, 99, 1, true}};
    for (const auto& [inputs, outputs, useForRecognition, heard] : cases) {
        Owned<cnnC> deafNet = randomTwoLayerNet(inputs, 30, outputs);
        // The last 30 * outputs weights lead from the hidden layer to the outputs. Making them
        // equal leaves no output that stands out, so this net cannot tell sounds apart.
        std::ranges::fill(deafNet->weightSpan().last(30 * outputs), -127);
        SpeakerListener listener(makeSpeaker(50));
        listener.speaker.subjects[1] = {
            .numTargetNets = 1, .targetNet = deafNet.release(), .useForRecognition = useForRecognition};
        EXPECT_EQ(listener.feed(kAudio) == RECOG_DONE, heard) << inputs << " " << outputs;
    }
}

TEST(SpeakerLink, NeedsATimedDelay) {
    const std::string refusal =
        "zynPhrasespotConfigure failed: Delay cannot be 0 or PHRASESPOT_DELAY_ASAP for a speaker-verification object";
    SpeakerListener listener(makeSpeaker(50));
    for (const float delayMs : {0, -1, int{PHRASESPOT_DELAY_ASAP}}) {
        EXPECT_FALSE(
            zynPhrasespotConfigSet(listener.session, listener.recog.get(), listener.search.get(), PS_DELAY, delayMs));
        EXPECT_EQ(listener.session.lastError(), refusal);
    }
    EXPECT_EQ(listener.getSpot(PS_DELAY), 150);

    // Written straight into the settings, the bad delay gets past the check above, so the pipe has
    // to make its own.
    listener.recog->settings.delayMs = kDelayAsap;
    zynRecogStatus_t status;
    // The expected text is the same as before, so the old error is cleared first.
    zynResetLastError(listener.session);
    EXPECT_FALSE(zynRecogPipe(listener.session, listener.recog.get(), 240, kAudio.data(), RECOG_PIPE_DECODE, &status));
    EXPECT_EQ(listener.session.lastError(), refusal);
}

}  // namespace
}  // namespace zyn::test
