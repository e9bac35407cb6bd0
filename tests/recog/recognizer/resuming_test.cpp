/*
 * Hands a stream from one recogniser to the next without losing the audio that passed while the
 * first was still deciding, and primes a front end with audio before use. The source spots a
 * trigger late and keeps recent data in rings sized by PS_SEQ_BUFFER; zynRecogPrepSeq gives the
 * target what followed the spot, and the caller then feeds the target the samples the source never
 * took. Results are compared with a recogniser that heard the whole recording, or with a front end
 * driven by hand. The hand-over needs a spot still inside the rings and matching front ends.
 */
#include <gtest/gtest.h>

#include "support/listener.h"

namespace zyn::test {
namespace {

const Vocabulary kTrigger = {{"cat", "k a t"}};
// The trigger word is a command too, so a target that was handed audio from before the end of the
// spot could answer "cat" and give the mistake away.
const Vocabulary kCommands = {{"moose", "m u s"}, {"cat", "k a t"}};
const Samples kAudio = joined({silence(30), spoken("k a t"), silence(5), spoken("m u s"), silence(40)});

// Has spotted the trigger so late that most of the command has gone by.
struct Source : Listener {
    Source(const ModelRecipe& recipe, float bufferMs) : Listener(makeModelObjects(recipe)) {
        attach(toneSpotter(kTrigger), 1);
        // The spot is reported only 300 ms, or 20 frames, after it could have been, so bufferMs
        // must reach back at least that far for the hand-over to find its end.
        setSpot(PS_DELAY, 300);
        setSpot(PS_SEQ_BUFFER, bufferMs);
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(feed(kAudio), RECOG_DONE);
    }

