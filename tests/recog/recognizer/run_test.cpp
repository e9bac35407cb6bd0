/*
 * Feeds synthetic audio to a whole recogniser and checks the statuses, texts, times, scores and
 * kept audio that come out. A typical test builds a Listener, attaches a search made from a few
 * words, feeds samples through one of the pipe modes and reads the result. Spotting searches
 * announce a word with RECOG_DONE during a feed or at a flush, while word lists work out their
 * hypotheses when the result is asked for. State carries over between feeds, so a test that reuses
 * a Listener either resets it or relies on what stayed. Expected times come from counting frames
 * of 15 ms, which are 240 samples at 16 samples a millisecond.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/objects/object_block.h"
#include "support/allocation_meter.h"
#include "support/listener.h"
#include "support/nets.h"

namespace zyn::test {
namespace {

constexpr int kFrameMs = 15;
// The words are close on purpose of the checks: "cat" and "cut" differ only in the vowel, and
// "moose" shares its vowel with "cut".
const Vocabulary kWords = {{"cat", "k a t"}, {"moose", "m u s"}, {"cut", "k u t"}};

// The word lies from 450 ms to 900 ms.
Samples utterance(std::string_view phones, size_t silentFramesAfter = 80) {
    // Each sound lasts 10 frames, so a word of three fills 30 frames. With the default silence the
    // whole is 30 + 30 + 80 = 140 frames, or 33600 samples.
    return joined({silence(30), spoken(phones), silence(silentFramesAfter)});
}

struct Line {
    int startMs, endMs;
    std::string name;
    double score;
};

std::vector<Line> linesOf(const std::optional<std::string>& alignment) {
    std::vector<Line> lines;
    // A missing alignment reads as empty text and gives no lines, so callers can compare sizes
    // without a check, and at() throws where a line was expected.
    std::istringstream text(alignment.value_or(""));
    // Extraction splits at white space. A name of two words would put its second word where the
    // score belongs, and the loop would end there.
    for (Line line; text >> line.startMs >> line.endMs >> line.name >> line.score;) lines.push_back(line);
    return lines;
}

// A frame that overlaps two sounds may go to either.
void expectAt(const Line& line, const std::string& name, int startMs, int endMs) {
    EXPECT_EQ(line.name, name);
    EXPECT_NEAR(line.startMs, startMs, kFrameMs) << name;
    EXPECT_NEAR(line.endMs, endMs, kFrameMs) << name;
}

TEST(Spotting, TheSpotIsTheSameForAnyBufferSize) {
    for (const ModelRecipe& recipe : {ModelRecipe{}, ModelRecipe{FeatureKind::kFbank, NetKind::kMultiLayer}}) {
        std::optional<Heard> first;
        // The sizes are a fraction of a 240-sample frame, exactly one frame, four frames and a
        // bit, and nearly the whole utterance.
        for (const size_t bufferLength : {7, 240, 1001, 32768}) {
            Listener listener(makeModelObjects(recipe));
            listener.attach(toneSpotter(kWords));
            ASSERT_EQ(listener.feed(utterance("m u s"), RECOG_PIPE_DECODE, bufferLength), RECOG_DONE);
            const Heard heard = listener.result();
            if (!first) first = heard;
            EXPECT_EQ(heard.words, first->words) << bufferLength;
            // The scores are compared exactly, not within a tolerance, because the split into
            // buffers must not change the arithmetic at all.
            EXPECT_EQ(heard.score, first->score) << bufferLength;
        }
        EXPECT_EQ(first->text, "moose");
        expectAt(linesOf(first->words).at(0), "moose", 450, 900);
        // 30 frames at 58 make 1740, and less 500 that leaves 1240.
        EXPECT_NEAR(first->score, 30 * 58 - 500, 120);  // each frame earns the state's bonus
    }
}

TEST(Spotting, TheResultLevelDecidesWhatComesWithTheText) {
    const Samples audio = utterance("k a t");
    for (const int8_t level : {0, 1, 2, 3, 4}) {
        // The cast makes the trace show a number, since an int8_t is streamed as a character.
        SCOPED_TRACE(int{level});
        Listener listener;
        listener.attach(toneSpotter(kWords), level);
        ASSERT_EQ(listener.feed(audio), RECOG_DONE);
        const Heard heard = listener.result();
        EXPECT_EQ(heard.text, "cat");
        EXPECT_TRUE(heard.words->ends_with(" cat 0.00\n"));
        // Levels 1 to 3 return the audio, while level 4 drops it again but still has the phones.
        // The other levels compare with an empty range.
        EXPECT_EQ(heard.audio,
                  Samples(audio.data(), audio.data() + (level >= 1 && level <= 3 ? listener.samplesFed : 0)));
        ASSERT_EQ(linesOf(heard.phones).size(), level >= 3 ? 3u : 0u);
        // The second sound starts 10 frames after the word, at 450 + 150 = 600 ms.
        if (level >= 3) expectAt(linesOf(heard.phones)[1], "a", 600, 750);

        listener.reset();
        EXPECT_EQ(listener.result().text, std::nullopt);
        EXPECT_TRUE(listener.result().audio.empty());
    }
}

TEST(Spotting, OtherSoundsGiveNoSpotUnlessThereIsNoThreshold) {
    Listener listener;
    listener.attach(toneSpotter(kWords));
    const Samples audio = utterance("m o b", 20);
    EXPECT_EQ(listener.feed(audio), RECOG_SPEECH);
    EXPECT_EQ(listener.flush(), RECOG_SILENCE);
    EXPECT_EQ(listener.result().text, std::nullopt);

    // Without a threshold the nearest word wins however badly it fits. Here "m o b" shares just
    // its first sound with "moose", so the score stays below zero.
    listener.setSpot(PS_PARAMA, PHRASESPOT_NO_THRESHOLD);
    listener.reset();
    EXPECT_EQ(listener.feed(audio), RECOG_SPEECH);
    EXPECT_EQ(listener.flush(), RECOG_DONE);
    EXPECT_EQ(listener.result().text, "moose");
    EXPECT_LT(listener.result().score, 0);
}

TEST(Spotting, TheFlushCutsTheDelayShort) {
    Listener listener;
    listener.attach(toneSpotter(kWords));
    // The delay of 600 ms is 40 frames, but only 20 frames follow the word, so the spot is still
    // waiting when the audio ends.
    listener.setSpot(PS_DELAY, 600);
    EXPECT_EQ(listener.feed(utterance("k a t", 20)), RECOG_SPEECH);
    EXPECT_EQ(listener.flush(), RECOG_DONE);
    EXPECT_EQ(listener.result().text, "cat");
    // A spot is handed out once, so a second flush finds nothing left to report.
    EXPECT_EQ(listener.flush(), RECOG_SILENCE);
}

TEST(Spotting, ASpotMustStartADelayAfterTheLastOne) {
    const struct {
        float delayMs;
        size_t gapFrames;
        zynRecogStatus_t second;
    } cases[] = {
        {300, 25, RECOG_DONE}, {300, 15, RECOG_SPEECH}, {PHRASESPOT_DELAY_ASAP, 5, RECOG_DONE}, {65535, 5, RECOG_DONE}};
    for (const auto& [delayMs, gapFrames, second] : cases) {
        Listener listener;
        listener.attach(toneSpotter(kWords));
        listener.setSpot(PS_DELAY, delayMs);
        // The 40 silent frames at the end last 600 ms, which is longer than the 300 ms delay, so
        // the second spot can come due before the audio runs out.
        const Samples audio = joined({utterance("k a t", gapFrames), spoken("m u s"), silence(40)});
        std::span<const int16_t> rest = audio;
        zynRecogStatus_t status;
        // A feed may stop at a spot with samples left over, so the next one goes on from where it
        // stopped. The loop ends at the first text other than "cat", or when the audio is used up;
        // in the refused case the text is therefore still "cat".
        do {
            status = listener.feed(rest);
            rest = rest.subspan(listener.samplesFed);
        } while (!rest.empty() && listener.result().text == "cat");
        EXPECT_EQ(status, second) << delayMs << " " << gapFrames;
        EXPECT_EQ(listener.result().text, second == RECOG_DONE ? "moose" : "cat");
    }
}

TEST(Spotting, OneCallReportsOnlyItsFirstSpotButDecodesAllFrames) {
    Listener listener;
    listener.attach(toneSpotter(kWords));
    const Samples audio = joined({utterance("k a t", 10), spoken("m u s"), silence(20)});
    // The buffer holds the whole audio, so both words pass within a single call.
    EXPECT_EQ(listener.feed(audio, RECOG_PIPE_DECODE, audio.size()), RECOG_DONE);
    EXPECT_EQ(listener.result().text, "cat");
    // The audio has 30 + 30 + 10 + 30 + 20 = 120 frames. One never comes out of the front end, and
    // kFbankContext more are held back until audio to their right arrives.
    EXPECT_EQ(listener.recog->decoder()->frame(), 120 - 1 - kFbankContext);
}

TEST(Spotting, TheDetectorSkipsSilenceAndTheTimesOmitIt) {
    Listener listener;
    listener.attach(toneSpotter(kWords));
    EXPECT_EQ(listener.feed(silence(200), RECOG_PIPE_SDET_DECODE), RECOG_SILENCE);
    // The decoder's clock stands still during skipped silence, which is why the times below leave
    // it out.
    EXPECT_EQ(listener.recog->decoder()->frame(), 0);
    EXPECT_EQ(listener.feed(utterance("k u t"), RECOG_PIPE_SDET_DECODE), RECOG_DONE);
    const Line word = linesOf(listener.result().words).at(0);
    EXPECT_EQ(word.name, "cut");
    // The word begins 3450 ms into all the audio fed, yet is reported near 500 ms, because
    // decoding starts only that far before the detected speech.
    EXPECT_NEAR(word.startMs, 500, 4 * kFrameMs);  // the look-back
}

TEST(Spotting, ListeningAllocatesNothingOnceItIsWarm) {
    Listener listener;
    listener.attach(toneSpotter(kWords), 3);
    listener.recog->keptAudio.setCap(4000);
    listener.setSpot(PS_SEQ_BUFFER, 300);
    listener.set(REC_EPQ_ENABLE, 1);
    // "k o b" is none of the words, so no spot cuts a feed short and each round passes through the
    // same buffers in full.
    const Samples audio = utterance("k o b", 10);
    // The first rounds let the buffers grow to their final size. Without them the meter would
    // count that growth.
    for (int round = 0; round < 3; ++round) listener.feed(audio);

    const AllocationMeter meter;
    EXPECT_EQ(listener.feed(audio), RECOG_SPEECH);
    // The count has to be read before result(), which builds new strings and samples.
    EXPECT_EQ(meter.allocations(), 0);
    // Four utterances have gone by without a reset, and just the newest 4000 samples remain.
    EXPECT_EQ(listener.result().audio, Samples(audio.end() - 4000, audio.end()));
}

TEST(Spotting, TimesStayAbsoluteWhenTheDecoderRebases) {
    Listener listener;
    listener.attach(toneSpotter(kWords));
    // More frames than 16 bits can count, 1050 seconds in all. Advancing the decoder directly
    // passes them without making any audio.
    constexpr int kSkippedFrames = 70000;
    Decoder& decoder = *listener.recog->decoder();
    std::ranges::fill(decoder.scoreVector(), -8000);
    for (int frame = 0; frame < kSkippedFrames; ++frame) decoder.advance();

    ASSERT_EQ(listener.feed(utterance("k a t")), RECOG_DONE);
    const int skippedMs = kSkippedFrames * kFrameMs;
    expectAt(linesOf(listener.result().words).at(0), "cat", skippedMs + 450, skippedMs + 900);
}

TEST(SpottingInNoise, TheMeasuredSnrCanDropASpot) {
    // Each call listens with a fresh recogniser, so no measurement or setting leaks from one case
    // to the next.
    const auto listen = [](uint16_t mode, std::vector<std::pair<zynRecogConfig_t, float>> settings) {
        Listener listener(makeModelObjects());
        listener.attach(toneSpotter(kWords));
        for (const auto& [key, value] : settings) listener.set(key, value);
        listener.feed(joined({silence(60), utterance("k a t")}), mode);
        return std::pair(listener.result().text.has_value(), listener.get(REC_EPQ_SCORE));
    };
    // 1024 is what the score reads while nothing has been measured.
    EXPECT_EQ(listen(RECOG_PIPE_DECODE, {}), std::pair(true, 1024.0f)) << "no rule needs it measured";

    const auto [heard, snrDb] = listen(RECOG_PIPE_DECODE, {{REC_EPQ_ENABLE, 1}});
    EXPECT_TRUE(heard);
    EXPECT_GT(snrDb, 3);
    // The gate is set 1 dB above what the same audio just measured, so it drops a spot that was
    // accepted before.
    EXPECT_FALSE(listen(RECOG_PIPE_DECODE, {{REC_EPQ_ENABLE, 1}, {REC_EPQ_MIN, snrDb + 1}}).first);
    EXPECT_FALSE(
        listen(RECOG_PIPE_DECODE, {{REC_PARAMA_ADJUST1, -2000}, {REC_PARAMA_ADJUST2, 0}, {REC_PARAMA_ADJUST4, 1}})
            .first);
    EXPECT_NEAR(listen(RECOG_PIPE_SDET_DECODE, {{REC_EPQ_ENABLE, 1}}).second, snrDb, 1)
        << "the frames of the look-back bring their own energies";
}

TEST(SpottingInNoise, TheThresholdBendsAtTheKnee) {
    const NoiseRules rules{.paramAadjust1 = 100, .paramAadjust2 = 10, .paramAadjust3 = 2, .paramAadjust4 = 4};
    // The lowest score is -adjust1 plus a slope times the distance from the knee at adjust2, with
    // slope adjust3 below it and adjust4 above. So 5 dB gives -100 - 2 * 5 = -110, and 30 dB gives
    // -100 + 4 * 20 = -20. The SNR is held between 0 and 40 dB, so -9 counts as 0 and 99 as 40. At
    // 10.1 dB the bound is -99.6, and -99 is the first whole score above it.
    const std::pair<float, int32_t> lowestAccepted[] = {{30, -20}, {5, -110}, {-9, -120}, {99, 20}, {10.1f, -99}};
    for (const auto& [snrDb, score] : lowestAccepted) {
        EXPECT_TRUE(rules.acceptsScore(score, snrDb)) << snrDb;
        EXPECT_FALSE(rules.acceptsScore(score - 1, snrDb)) << snrDb;
    }
    NoiseRules otherMethod = rules;
    // Method 0 turns the bending off, and then even a very low score passes.
    otherMethod.paramAadjustMethod = 0;
    EXPECT_TRUE(otherMethod.acceptsScore(-999, 30));
    // Comparisons with NaN are false, so the gate has to pass on a true comparison and not refuse
    // on one.
    EXPECT_FALSE(NoiseRules{.epqEnabled = 1}.passesGate(NAN));
}

TEST(SpottingInNoise, TheSvScoreRisesBeyondEitherKnee) {
    const NoiseRules rules{.SVadjust1 = 10, .SVadjust2 = 0.1f, .SVadjust3 = 30, .SVadjust4 = 0.01f};
    // At 9 dB the score gains 0.1 * (10 - 9) = 0.1. At 2 dB the gain would be 0.8 but is cut to
    // 0.25, and a result never exceeds 1. Between the knees, as at 20 dB, nothing changes. At 99
    // dB the SNR counts as 40, which adds 0.01 * (40 - 30) = 0.1.
    const std::array<float, 3> cases[] = {{0.5, 2, 0.75}, {0.5, 9, 0.6}, {0.9, 2, 1}, {0.5, 20, 0.5}, {0.5, 99, 0.6}};
    for (const auto& [score, snrDb, adjusted] : cases) EXPECT_FLOAT_EQ(rules.adjustedSvScore(score, snrDb), adjusted);
    // Default rules leave the score alone and do not lift a negative one to zero.
    EXPECT_EQ(NoiseRules().adjustedSvScore(-0.5, 2), -0.5);
}

// Its two outputs are the probabilities of these logits, whatever it hears.
Owned<dnnC> constantNet(int8_t speakerLogit, int8_t othersLogit) {
    auto net = randomNet<dnnC>({{1, LAYER_BIAS | ACT_CLAMP}, {2, ACT_LOG_SIGMOID}});
    std::ranges::fill(net->scaleSpan(), 512 * 8);
    // A logit must lie between -8 and 7, since 16 times its value has to fit in an int8_t.
    net->weights[0] = static_cast<int8_t>(16 * speakerLogit);
    net->weights[1] = static_cast<int8_t>(16 * othersLogit);
    return net;
}

TEST(Verification, EachPresentNetScoresItsOwnPhrase) {
    ObjectList model = makeModelObjects();
    // The count of 5 covers slots 0 to 4. Slot 1 gets no net, so the second net present is the one
    // in slot 2.
    model.append(makeKeyed<KeyedS32>("numNNSV1", 1, std::array{5}));
    // Logits 7 and -7 are probabilities of about 0.999 and 0.001, a lead of nearly 1. Logits 0 and
    // -7 are 0.5 and 0.001, a lead of a half.
    for (const auto& [slot, speaker, others] : {std::tuple(0, 7, -7), {2, 0, -7}, {3, 0, 0}, {4, 0, 0}}) {
        model.append(objSerializeNamed(nullptr, "NNSV1adapted", slot, "dnn/cC", constantNet(speaker, others).get()));
    }
    Listener listener(model);

    // The last two nets have no place in this score vector.
    SearchSketch sketch = toneSpotter({kWords[0], kWords[1]});
    sketch.flags |= kSearchHasSubsetMarks;
    // Each word has three states, so places 0 to 2 read slot 40 and places 3 to 5 read slot 41.
    for (size_t place = 0; place < 6; ++place) sketch.states[place].speakerSlot = 40 + place / 3;
    listener.attach(sketch);
    const_cast<searchfC16*>(listener.search->compiledSearch())->svMode = 0;
    listener.setSpot(PS_DELAY, 90);

    // A lead of 1 gives the score 1, and a lead of a half three quarters.
    for (const auto& [phones, svScore] : {std::pair("k a t", 1.0), {"m u s", 0.75}}) {
        listener.reset();
        ASSERT_EQ(listener.feed(utterance(phones)), RECOG_DONE);
        EXPECT_NEAR(zynRecogSVscore(listener.session, listener.recog.get()), svScore, 0.02) << phones;
    }

    listener.attach(toneSpotter(kWords));
    EXPECT_EQ(listener.feed(utterance("k a t")), RECOG_DONE);
    // The new search replaced the marked one, so the call fails with -1000 and leaves its reason
    // in the session.
    EXPECT_EQ(zynRecogSVscore(listener.session, listener.recog.get()), -1000);
    EXPECT_EQ(listener.session.lastError(),
              "zynRecogSVscore failed: search not configured for 'deep' SV; consider using zynSpeakerVerify()");
}

TEST(Pipe, TheDetectorEndsTheUtteranceAndThenTakesNoSamples) {
    // Each limit is 300 ms and the utterance crosses all three: 450 ms of silence come first, then
    // 450 ms of speech, then 1200 ms of silence.
    const struct {
        zynRecogConfig_t key;
        float value;
        zynRecogStatus_t status;
    } cases[] = {
        {REC_TSILENCE, 300, RECOG_DONE}, {REC_MAXREC, 300, RECOG_MAXREC}, {REC_LSILENCE, 300, RECOG_SILENCE_TIMEOUT}};
    for (const auto& [key, value, status] : cases) {
        Listener listener;
        listener.set(key, value);
        EXPECT_EQ(listener.feed(utterance("k a t"), RECOG_PIPE_SDET), status);
        const uint64_t seen = listener.recog->utterance.samplesSeen;
        // Once the utterance has ended, a further feed repeats the same status and consumes
        // nothing until the reset.
        EXPECT_EQ(listener.feed(silence(4), RECOG_PIPE_SDET), status);
        EXPECT_EQ(listener.recog->utterance.samplesSeen, seen);
        EXPECT_EQ(listener.flush(), RECOG_SILENCE) << "there is no decoder";

        listener.reset();
        EXPECT_EQ(listener.feed(silence(4), RECOG_PIPE_SDET), RECOG_SILENCE);
    }
}

TEST(Pipe, RefusesWhatItCannotDo) {
    Listener listener;
    zynRecog* recog = listener.recog.get();
    const Samples audio = silence(200);
    // Starts as a value the first call must overwrite, so RECOG_NODATA below cannot be left from
    // the start.
    zynRecogStatus_t status = RECOG_DONE;
    const auto refusal = [&](size_t count, uint16_t mode) {
        return zynRecogPipe(listener.session, recog, count, audio.data(), mode, &status) ? ""
                                                                                         : listener.session.lastError();
    };
    EXPECT_EQ(refusal(0, RECOG_PIPE_DECODE), "");
    EXPECT_EQ(status, RECOG_NODATA);
    EXPECT_EQ(refusal(240, RECOG_PIPE_DECODE), "zynRecogPipe failed: no search object, sdet only");
    EXPECT_EQ(refusal(audio.size(), RECOG_PIPE_SDET), "zynRecogPipe failed: audio buffer exceeds maxbuf size");

    listener.attach(toneSpotter(kWords));
    EXPECT_EQ(refusal(2400, 0), "");
    EXPECT_EQ(status, RECOG_NODATA) << "an unknown mode leaves it alone";
    recog->detector.reset();
    EXPECT_EQ(refusal(240, RECOG_PIPE_SDET_DECODE), "zynRecogPipe failed: speech detector not found.");
    // This case uses the mode without the detector, as that was removed just above.
    recog->decoder()->tuning().absoluteFloor = -500;
    EXPECT_EQ(refusal(240, RECOG_PIPE_DECODE), "zynRecogPipe failed: Absbeam too small for ParamA");
}

TEST(Pipe, CountsClippedSamplesSinceTheReset) {
    Listener listener;
    const auto percentage = [&] {
        float value = -1;
        EXPECT_TRUE(zynRecogGetClipping(listener.session, listener.recog.get(), &value));
        return value;
    };
    // Only magnitudes above 32000 count, so 2 of 8 samples are clipped, or 25 percent. Buffers of
    // 3 make the counts add up over several calls, and -32768 has no positive counterpart in 16
    // bits.
    listener.feed(Samples{32000, -32000, 32001, -32768, 0, 0, 0, 0}, RECOG_PIPE_SDET, 3);
    EXPECT_EQ(percentage(), 25);
    listener.reset();
    EXPECT_EQ(percentage(), 0);
}

TEST(Reset, KeepsOnlyWhatTheSettingsSay) {
    struct CountingConverter final : RateConverter {
        void clearHistory() override { ++clearings; }
        int clearings = 0;
    };
    // The score shows the running mean, and the frames still to come show whether the front end was reset at all.
    const auto afterReset = [](zynRecogConfig_t key, float value) {
        Listener listener(makeModelObjects());
        listener.set(key, value);
        listener.feed(spoken("a e i o"), RECOG_PIPE_SDET);
        // Installed after the feed, so the one clearing it counts comes from the reset.
        listener.recog->converter = makeHeap<CountingConverter>();
        listener.reset();
        EXPECT_EQ(static_cast<CountingConverter&>(*listener.recog->converter).clearings, 1);
        const bool keptLevels = listener.get(REC_SDET_BGLEVEL) != 0;
        const bool keptFrames = listener.recog->frontEnd.pending(true, 0) > 0;
        // All 20 frames go in as one buffer, so row 0 is the first frame after the reset and not a
        // later one.
        listener.feed(silence(20), RECOG_PIPE_SDET, 4800);
        return std::tuple(keptLevels, keptFrames, listener.recog->frames.rows[0][1]);
    };
    // This run is the baseline: the levels stay and the waiting frames go. The later ones change
    // one setting each and differ from it in one respect.
    const auto [levels, frames, cepstrum] = afterReset(REC_CONTINUOUS, 0);
    EXPECT_TRUE(levels);
    EXPECT_FALSE(frames);
    EXPECT_EQ(afterReset(REC_KEEP_LEVELS, 0), std::tuple(false, false, cepstrum));
    EXPECT_NE(std::get<2>(afterReset(REC_FE_RESET_ARG, 0)), cepstrum);
    EXPECT_TRUE(std::get<1>(afterReset(REC_CONTINUOUS, 1)));
}

TEST(Hypotheses, TheBestComesWithItsAlignments) {
    Listener listener;
    listener.attach(toneWordList(kWords), 3);
    EXPECT_EQ(listener.feed(utterance("k a t", 20)), RECOG_SPEECH);

    const Heard best = listener.result();
    EXPECT_EQ(best.text, "cat");
    const std::vector<Line> lines = linesOf(best.words);
    // The word stands between two more lines for what lies before and after it.
    ASSERT_EQ(lines.size(), 3u);
    expectAt(lines[1], "cat", 450, 900);
    // The audio has 80 frames, of which one never comes out of the front end, so the last line
    // ends at 79 * 15 = 1185 ms.
    EXPECT_EQ(lines[2].endMs, 79 * kFrameMs) << "the frames that the front end held back are decoded too";
    expectAt(linesOf(best.phones).at(3), "t", 750, 900);
}

TEST(Hypotheses, ComeBestFirstAndEachTextOnce) {
    // The third phrase is the words "short" and "cut", and so reads like the second. The bonus makes all scores
    // positive.
    for (const int16_t bonus : {0, 9000}) {
        SearchSketch sketch =
            toneWordList({{"cat", "k a t"}, {"short cut", "k u t"}, {"cut", "k u b"}, {"moose", "m u s"}});
        // State 0 precedes the words and each word has three states, so the third one begins at
        // state 7.
        sketch.states[7].word = "short";
        sketch.states.front().penalty = bonus;
        Listener listener;
        listener.attach(sketch, 0, 5);
        // The widest beam keeps poor paths such as "moose" from being pruned before the end.
        listener.search->decoder()->tuning().maxBeam = kMaxScore;
        listener.feed(joined({silence(10), spoken("k a t", 5), silence(10)}));

        std::vector<std::string> texts;
        std::vector<float> scores;
        // Each call to result() hands out the next hypothesis, and a missing text marks the end of
        // the list.
        for (Heard heard; (heard = listener.result()).text;) {
            texts.push_back(*heard.text);
            scores.push_back(heard.score);
        }
        // The best text comes bare, and the others keep their sentence marks. Four phrases give
        // three texts, as the duplicate is dropped.
        EXPECT_EQ(texts, (std::vector<std::string>{"cat", "<s> short cut </s>", "<s> moose </s>"})) << bonus;
        if (bonus != 0) continue;
        // Against garbage at -94 a frame, "short cut" misses five frames at about -250 each.
        EXPECT_NEAR(scores.at(1), 34 * 94 / (5 * 250.0), 0.7);
        EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend()));
    }
}

TEST(Hypotheses, AreCutFromTheAudioByTheDetector) {
    Listener listener;
    listener.attach(toneWordList(kWords), 1);
    const Samples audio = joined({silence(70), utterance("m u s", 120)});
    ASSERT_EQ(listener.feed(audio, RECOG_PIPE_SDET_DECODE), RECOG_DONE);
    const Heard heard = listener.result();
    EXPECT_EQ(heard.text, "moose");
    EXPECT_EQ(heard.words, std::nullopt);
    EXPECT_EQ(heard.audio.size(), listener.samplesFed) << "more than the cap";

    float startMs = 0, endMs = 0;
    ASSERT_TRUE(zynRecogGetSpeechRange(listener.session, listener.recog.get(), &startMs, &endMs));
    // The word starts after 70 + 30 silent frames, at 1500 ms, and the range reaches 500 ms
    // further back.
    EXPECT_NEAR(startMs, 1500 - 500, 60);
    EXPECT_GT(endMs, 1950 + 750);
    EXPECT_NEAR(endMs, listener.samplesFed / 16.0 - 120, 45) << "the buffer that ended it, less the front end's lag";
    EXPECT_EQ(heard.speech, Samples(&audio[std::lround(startMs * 16)], &audio[std::lround(endMs * 16)]));
}

TEST(Hypotheses, DependOnHowTheDetectorStands) {
    const Samples audio = utterance("m u s", 8);
    Listener listener;
    listener.attach(toneWordList(kWords), 2);
    EXPECT_EQ(listener.feed(silence(30), RECOG_PIPE_SDET_DECODE), RECOG_SILENCE);
    EXPECT_EQ(listener.result().text, std::nullopt);
    // Level 2 asks for the words, so with nothing decoded they are present but empty.
    EXPECT_EQ(listener.result().words, "");

    listener.reset();
    EXPECT_EQ(listener.feed(audio, RECOG_PIPE_SDET_DECODE), RECOG_SPEECH);
    // The audio has 30 + 30 + 8 = 68 frames, and one never comes out. Its 450 ms of leading
    // silence fit within the look-back, so the times still count from the first sample.
    EXPECT_EQ(linesOf(listener.result().words).back().endMs, 67 * kFrameMs) << "in mid-speech the rest is decoded";

    listener.reset();
    listener.feed(audio, RECOG_PIPE_SDET_DECODE);
    ASSERT_TRUE(zynRecogSdetForceDone(listener.session, listener.recog.get()));
    EXPECT_EQ(listener.feed(audio, RECOG_PIPE_SDET_DECODE), RECOG_DONE);
    // Once the detector is done, the held-back frames are no longer decoded, so the alignment ends
    // kFbankContext frames earlier.
    EXPECT_EQ(linesOf(listener.result().words).back().endMs, (67 - kFbankContext) * kFrameMs);

    listener.set(REC_MAXREC, 510);
    listener.reset();
    EXPECT_EQ(listener.feed(utterance("m u s"), RECOG_PIPE_SDET_DECODE), RECOG_MAXREC);
    const Heard cutOff = listener.result();
    // An utterance cut off by the length limit still returns its speech, but no text.
    EXPECT_EQ(cutOff.text, std::nullopt);
    EXPECT_FALSE(cutOff.speech.empty());
}

// Both end the front end's input, which releases the frames it held back for their right context.
TEST(SmallBuffers, StillFlushAndGiveTheBestHypotheses) {
    const Samples audio = utterance("m u s", 8);
    for (const FeatureKind frontEnd : {FeatureKind::kMfcc, FeatureKind::kFbank}) {
        const ObjectList model = makeModelObjects({.frontEnd = frontEnd});
        Listener large(model);
        large.attach(toneWordList(kWords), 2);
        // A listener with the default buffer gives the reference that the small ones must match
        // exactly.
        large.feed(audio);
        const Heard expected = large.result();
        ASSERT_EQ(expected.text, "moose");

        // Some sizes are below one frame, some are whole frames and some fall just short of them.
        for (const uint32_t maxSamples : {1, 7, 239, 480, 512, 720, 959}) {
            for (const bool detector : {false, true}) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(frontEnd) << " " << maxSamples << " " << detector);
                Listener spotting(model, maxSamples, detector);
                spotting.attach(toneSpotter(kWords));
                spotting.feed(audio, RECOG_PIPE_DECODE, maxSamples);
                EXPECT_NO_THROW(spotting.flush());

                Listener listener(model, maxSamples, detector);
                listener.attach(toneWordList(kWords), 2);
                listener.feed(audio, RECOG_PIPE_DECODE, maxSamples);
                Heard heard;
                ASSERT_NO_THROW(heard = listener.result());
                EXPECT_EQ(heard.text, expected.text);
                EXPECT_EQ(heard.words, expected.words);
            }
        }
    }
}

TEST(Hypotheses, TheEarlyStopComesWhenTheFinalStateLeads) {
    Listener listener;
    listener.attach(toneWordList(kWords));
    listener.set(REC_EARLYSTOP_NBEST, 1);
    EXPECT_EQ(listener.get(REC_EARLYSTOP_NBEST), 1);
    // Feeding one frame at a time makes the decoder stop close to the deciding frame. A larger
    // buffer would be decoded to its end first.
    EXPECT_EQ(listener.feed(utterance("k u t"), RECOG_PIPE_DECODE, kFrameShift), RECOG_DONE);
    // The word ends at frame 60, long before the 80 silent frames are through.
    EXPECT_NEAR(listener.recog->decoder()->frame(), 61, 1);
    EXPECT_EQ(listener.result().text, "cut");
}

}  // namespace
}  // namespace zyn::test
