/*
 * Drives the numeric settings of a recogniser, a search, a phrase spotter and the recording checks
 * through their set, get and configure calls, and compares the readings with expected ones. A
 * value goes in as a float, is kept in a coarser form such as whole frames or scaled 16-bit
 * integers, and comes back rounded, clamped or saturated, so the reading often differs from what
 * was set. A Listener carries the session, the recogniser and, once attach() has run, the search
 * that the search and spotter keys need. Where a call is refused, the tests compare the session's
 * last error and in places read the settings again to show that they kept their values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/objects/object_block.h"
#include "support/listener.h"

namespace zyn::test {
namespace {

const Vocabulary kWords = {{"cat", "k a t"}, {"moose", "m u s"}};

// One step in the life of a setting: its reading beforehand, the value passed in and the reading
// expected afterwards. A key may fill several rows, in which case each initial is the readBack of
// the row before.
struct KeyCase {
    int32_t key;
    float initial;
    float set;
    // Times come back as whole frames, rounded to the nearest: 98 ms is 6.53 frames, kept as 7 and
    // read as 105, while 3001 ms becomes 200 frames, read as 3000. Switches come back as 0 or 1,
    // so -0.5 reads as 1, but REC_SV_ADJUST_METHOD drops the fraction and turns 2.9 into 2.
    float readBack;
};

// Frames last 15 ms.
const KeyCase kRecogKeys[] = {
    {REC_LSILENCE, 4995, 3001, 3000},
    {REC_TSILENCE, 750, 600, 600},
    {REC_MAXREC, 10005, 9000, 9000},
    {REC_MINDURATION, 195, 0, 0},
    {REC_ESILENCET, 0.4f, 0.75f, 0.75f},
    {REC_ESPEECHT, 0.2f, -1.5f, -1.5f},
    {REC_SHORTTERMMS, 300, 150, 150},
    {REC_LONGTERMMS, 3000, 1500, 1500},
    {REC_BACKOFF, 495, 900, 900},
    {REC_ONSET, 195, 98, 105},
    {REC_SDET_DIFFMODE, 1, 0, 0},
    {REC_SDET_DELAY, 0, 44, 45},
    {REC_SDET_FASTLEVEL, 0, -32768, -32768},
    {REC_SDET_BGLEVEL, 0, 32767, 32767},
    {REC_KEEP_LEVELS, 1, 0, 0},
    {REC_FE_RESET_ARG, 1, 0, 0},
    {REC_CONTINUOUS, 0, -0.5f, 1},
    {REC_EPQ_ENABLE, 0, 0.5f, 1},
    {REC_EPQ_MIN, -5, 7.5f, 7.5f},
    {REC_SV_ADJUST_METHOD, 1, 2.9f, 2},
    {REC_SV_ADJUST1, -256, 255, 255},
    {REC_SV_ADJUST2, 0, 2, 2},
    {REC_SV_ADJUST3, 255, -256, -256},
    {REC_SV_ADJUST4, 0, 0.5f, 0.5f},
    {REC_PARAMA_ADJUST_METHOD, 1, 0, 0},
    {REC_PARAMA_ADJUST1, -4096, 4095, 4095},
    {REC_PARAMA_ADJUST2, -256, 10, 10},
    {REC_PARAMA_ADJUST3, 0, 511, 511},
    {REC_PARAMA_ADJUST4, 0, 4, 4},
    {REC_CHECK_3, 30, 1, 1},
    {REC_CHECK_4, 2.5f, 2, 2},
    {REC_CHECK_5, 180, 3, 3},
    {REC_CHECK_6, 180, 4, 4},
    {REC_CHECK_7, 7, 5, 5},
    {REC_CHECK_8, 50, 6, 6},
    {REC_CHECK_1, 0.01f, 7, 7},
    {REC_CHECK_2, 0.2f, 8, 8},
    {REC_POOR_RECORDINGS, -150, -9, -9},
    {REC_CHECK_10, 0, 10, 10},
    {REC_CHECK_11, 150, 11, 11},
    {REC_FBANK_AGC, 0, 1, 1},
};

// Usable only on a listener whose keys are expected to be at their defaults. The key number goes
// into the failure text because the loop would otherwise hide which row failed.
void expectInitialValues(Listener& listener) {
    for (const KeyCase& key : kRecogKeys) EXPECT_FLOAT_EQ(listener.get(key.key), key.initial) << "key " << key.key;
}

// Two keys that shared storage would be caught either way: the first loop reads each default after
// the earlier keys have changed, and the second reads everything back only when all keys have been
// set.
TEST(RecogKeys, EachHoldsAValueOfItsOwn) {
    Listener listener;
    for (const KeyCase& key : kRecogKeys) {
        EXPECT_FLOAT_EQ(listener.get(key.key), key.initial) << "key " << key.key;
        listener.set(key.key, key.set);
    }
    for (const KeyCase& key : kRecogKeys) EXPECT_FLOAT_EQ(listener.get(key.key), key.readBack) << "key " << key.key;
    EXPECT_EQ(listener.recog->frames.capacity, 137u + 60 + 11 + kFbankContext);
    // The recording checks are given the distinct values 1 to 8, so a key wired to the wrong field
    // shows up. This field must hold the 4 given to REC_CHECK_6.
    EXPECT_EQ(listener.recog->checkParams.minTrailingSilenceMs, 4);

    // Changing the mode also rewrites some settings: the trailing silence goes from the 600 set
    // above to 750, while the recording limit keeps its 9000. It has to come after the loops, or
    // it would spoil their readings.
    listener.set(REC_SDET_MODE, REC_SDET_MODE_ENROLL);
    EXPECT_EQ(listener.get(REC_TSILENCE), 750);
    EXPECT_EQ(listener.get(REC_MAXREC), 9000);
}

TEST(RecogKeys, AValueThatIsIgnoredOrRefusedChangesNothing) {
    const struct {
        zynRecogConfig_t key;
        float value;
        // Empty for a value that is silently ignored, where the call still returns true; otherwise
        // the text that follows the function's prefix in the error. NaN appears in both groups
        // because it makes ordinary comparisons false, so a range test such as value < 0 would let
        // it through. REC_PHONEME_MODE shows the order of the tests: 0.5 is refused for its range
        // before the kind of recogniser matters.
        std::string reason;
    } cases[] = {
        {REC_LSILENCE, -1, ""},
        {REC_TSILENCE, NAN, ""},
        {REC_ESILENCET, -0.1f, ""},
        {REC_ESPEECHT, -2.1f, ""},
        {REC_SHORTTERMMS, 0, ""},
        {REC_LONGTERMMS, 0.9f, ""},
        {REC_EPQ_ENABLE, -1, ""},
        {REC_SDET_BGLEVEL, 32768, "value must be -32768..32767"},
        {REC_SDET_MODE, 3,
         "REC_SDET_MODE's value must be 0.0, 1.0 or 2.0 (REC_SDET_MODE_TRIGGER_COMMAND, REC_SDET_MODE_COMMAND, or "
         "REC_SDET_MODE_ENROLL)"},
        {REC_EPQ_SCORE, 0, "REC_EPQ_SCORE is read-only."},
        {REC_EPQ_NOISE, 0, "REC_EPQ_NOISE is read-only."},
        {REC_USE_FEAT, 0, "REC_USE_FEAT is read-only."},
        {REC_SV_ADJUST1, 256, "value must be -256..255"},
        {REC_SV_ADJUST4, NAN, "value must be 0..2"},
        {REC_PARAMA_ADJUST1, -4097, "value must be -4096..4095"},
        {REC_PARAMA_ADJUST3, -1, "value must be 0..511"},
        {REC_PHONEME_MODE, 1, "recog not a phoneme recognizer or not initialized"},
        {REC_PHONEME_MODE, 0.5f, "value must be 0 or 1"},
        {REC_PHONEME_MODE, NAN, "value must be 0 or 1"},
        {REC_POOR_RECORDINGS, 0, "POOR_RECORDINGS threshold must be less than 0"},
        {REC_EARLYSTOP_NBEST, 0, "no N-best search associated with this recognizer (call zynRecogInit()?)"},
        {47, 0, "unknown zynRecogConfig_t key"},
        {-1, 0, "unknown zynRecogConfig_t key"},
    };
    Listener listener;
    for (const auto& [key, value, reason] : cases) {
        // Cleared in each round so that an empty text proves this call left no error, not that an
        // earlier one was overwritten.
        zynResetLastError(listener.session);
        EXPECT_EQ(zynRecogConfigSet(listener.session, listener.recog.get(), key, value), reason.empty()) << key;
        EXPECT_EQ(listener.session.lastError(), reason.empty() ? "" : "zynRecogConfigSet failed: " + reason);
    }
    // Runs once after all the attempts, so a failure here names the damaged key but not the call
    // that damaged it. Keys outside the table, such as REC_SDET_MODE, are not covered.
    expectInitialValues(listener);
}

TEST(RecogKeys, SomeNeedAPartThatMayBeAbsent) {
    Listener listener(makeModelObjects({.net = NetKind::kMultiLayer}));
    // Takes the detector away from a finished recogniser, so that the detector keys have nothing
    // to read or write and must report an error instead of using a null pointer.
    listener.recog->detector.reset();
    const std::pair<zynRecogConfig_t, std::string> cases[] = {
        {REC_ONSET, "zynRecogConfigure failed: speech detector not found."},
        {REC_SDET_DELAY, "zynRecogConfigGet failed: speech detector not found."},
        {REC_SDET_MODE, "zynRecogConfigGet failed: unknown zynRecogConfig_t key"},
        {REC_USE_FEAT, "zynRecogConfigGet failed: model does not support REC_USE_FEAT."},
    };
    for (const auto& [key, text] : cases) {
        float value = 0;
        EXPECT_FALSE(zynRecogConfigGet(listener.session, listener.recog.get(), key, &value));
        // The text is compared whole, including the function name at its front, which for
        // REC_ONSET is zynRecogConfigure even though the value is asked for through
        // zynRecogConfigGet.
        EXPECT_EQ(listener.session.lastError(), text);
    }
    EXPECT_FALSE(zynRecogConfigSet(listener.session, listener.recog.get(), REC_SDET_DIFFMODE, 0));
    EXPECT_FALSE(zynRecogCalibrateLevel(listener.session, listener.recog.get()));
    EXPECT_EQ(listener.session.lastError(), "zynRecogCalibrateLevel failed: speech detector not found.");
    EXPECT_FALSE(zynRecogResetLevel(listener.session, listener.recog.get()));
    EXPECT_EQ(listener.session.lastError(), "zynRecogResetLevel failed: speech detector not found.");

    EXPECT_EQ(listener.get(REC_EPQ_NOISE), 1024);
    listener.reset();
    // After a reset the noise reading is -1 instead of the 1024 seen just before.
    EXPECT_EQ(listener.get(REC_EPQ_NOISE), -1);
}

TEST(RecogKeys, SomeReportOnTheModel) {
    ObjectList model = makeModelObjects({.frontEnd = FeatureKind::kFbank});
    // The gain control default comes from the model: with this entry the key starts at 1, where
    // the table above expects 0.
    model.append(makeKeyed<KeyedS32>("fbankAGC", 0, std::array{1}));
    EXPECT_EQ(Listener(model).get(REC_FBANK_AGC), 1);
    EXPECT_EQ(Listener(model).get(REC_USE_FEAT), 0) << "it looks at the middle frame only";
    // The index skips three strides of kFbankFeatureDim + 1 weights and lands on the second weight
    // of the fourth. A single nonzero weight there is enough to turn the reading from 0 to 1. A
    // new Listener is built for each reading, after the model has been changed.
    model.find<cnnC>()->weights[3 * (kFbankFeatureDim + 1) + 1] = 1;
    EXPECT_EQ(Listener(model).get(REC_USE_FEAT), 1);
}

TEST(RecogKeys, ConfigureSetsTheFlaggedValuesAndReportsAll) {
    Listener listener;
    float leading = 1, trailing = 601, start = 9, longTerm = 1500;
    // The pointers carry values in and results out, and null ones are passed over without failing
    // the call.
    ASSERT_TRUE(zynRecogConfigure(listener.session, listener.recog.get(), 0x1 | 0x4 | 0x8 | 0x100, &leading, &trailing,
                                  nullptr, nullptr, &start, nullptr, nullptr, &longTerm));
    // The mask leaves out leading and start, so their 1 and 9 are dropped and replaced by the
    // current 4995 and 0.4. Trailing is taken, and 601 ms comes back as 40 frames, 600 ms.
    EXPECT_EQ(std::tuple(leading, trailing, start, longTerm), std::tuple(4995, 600, 0.4f, 1500));
}

TEST(RecogKeys, TheEarlyStopNeedsOneHypothesisAndOneFinalState) {
    Listener listener;
    // Attaches the sketch afresh each time, because the refusal depends on the search the
    // recogniser holds and on its number of hypotheses.
    const auto refusal = [&](const SearchSketch& sketch, uint16_t nbest) {
        listener.attach(sketch, 0, nbest);
        EXPECT_FALSE(zynRecogConfigSet(listener.session, listener.recog.get(), REC_EARLYSTOP_NBEST, 1));
        return listener.session.lastError();
    };
    SearchSketch sketch = toneWordList(kWords);
    EXPECT_EQ(refusal(sketch, 2), "zynRecogConfigSet failed: REC_EARLYSTOP_NBEST requires nbest == 1");
    // Adds a second final state, so that with nbest at 1 this is the only condition left to fail.
    sketch.states[3].isExit = true;
    EXPECT_EQ(refusal(sketch, 1), "zynRecogConfigSet failed: REC_EARLYSTOP_NBEST requires a single final state");
    // Switching the early stop off is accepted even though the attached search still has two final
    // states.
    listener.set(REC_EARLYSTOP_NBEST, 0);
}

TEST(SearchKeys, AreScaledRoundedAndSaturated) {
    // The model's filler score of -3000 is 814 per cent of the floor, -368.41.
    const struct {
        zynSearchConfig_t key;
        float set, readBack;
        // Beams are kept in 1/32 steps: 10.01 gives 320, and 5000 saturates at 32767. The filler
        // keys run from -7367 at 0 through the filler score at 0.5 to 0 at 1, in two straight
        // pieces, so 0.25 falls about halfway, at -5183. The long penalty is a logarithm times 32:
        // ln 0.05 is -2.996, stored as -96, and -1 means no penalty.
        int stored;
    } cases[] = {
        {SCH_PRUNING, 0.25f, 0.25f, 1024}, {SCH_BEAM, 10.01f, 10, 320}, {SCH_BEAM, 5000, 32767 / 32.0f, 32767},
        {SCH_GARBAGE, 0.5f, 0.5f, -2998},  {SCH_GARBAGE, 1.5f, 1, 0},   {SCH_ANY, 0.75f, 0.75f, -1498},
        {SCH_NOTA, 0.25f, 0.25f, -5183},   {SCH_NOTA, -1, 0, -7367},    {SCH_LONGPEN, 0.05f, 0.05f, -96},
        {SCH_LONGPEN, -1, 1, 0},
    };
    Listener listener;
    listener.attach(toneWordList(kWords));
    zynSearch* search = listener.search.get();
    const Tuning& tuning = search->decoder()->tuning();
    // Indexed by the key itself, so the entries must stay in the order of the zynSearchConfig_t
    // values. The pointers are taken once and must remain valid while the settings change.
    const int16_t* const stored[] = {&tuning.pruningTarget, &tuning.maxBeam, &search->garbage,
                                     &search->any,          &search->nota,   &tuning.longPenalty};
    for (const auto& [key, set, readBack, expected] : cases) {
        float value = 0;
        ASSERT_TRUE(zynSearchConfigSet(listener.session, listener.recog.get(), search, key, set));
        ASSERT_TRUE(zynSearchConfigGet(listener.session, listener.recog.get(), search, key, &value));
        EXPECT_EQ(*stored[key], expected) << "key " << key << " = " << set;
        // The tolerance covers the rounding in storage: -96 / 32 is -3, whose exponential is
        // 0.0498 and not 0.05.
        EXPECT_NEAR(value, readBack, 0.001) << "key " << key << " = " << set;
    }
    EXPECT_FALSE(zynSearchConfigSet(listener.session, listener.recog.get(), search, 6, 0));
    EXPECT_FALSE(zynPhrasespotConfigSet(listener.session, listener.recog.get(), search, PS_BEAM, 1));
    EXPECT_EQ(listener.session.lastError(),
              "zynPhrasespotConfigure failed: search object not configured for phrasespotting");
}

TEST(SearchKeys, ConfigureLeavesTheLongPenaltyOfASpotterAlone) {
    Listener listener;
    listener.attach(toneSpotter(kWords));
    float pruning = 0, beam = 20, longpen = 0.5f;
    ASSERT_TRUE(zynSearchConfigure(listener.session, listener.recog.get(), listener.search.get(), 0x22, &pruning, &beam,
                                   nullptr, nullptr, nullptr, &longpen));
    // Pruning is not flagged, so its 0 is replaced by the current 1. The long penalty is flagged,
    // yet the caller's 0.5 is neither applied nor overwritten, and the spotter still reads 0.05
    // below.
    EXPECT_EQ(std::tuple(pruning, beam, longpen), std::tuple(1, 20, 0.5f));
    EXPECT_EQ(listener.getSpot(PS_BEAM), 20);
    EXPECT_NEAR(listener.getSpot(PS_LONGPEN), 0.05, 0.001);
}

TEST(PhrasespotKeys, EachHoldsAValueOfItsOwn) {
    // Setting PS_PARAMA adds to what is there: 10 on top of 10 reads 20, and 40000 counts as
    // 32767, giving 32787. PS_SEQ_BUFFER rounds up to whole frames, unlike the recogniser's times:
    // 500 ms needs 34 frames, 510 ms.
    const KeyCase cases[] = {
        {PS_PARAMA, 0, 10.9f, 10},
        {PS_PARAMA, 10, 10, 20},
        {PS_PARAMA, 20, 40000, 20 + 32767},
        {PS_PARAMA, 20 + 32767, 30000, 500 + 32767},
        {PS_BEAM, 1000, 1024, 32767 / 32.0f},
        {PS_ABSBEAM, 1000, 2000, 32767 / 32.0f},
        {PS_DELAY, PHRASESPOT_DELAY_ASAP, -5, 0},
        {PS_LONGPEN, std::exp(-3.0f), 0, 1},
        {PS_SEQ_BUFFER, 0, 500, 510},
        {PS_SEQ_IGNORE_MISSING, 0, 2, 1},
        {PS_SEQ_FROM_START, 0, 1, 1},
    };
    Listener listener;
    listener.attach(toneSpotter(kWords));
    for (const auto& [key, initial, set, readBack] : cases) {
        EXPECT_FLOAT_EQ(listener.getSpot(key), initial) << "key " << key;
        listener.setSpot(key, set);
        EXPECT_FLOAT_EQ(listener.getSpot(key), readBack) << "key " << key;
    }
    EXPECT_FALSE(listener.recog->sequence.audioRing) << "result level 0 keeps no audio";
}

TEST(PhrasespotKeys, EveryStartScoreMustStayAboveTheFloor) {
    Listener listener;
    listener.attach(toneSpotter(kWords));
    listener.setSpot(PS_ABSBEAM, 20);
    listener.setSpot(PS_PARAMA, -139);
    // Both attempts miss by one step. The beam of 20 is 640 in 1/32 units, and 640 - 139 = 501 is
    // accepted; adding -1 to ParamA or using 639 leaves 500, which is refused.
    for (const auto& [key, value] : {std::pair(PS_PARAMA, -1.0f), {PS_ABSBEAM, 639 / 32.0f}}) {
        EXPECT_FALSE(zynPhrasespotConfigSet(listener.session, listener.recog.get(), listener.search.get(), key, value));
        EXPECT_EQ(listener.session.lastError(), "zynPhrasespotConfigure failed: Absbeam too small for ParamA");
    }
    float paramA = 0, absoluteBeam = 0;
    // A mask of 0 sets nothing and only reports, which shows that both refusals left the earlier
    // pair in place.
    ASSERT_TRUE(zynPhrasespotConfigure(listener.session, listener.recog.get(), listener.search.get(), 0, &paramA,
                                       nullptr, &absoluteBeam, nullptr, nullptr));
    EXPECT_EQ(std::pair(paramA, absoluteBeam), std::pair(-139.0f, 20.0f));
}

TEST(PhrasespotKeys, WithoutAThresholdTheDelayIsTheLongest) {
    Listener listener;
    listener.attach(toneSpotter(kWords));
    listener.setSpot(PS_PARAMA, PHRASESPOT_NO_THRESHOLD);
    // endDelay() counts frames while PS_DELAY is in milliseconds, hence the division: 65520 ms is
    // 4368 frames. Without a threshold a request for 90 ms is accepted but has no effect.
    EXPECT_EQ(listener.search->fastState->endDelay(), 65520 / 15);
    listener.setSpot(PS_DELAY, 90);
    EXPECT_EQ(listener.getSpot(PS_DELAY), 65520);

    listener.setSpot(PS_PARAMA, 0);
    // Given again once a threshold is back, and now it counts: 90 ms is 6 frames.
    listener.setSpot(PS_DELAY, 90);
    EXPECT_EQ(listener.search->fastState->endDelay(), 6);
}

TEST(RecordingChecks, AMaskSetsEveryCheckInItAndReadsTheFirst) {
    recordingCheckParams params;
    // NaN marks a check as unset, so a field that the masks below do not touch can be told from
    // one that was set to a number.
    checkParamsSetNaN(&params);
    checkParamsSet(&params, ZYN_CHECK_PEAK_LEVEL | ZYN_CHECK_VOWEL_REPEATS, 1);
    checkParamsSet(&params, ZYN_CHECK_CLIP_RATIO, 2);
    EXPECT_EQ(params.minPeakLevel, 1);
    EXPECT_EQ(params.maxVowelRepeatRatio, 1);
    EXPECT_TRUE(std::isnan(params.clipLevel));

    float value = 0;
    // Both bits are set, yet the reading is the clip ratio's 2 and not the peak level's 1: which
    // check comes first is fixed by the library, not by the order in the mask.
    checkParamsGet(&params, ZYN_CHECK_PEAK_LEVEL | ZYN_CHECK_CLIP_RATIO, &value);
    EXPECT_EQ(value, 2);
    // A mask that names no known check still succeeds and leaves the caller's variable as it was.
    EXPECT_TRUE(checkParamsGet(&params, 0x1000, &value));
    EXPECT_EQ(value, 2);
}

}  // namespace
}  // namespace zyn::test