    // The samples not yet taken when feed() stopped. It is a view into kAudio, which outlives
    // every Source.
    std::span<const int16_t> rest() const { return std::span(kAudio).subspan(samplesFed); }
    // The target comes before the source in the call. Errors land in the source's session, so that
    // is where the tests look for them.
    bool handOverTo(Listener& next) { return zynRecogPrepSeq(session, next.recog.get(), recog.get()); }
};

TEST(Resuming, TheSecondRecogniserHearsWhatItWouldHaveHeardFromTheStart) {
    for (const ModelRecipe& recipe : {ModelRecipe{}, ModelRecipe{.frontEnd = FeatureKind::kFbank}}) {
        Listener allAlong(makeModelObjects(recipe));
        allAlong.attach(toneSpotter({kCommands[0]}));
        ASSERT_EQ(allAlong.feed(kAudio), RECOG_DONE);

        Source source(recipe, 600);
        // Counted in the source's frames. The target starts counting at this point, so it must be
        // added to the target's positions before they are compared with those of allAlong.
        const int64_t resumeFrame = source.recog->utterance.lastSpot->end;
        Listener next(makeModelObjects(recipe));
        next.attach(toneSpotter(kCommands), 1);
        next.setSpot(PS_SEQ_BUFFER, 2000);
        ASSERT_TRUE(source.handOverTo(next)) << source.session.lastError();
        EXPECT_EQ(source.getSpot(PS_SEQ_SAMPLES), (source.recog->decoder()->frame() - resumeFrame) * kFrameShift);
        // After the hand-over the target refuses a new back-off, a key that a fresh recogniser
        // accepts.
        EXPECT_FALSE(zynRecogConfigSet(next.session, next.recog.get(), REC_BACKOFF, 100));

        ASSERT_EQ(next.feed(source.rest()), RECOG_DONE);
        const Heard heard = next.result();
        EXPECT_EQ(heard.text, "moose");
        EXPECT_EQ(heard.score, allAlong.result().score);
        EXPECT_EQ(next.recog->utterance.lastSpot->end + resumeFrame, allAlong.recog->utterance.lastSpot->end);
        // Both pointers lie in kAudio, so the expected audio is one unbroken stretch from the end
        // of the spot to the last sample the target took. A gap or overlap where buffered and fed
        // audio meet would show here.
        EXPECT_EQ(heard.audio, Samples(&kAudio[resumeFrame * kFrameShift], source.rest().data() + next.samplesFed));
        EXPECT_EQ(next.recog->sequence.audioRing->writeCount, heard.audio.size()) << "a third could follow";
    }
}

TEST(Resuming, FromTheStartOfTheSpotItIsHeardAgainEvenByAFlush) {
    // The buffer has to hold the whole trigger as well as the 300 ms delay, hence far more than in
    // the other tests.
    Source source({}, 1500);
    source.setSpot(PS_SEQ_FROM_START, 1);
    Listener next(makeModelObjects());
    next.attach(toneSpotter(kTrigger));
    ASSERT_TRUE(source.handOverTo(next));
    // No audio is fed to the target, so the result comes from the handed-over frames alone.
    EXPECT_EQ(next.flush(), RECOG_DONE);
    EXPECT_EQ(next.result().score, source.result().score);
}

TEST(Resuming, ASpotThatHasLeftTheBufferIsAnErrorUnlessIgnored) {
    const std::string missing =
        " failed: data for the last spot in src are not available in the buffer (increase PS_SEQ_BUFFER size?)";
    // 150 ms is 10 frames, but the spot ended about 20 frames ago and has dropped out of the
    // rings.
    Source source({}, 150);
    Listener next(makeModelObjects());
    EXPECT_FALSE(source.handOverTo(next));
    EXPECT_EQ(source.session.lastError(), "zynRecogPrepSeq" + missing);
    float samples = 0;
    EXPECT_FALSE(zynPhrasespotConfigGet(source.session, source.recog.get(), nullptr, PS_SEQ_SAMPLES, &samples));
    EXPECT_EQ(source.session.lastError(), "zynPhrasespotConfigGet" + missing);

    source.setSpot(PS_SEQ_IGNORE_MISSING, 1);
    EXPECT_EQ(source.getSpot(PS_SEQ_SAMPLES), 0);
    EXPECT_TRUE(source.handOverTo(next));
    EXPECT_EQ(next.recog->sequence.prefixFrames, 0u);
    // With nothing to replay, the front end's state is still carried over, so both have the same
    // amount pending.
    EXPECT_EQ(next.recog->frontEnd.pending(true, 0), source.recog->frontEnd.pending(true, 0));
}

TEST(Resuming, NeedsRingsASpotAndTheSameFrontEnd) {
    Source source({.frontEnd = FeatureKind::kFbank}, 600);
    const auto refusal = [&](Listener& next) { return source.handOverTo(next) ? "" : source.session.lastError(); };
    Listener mfcc(makeModelObjects()), gainControlled, alike;
    gainControlled.set(REC_FBANK_AGC, 1);
    EXPECT_EQ(refusal(mfcc),
              "zynRecogPrepSeq failed: feature extractor failed: cannot copy: target feature extractor is of a "
              "different type");
    EXPECT_EQ(refusal(gainControlled),
              "zynRecogPrepSeq failed: src and dst recognizers have an incompatible feature AGC configuration");
    // Only a target with the same kind of front end and the same gain control is accepted; the two
    // before differ in one of these each.
    EXPECT_EQ(refusal(alike), "");

    // A reset forgets the spot, so the rings alone are no longer enough and the error is the one
    // for missing data.
    source.reset();
    EXPECT_NE(refusal(alike).find("not available"), std::string::npos);
    source.setSpot(PS_SEQ_BUFFER, 0);
    EXPECT_EQ(
        refusal(alike),
        "zynRecogPrepSeq failed: src recognizer is not configured for sequential recognition (set PS_SEQ_BUFFER > 0)");
}

TEST(Resuming, ALengthWhoseRingsTheHeapCannotGiveIsRefusedAndChangesNothing) {
    Source source({}, 600);
    // Infinity cannot become a frame count at all, while 3e9 ms is a finite 200 million frames;
    // both must end in the same refusal.
    for (const float lengthMs : {INFINITY, 3e9f, 6e8f}) {
        EXPECT_FALSE(
            zynPhrasespotConfigSet(source.session, source.recog.get(), source.search.get(), PS_SEQ_BUFFER, lengthMs));
        EXPECT_EQ(source.session.lastError(),
                  "zynPhrasespotConfigSet failed: PS_SEQ_BUFFER is too long for the memory available");
    }
    EXPECT_EQ(source.getSpot(PS_SEQ_BUFFER), 600);
    Listener next(makeModelObjects());
    next.attach(toneSpotter(kCommands), 1);
    // Reading back 600 shows only that the length survived. This shows that the old rings kept
    // their contents too, so they must not be given up before the new ones have been obtained.
    ASSERT_TRUE(source.handOverTo(next)) << "the rings still hold the spot";
    EXPECT_EQ(next.feed(source.rest()), RECOG_DONE);
}

TEST(Priming, FeedsTheFirst160MsThreeTimes) {
    const Samples audio = silence(100);
    // 160 ms at 16 samples per millisecond. The call below is given the longer recording, and only
    // this much of it may have an effect.
    const std::span<const int16_t> used = std::span(audio).first(2560);
    for (const FeatureKind kind : {FeatureKind::kMfcc, FeatureKind::kFbank}) {
        Listener primed(makeModelObjects({.frontEnd = kind})), byHand(makeModelObjects({.frontEnd = kind}));
        // Leaves other sound in the front end first, which the priming must wipe out for the two
        // listeners to agree.
        primed.feed(spoken("a e"), RECOG_PIPE_SDET);
        ASSERT_TRUE(zynRecogPrep(primed.session, primed.recog.get(), audio.size(), audio.data()))
            << primed.session.lastError();
        EXPECT_EQ(primed.get(REC_SDET_BGLEVEL), 0);

        uint32_t count = 0;
        for (const bool flush : {true, false, false}) {
            // Only the first pass sets the flush flag; the other two continue from the state it
            // left.
            byHand.recog->frontEnd.process(nullptr, flush, used, byHand.recog->frames.rows.rows(), {}, count);
        }
        for (Listener* listener : {&primed, &byHand}) listener->feed(spoken("o", 4), RECOG_PIPE_SDET);
        EXPECT_TRUE(std::ranges::equal(primed.recog->frames.rows[0], byHand.recog->frames.rows[0]));

        EXPECT_FALSE(zynRecogPrep(primed.session, primed.recog.get(), 100, audio.data()));
        EXPECT_EQ(primed.session.lastError(), "zynRecogPrep failed: Need at least 160ms of audio to prep");
        // A length of 0 with a null pointer is accepted, unlike 100 samples, which are too few.
        EXPECT_TRUE(zynRecogPrep(primed.session, primed.recog.get(), 0, nullptr));
    }
}

}  // namespace
}  // namespace zyn::test
