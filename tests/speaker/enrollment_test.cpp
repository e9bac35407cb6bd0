// Aligning, choosing and storing, with the model that tells tones apart.
#include "support/enrollment.h"

#include <gtest/gtest.h>

#include "speaker/impostors/pad_frames.h"
#include "speaker/subjects/recordings.h"
#include "support/log_capture.h"
#include "support/tone_enrollment.h"

namespace zyn::test {
namespace {

// Of the stretches between pauses the one with most phones wins, three against two in the fourth
// case, and of two equally long ones the first. If trimming leaves nothing, the answer is a lone
// pause rather than an empty string.
TEST(CleanPronun, KeepsTheLongestStretchWithoutItsFaintEdges) {
    const std::tuple<const char*, int16_t, const char*, int> cases[] = {
        {nullptr, ZYN_CLEAN_ALL, ".pau", 0},
        {"", ZYN_CLEAN_ALL, ".pau", 0},
        {"f h t", ZYN_CLEAN_ALL, ".pau", 0},
        {"k a .pau m o s-1 .pau t u", ZYN_CLEAN_KEEP_EDGES, " m o s-1 ", 1},
        {"k a .pau t u", ZYN_CLEAN_KEEP_EDGES, " k a ", 1},
        {".pau,15,90 k ai-1 aI .pau,15,90", ZYN_CLEAN_KEEP_EDGES, " k ai-1 aI ", 1},
        {"? a ? t ? ? s ? o ?", ZYN_CLEAN_KEEP_EDGES, " ? a ? t s ? o ? ", 2},
        {"? t a", ZYN_CLEAN_KEEP_EDGES, " t a ", 1},
        {"? a t_c", ZYN_CLEAN_TRIM_GLOTTAL, " a t_c ", 1},
        {"b_c ? a ? t_c", ZYN_CLEAN_TRIM_CLOSURES, " ? a ? ", 1},
        {"b_c ? a f t_c", ZYN_CLEAN_TRIM_GLOTTAL_AND_CLOSURES, " a f ", 1},
        {"h v t a s k_h D", ZYN_CLEAN_ALL, " t a s ", 1},
    };
    for (const auto& [given, mode, expected, expectedVowels] : cases) {
        // Starting at -1 tells a zero that was written from a count left untouched.
        int16_t vowels = -1;
        EXPECT_EQ(takeText(::cleanPronun(given, 0, &vowels, mode)), expected);
        EXPECT_EQ(vowels, expectedVowels) << expected;
    }
    EXPECT_EQ(takeText(::cleanPronun("h a", 1, nullptr, ZYN_CLEAN_ALL)), ".pau,15,90 a .pau,15,90");
}

using Rows = std::vector<std::vector<int16_t>>;

// enroll() goes from waveforms to stored recordings in one call. cacheOf(), chooseIn() and
// storeFrom() do the same in three steps and must run in that order, because the choice is written
// into the cache and read from there.
class ToneEnrollment : public ToneModelTest {
protected:
    static constexpr uint16_t kUser = 1, kOthers = 2;

    // Tests set these with designated initializers, which have to follow the order of the fields.
    struct Options {
        uint32_t antiCount = 0;
        int16_t percentOwn = 0;
        int16_t percentPadded = 0;
        uint16_t antiSubject = kOthers;
        int16_t force = 0;
        int16_t cleanMode = ZYN_CLEAN_KEEP_EDGES;
        // At 255 the stored frames can still be found among those of the take, which the tests
        // using placeOf() depend on.
        float snrDb = 255;
        const uint32_t* speechStarts = nullptr;
        bool withoutNet = false;
    };

    // kUser comes with the speaker and has room for maxRecordings; kOthers is added as the place
    // for anti data.
    static Owned<Speaker> makeSpeaker(uint32_t maxRecordings = 8, int16_t dimension = kMfccFeatureDim) {
        Owned<Speaker> made(Speaker_create(kUser, maxRecordings, 20, kFrameMs, dimension));
        Speaker_addSubject(made.get(), kOthers);
        return made;
    }

    // Returns the chosen pronunciation, or an empty string when the enrollment failed. Candidates
    // are tried on the takes together, so their number need not match that of the takes.
    std::string enroll(const TakeList& takes, std::vector<const char*> candidates, const Options& options) {
        // One mask per take, sized beforehand because the call writes through a bare pointer.
        masks.assign(takes.count(), 0);
        return takeText(Speaker_selectBestPronAndStore(
            speaker.get(), kUser, options.antiSubject, options.antiCount, takes.count(), takes.samples(),
            takes.sampleCounts(), options.speechStarts, nullptr, static_cast<int16_t>(candidates.size()),
            candidates.data(), model.mfcc, model.names, options.withoutNet ? nullptr : model.twoLayerNet,
            model.shortpen, model.longpen, kGarbage, 0, options.force, 0, options.cleanMode, options.percentOwn,
            options.percentPadded, 0, nullptr, nullptr, options.snrDb, nullptr, masks.data()));
    }
    std::string enroll(const TakeList& takes, std::vector<const char*> candidates) {
        return enroll(takes, candidates, {});
    }

    Rows framesOf(const Samples& samples) const {
        const FrameBlock block = imfccddGetFeats(nullptr, model.mfcc, false, samples)->rows;
        Rows rows;
        for (uint32_t row = 0; row < block.count(); ++row) rows.emplace_back(block[row].begin(), block[row].end());
        return rows;
    }

    RecordedFrames recording(uint16_t subject, size_t index) const {
        return {recordingsOf(*findSubject(*speaker, subject))[index], speaker->featDim};
    }
    uint32_t recordingCount(uint16_t subject) const { return findSubject(*speaker, subject)->numRecordings; }

    static Rows rowsOf(const RecordedFrames& frames) {
        Rows rows;
        for (uint32_t row = 0; row < frames.count(); ++row)
            rows.emplace_back(frames.features()[row].begin(), frames.features()[row].end());
        return rows;
    }

    // Where the stored frames lie among those of the recording; at their end if nowhere.
    size_t placeOf(const RecordedFrames& stored, const Samples& samples) const {
        const Rows all = framesOf(samples);
        // An empty recording would be found at 0, since a search for nothing succeeds at once, so
        // a test that needs frames has to check their count too.
        return std::ranges::search(all, rowsOf(stored)).begin() - all.begin();
    }

    std::string statesOf(const RecordedFrames& frames) const {
        std::string names;
        for (uint32_t frame = 0; frame < frames.count(); ++frame) {
            // Runs of one state become one name. Frame 0 is tested first, as frame - 1 would wrap
            // around there.
            if (frame == 0 || frames.label(frame) != frames.label(frame - 1))
                names.append(stateName(*model.names, frames.label(frame))).append(" ");
        }
        return names;
    }

    // The way a caller fills one.
    Owned<userCache> cacheOf(const TakeList& takes, const std::vector<const char*>& pronunciations, float snrDb) {
        // Entry i pairs take i with pronunciation i, so there must be at least as many
        // pronunciations as takes, unlike in enroll().
        Owned<userCache> made = makeRecord<userCache>();
        resizeArray(made->entries, made->numEntries, takes.count());
        std::vector<recordingCheckValues> values(takes.count());
        // Clipping is measured now, on the samples, because chooseIn() is given the cache and no
        // waveform.
        checkRecording(nullptr, values.data(), ZYN_CHECK_CLIP_RATIO | ZYN_CHECK_CLIP_DURATION, nullptr, nullptr,
                       kFrameMs, 16000, takes.count(), takes.samples(), takes.sampleCounts(), 0, nullptr, 0, 0, nullptr,
                       0, nullptr);
        for (int16_t i = 0; i < takes.count(); ++i) {
            enrollCache& entry = made->entries[i];
            const uint32_t length = takes.sampleCounts()[i];
            entry.cleanPron = ::cleanPronun(pronunciations[i], 0, &entry.cleanPronVowels, ZYN_CLEAN_KEEP_EDGES);
            entry.cleanPronLen = static_cast<uint16_t>(std::strlen(entry.cleanPron) + 1);
            entry.cleanFeats = featuresOf(takes[i].data(), length);
            entry.scoreEnd = entry.cleanFeats.cacheFrameCount;
            // The noise covers the time from 0 to the end of the last clean frame. The result is a
            // separate buffer, freed once its features are taken.
            int16_t* noisy = addNoiseAtSNR(takes[i].data(), length, enrollNoiseWave, ZYN_ENROLL_NOISE_LENGTH, snrDb,
                                           16000, 0, static_cast<float>(entry.scoreEnd * kFrameMs), nullptr, nullptr);
            entry.noisyFeats = featuresOf(noisy, length);
            zynFree(noisy);
            entry.clipRatio = values[i].maxClipRatio;
            entry.clipMs = values[i].maxClipMs;
        }
        return made;
    }

    featCache featuresOf(const int16_t* samples, uint32_t sampleCount) {
        featCache features = {};
        uint32_t frames = 0;
        uint16_t dimension = 0;
        getFeatsFromSamples(frontEnd.get(), samples, sampleCount, &features.cacheRows, &frames, &dimension,
                            &features.cacheLevels);
        features.cacheFrameCount = features.cacheLevelCount = features.cacheDims[0] = static_cast<int32_t>(frames);
        features.cacheDims[1] = features.cacheDim = static_cast<int16_t>(dimension);
        features.cacheValueCount = static_cast<int32_t>(frames * dimension);
        // The rows lie one after another, so the address of the first is that of the whole block.
        // Without frames there is no row 0 to read, and the pointer stays null.
        features.cacheValues = frames > 0 ? features.cacheRows[0] : nullptr;
        return features;
    }

    int chooseIn(userCache& cache) { return chooseIn(cache, model.twoLayerNet); }
    int chooseIn(userCache& cache, const cnnC* net) {
        masks.assign(cache.numEntries, 0);
        return Speaker_selectBestPronFromCache(speaker.get(), &cache, frontEnd.get(), kUser, model.names, net,
                                               model.shortpen, model.longpen, kGarbage, 0, 1, 0, nullptr, nullptr,
                                               nullptr, masks.data());
    }

    // Of the options only antiCount, percentOwn and percentPadded are read here; noise and
    // cleaning were settled when cacheOf() built the entries.
    int storeFrom(const userCache& cache, const Options& options) {
        return Speaker_storeRecordingsAndAntiData(speaker.get(), &cache, kUser, kOthers, options.antiCount, model.names,
                                                  0, options.percentOwn, options.percentPadded);
    }

    // Time stamps would spoil a byte comparison between two runs. They are cleared in the speaker
    // itself, not in a copy.
    Bytes bytesWithoutTimes() {
        for (speakerSubject& subject : subjectsOf(*speaker)) {
            for (speakerRecording& stored : recordingsOf(subject)) stored.timeStamp = 0;
        }
        return storedBytes(*speaker);
    }

    // Skips the choice of a candidate, since the decoder already holds the phrase to align, and
    // returns one of the ZYN_ALIGN_ results.
    uint16_t store(const FastSearch& decoder, const Samples& samples, float snrDb, wordGraph** phones = nullptr) {
        return storeFeatsFromWaveform(speaker.get(), kUser, model.mfcc, nullptr, model.twoLayerNet, &decoder,
                                      ZYN_ALIGN_SPOTTING, samples.data(), static_cast<uint32_t>(samples.size()), 0,
                                      snrDb, nullptr, phones, nullptr);
    }

    Owned<Speaker> speaker = makeSpeaker();
    HeapPtr<MfccState> frontEnd = imfccddInit(model.mfcc);
    // The first phrase starts after 20 frames and has 10 per phone, so 30 in all; the second
    // starts after 30 and has 24. The places and lengths expected below come from these numbers.
    const TakeList cats{{take("k a t", 20, 10), take("k a t", 30, 8)}};
    std::vector<uint32_t> masks;
    LogCapture log;
};

// The calls share search and decoder, so a failure has to clear what the successful call left
// there.
TEST_F(ToneEnrollment, AForceSearchReplacesTheLastOneAndLeavesNothingWhenItFails) {
    searchfC16* search = nullptr;
    searchfV6* decoder = nullptr;
    const auto create = [&](const char* word, const char* pronunciation, float frameMs = kFrameMs) {
        return createForceSearch(word, pronunciation, frameMs, 0.001f, 0.05f, model.names, kGarbage, 0, &search,
                                 &decoder, 0);
    };
    ASSERT_TRUE(create("cat", "k a t"));
    // k and t give two states each, a gives its own and one on either side: seven in all.
    EXPECT_EQ(searchStateCount(search), 2u + 3 + 2);  // an edge without a neighbour has no state
    EXPECT_EQ(searchOfState(decoder), search);
    EXPECT_FALSE(create("cat", "k zz t"));
    EXPECT_TRUE(log.contains("Error when compiling word 'cat', pronun 'k zz t'\nError message = '"));
    // The chain stops at the first success, so it is false just when all four calls are refused.
    EXPECT_FALSE(create("(", "k a t") || create("two words", "k a t") || create("cat", "") ||
                 create("cat", "k a t", 0));
    EXPECT_FALSE(search || decoder);
}

TEST_F(ToneEnrollment, AnAlignmentIsCutToThePhraseAndIgnoresTheSearchsThresholds) {
    const ForceSearch cat = forceSearch("cat", "k a t", 300);
    // Both values are set far down, and the alignment below must come out all the same.
    cat.search->entryValues[0] = cat.decoder->startScores()[0] = -30000;
    const Bytes before = storedBytes(*cat.search);

    featCache cut = {};
    uint32_t frameCount = 0, startMs = 0;
    wordGraph* phones = nullptr;
    ASSERT_EQ(getFeatsFromWaveform(model.mfcc, nullptr, model.twoLayerNet, cat.decoder.get(), ZYN_ALIGN_SPOTTING,
                                   cats[0].data(), cats.sampleCounts()[0], &cut.cacheRows, &frameCount, nullptr,
                                   nullptr, &phones, nullptr, &startMs),
              ZYN_ALIGN_DONE);
    ASSERT_TRUE(phones && cut.cacheRows);
    cut.cacheValues = cut.cacheRows[0];
    EXPECT_NEAR(startMs, 20 * kFrameMs, kFrameMs);
    EXPECT_NEAR(frameCount, 30, 2);
    // startMs leads from a row of the cut to one of the take: with a start of 20 frames, row 1
    // here is row 21 there.
    EXPECT_TRUE(
        std::ranges::equal(std::span(cut.cacheRows[1], kMfccFeatureDim), framesOf(cats[0])[startMs / kFrameMs + 1]));
    EXPECT_GT(phones->totalScore, 0);
    EXPECT_EQ(storedBytes(*cat.search), before);

    const Owned<segCache> copy = makeRecord<segCache>();
    // The second copy into the same record has to replace the first, or there would be six
    // segments instead of three.
    ASSERT_TRUE(copyAlignment(phones, copy.get()) && copyAlignment(phones, copy.get()));
    ASSERT_EQ(copy->numAlignSegs, 3);
    // Segment bounds count frames from the start of the cut, not of the take.
    EXPECT_EQ(copy->alignBegin[0], 0);
    EXPECT_EQ(copy->alignEnd[2], frameCount);
    EXPECT_EQ(copy->alignLabel[1], findPhone(*model.names, "a"));
    speakerFreeWordgraph(phones);
    clearRecord(cut);
}

// ZYN_ALIGN_DONE does not promise an alignment: the last two cases return it with no states and no
// frames, so a caller has to look at the outputs too.
TEST_F(ToneEnrollment, AligningSaysWhyItGivesNothing) {
    const ForceSearch cat = forceSearch("cat", "k a t");
    const Owned<cnnC> damagedNet = makeRecord<cnnC>();
    const std::tuple<const cnnC*, uint16_t, uint32_t, int, const char*> cases[] = {
        {nullptr, ZYN_ALIGN_SPOTTING, 9000, ZYN_ALIGN_ERROR, "called with NULL nnc\n"},
        {damagedNet.get(), ZYN_ALIGN_SPOTTING, 9000, ZYN_ALIGN_ERROR, "Error in cnnInt("},
        {model.twoLayerNet, 3, 9000, ZYN_ALIGN_ERROR, "searchType should be 2 (phrasespot) or 1 (standard)\n"},
        {model.twoLayerNet, ZYN_ALIGN_STANDARD, 9000, ZYN_ALIGN_ERROR,
         "specified 'standard' search, but search flag = 9\n"},
        {model.twoLayerNet, ZYN_ALIGN_SPOTTING, 0, ZYN_ALIGN_EMPTY_RECORDING, "zero-length wav\n"},
        {model.twoLayerNet, ZYN_ALIGN_SPOTTING, 100, ZYN_ALIGN_DONE, ""},   // no frame
        {model.twoLayerNet, ZYN_ALIGN_SPOTTING, 1000, ZYN_ALIGN_DONE, ""},  // fewer frames than states
    };
    for (const auto& [net, type, sampleCount, result, text] : cases) {
        // Both outputs start out filled, so a call that returns without clearing them is noticed.
        wordGraph stale, *states = &stale;
        uint32_t frameCount = 1;
        EXPECT_EQ(getFeatsFromWaveform(model.mfcc, nullptr, net, cat.decoder.get(), type, cats[0].data(), sampleCount,
                                       nullptr, &frameCount, nullptr, nullptr, nullptr, &states, nullptr),
                  result);
        EXPECT_FALSE(states || frameCount);
        EXPECT_TRUE(log.contains(text)) << log.text();
    }
}

TEST_F(ToneEnrollment, StoresOneRecordingAndGivesItsAlignmentInMilliseconds) {
    // The filler and the pause get segments of their own, which makes five; k, a and t are numbers
    // 1 to 3.
    const ForceSearch cat = forceSearch("cat", ".garbage k a t .pau");
    wordGraph* phones = nullptr;
    ASSERT_EQ(store(*cat.decoder, cats[0], ZYN_NO_ENROLL_NOISE, &phones), ZYN_ALIGN_DONE);
    const HeapPtr<wordGraph> owner(phones);
    EXPECT_EQ(phones->segments.front().begin, placeOf(recording(kUser, 0), cats[0]) * kFrameMs);
    ASSERT_EQ(phones->segments.size(), 5u);
    EXPECT_NEAR(phones->segments[2].end, 40 * kFrameMs, kFrameMs);
    // The score is that of the speech alone: the filler and the pause around it count for nothing.
    int32_t speech = 0;
    for (const Segment& phone : std::span(phones->segments).subspan(1, 3)) speech += phone.score;
    // If these two scored zero, leaving them out of the sum would make no difference to the check
    // below.
    EXPECT_GT(phones->segments.front().score, 0);
    EXPECT_GT(phones->segments.back().score, 0);
    EXPECT_EQ(speaker->subjects[0].recordings[0].score, speech);

    ASSERT_EQ(store(*cat.decoder, cats[0], 35), ZYN_ALIGN_DONE);
    EXPECT_EQ(statesOf(recording(kUser, 1)), statesOf(recording(kUser, 0)));
    // placeOf() gives the number of frames when it finds nothing, so the stored frames carry the
    // noise, although their states are those of the clean ones.
    EXPECT_EQ(placeOf(recording(kUser, 1), cats[0]), framesOf(cats[0]).size());

    // The earlier graph belongs to owner by now, so phones can be handed in again.
    EXPECT_EQ(store(*cat.decoder, silence(3), 20, &phones), ZYN_ALIGN_NOT_FOUND);
    EXPECT_EQ(phones, nullptr);
    EXPECT_EQ(recordingCount(kUser), 2u);
}

TEST_F(ToneEnrollment, ChoosesTheFirstBestCandidateAndStoresItsFrames) {
    // The second and third candidates name the same phones, and the earlier one wins. With a clean
    // mode of 0 the text comes back as given, without the surrounding spaces other tests expect.
    EXPECT_EQ(enroll(cats, {"k o t", "k a t", "k  a t", "m u n"}, {.cleanMode = 0}), "k a t");
    ASSERT_EQ(recordingCount(kUser), 2u);
    EXPECT_EQ(statesOf(recording(kUser, 1)), "k k-R:0 a-L:0 a a-R:0 t-L:0 t ");
    EXPECT_NEAR(placeOf(recording(kUser, 1), cats[1]), 30, 1);
    EXPECT_NEAR(recording(kUser, 1).count(), 24, 2);
    EXPECT_EQ(recordingCount(kOthers), 0u);
}

TEST_F(ToneEnrollment, LooksForThePhraseOnlyWithinTheGivenSpeech) {
    const TakeList twoWords({joined({take("m u n", 20, 10), take("k a t", 20, 10)})});
    // The first word and the silence around it fill 70 frames, and the start is counted in
    // samples. The second word follows 20 frames later, at 90. "m u n" comes first among the
    // candidates but lies before the start.
    const uint32_t start = 70 * kFrameShift;
    EXPECT_EQ(enroll(twoWords, {"m u n", "k a t"}, {.speechStarts = &start}), " k a t ");
    EXPECT_NEAR(placeOf(recording(kUser, 0), twoWords[0]), 90, 1);
}

TEST_F(ToneEnrollment, ARefusedSlotEndsTheStoringButNotTheEnrollment) {
    speaker = makeSpeaker(1);
    // The one slot takes the 30 frames of the first take, and the second take is refused. The
    // third is not tried any more, or the warning would be logged twice, yet the pronunciation is
    // still returned.
    EXPECT_EQ(enroll(TakeList({cats[0], cats[1], take("k a t", 20, 14)}), {"k a t"}), " k a t ");
    EXPECT_EQ(log.text(), "Warning: score not high enough; not storing\n");
    EXPECT_NEAR(recording(kUser, 0).count(), 30, 2);
}

TEST_F(ToneEnrollment, AntiDataComeFromAroundThePhraseAndThenFromThePadding) {
    // 50 percent of 40 frames come from the takes, that is 20. Padding then fills up to 110
    // percent, that is 44, so 24 padding frames follow.
    ASSERT_NE(enroll(cats, {"k a t"}, {.antiCount = 40, .percentOwn = 50, .percentPadded = 110}), "");
    const Rows first = framesOf(cats[0]);
    const size_t begin = placeOf(recording(kUser, 0), cats[0]), end = begin + recording(kUser, 0).count();
    // The four frames before the phrase and the five after it are left out. About 16 frames
    // precede that gap, so the rest of the 20 come from behind the phrase.
    Rows expected(first.begin(), first.begin() + (begin - 4));
    expected.insert(expected.end(), first.begin() + (end + 5), first.end());
    expected.resize(20);
    for (size_t pad = 0; pad < 24; ++pad)
        expected.emplace_back(std::begin(antiPadFrames[pad]), std::end(antiPadFrames[pad]));

    // Each of the seven states gets a recording with the same frames, labelled with that state
    // throughout; read in order, the labels spell the phrase.
    ASSERT_EQ(recordingCount(kOthers), 7u);
    EXPECT_EQ(findSubject(*speaker, kOthers)->maxRecordings, 2u + 7);
    std::string labels;
    for (size_t index = 0; index < 7; ++index) {
        EXPECT_EQ(rowsOf(recording(kOthers, index)), expected);
        labels += statesOf(recording(kOthers, index));
    }
    EXPECT_EQ(labels, statesOf(recording(kUser, 0)));
}

TEST_F(ToneEnrollment, PaddingForWiderFramesEndsInZeros) {
    constexpr int16_t kWidth = kMfccFeatureDim + 3;
    constexpr int16_t kFrames = 30;
    speaker = makeSpeaker(8, kWidth);
    const ForceSearch cat = forceSearch("w", "k a t");
    std::vector<int16_t> values(kFrames * kWidth, 7);
    int16_t begin = 0, end = kFrames, label = 0;
    // The entry borrows its alignment, frames and search from this test's variables, which must
    // outlast the call. Its one segment covers all 30 frames, so none are left around it to serve
    // as anti data.
    enrollCache entry = {.numSearches = 1, .alignment = {1, &begin, &end, &label}, .search = cat.search.get()};
    entry.noisyFeats = {.cacheFrameCount = kFrames,
                        .cacheDim = kWidth,
                        .cacheValueCount = kFrames * kWidth,
                        .cacheValues = values.data()};
    entry.cleanFeats = entry.noisyFeats;
    const userCache cache = {.numEntries = 1, .bestEntry = 0, .entries = &entry};
    ASSERT_TRUE(storeFrom(cache, {.antiCount = 10, .percentPadded = 100}));

    Rows expected;
    for (size_t pad = 0; pad < 10; ++pad) {
        expected.emplace_back(std::begin(antiPadFrames[pad]), std::end(antiPadFrames[pad]));
        expected.back().resize(kWidth, 0);
    }
    // With no recordings the loop below would pass without checking anything.
    ASSERT_GT(recordingCount(kOthers), 0u);
    for (size_t index = 0; index < recordingCount(kOthers); ++index) {
        EXPECT_EQ(rowsOf(recording(kOthers, index)), expected) << index;
    }
}

TEST_F(ToneEnrollment, AFailedEnrollmentLeavesTheSubjectsAsTheyWere) {
    speaker = makeSpeaker(1);
    // The single slot is filled first, so a recording lost or replaced during a failure would show
    // in the bytes.
    ASSERT_NE(enroll(TakeList({take("m u n", 20, 10)}), {"m u n"}), "");
    speakerSubject& user = *findSubject(*speaker, kUser);
    replaceOptional(user.targetNet, user.numTargetNets, cloneRecord(*model.twoLayerNet));
    // Equal bytes could also come from a copy; the address shows that the net itself stayed in
    // place.
    const cnnC* heldNet = user.targetNet;
    const Bytes before = storedBytes(*speaker);
    // The enrollment has already run when the body compares, being one of the arguments. The log
    // keeps earlier texts, so a message that came up before would pass here without being logged
    // again.
    const auto expectFailure = [&](const std::string& result, const char* text) {
        EXPECT_EQ(result, "") << text;
        EXPECT_TRUE(log.contains(text)) << log.text();
        EXPECT_EQ(storedBytes(*speaker), before) << text;
        EXPECT_EQ(user.targetNet, heldNet) << text;
    };
    expectFailure(enroll(cats, {}), "Error: numWav=2 and numPron=0, neither can be <= 0\n");
    expectFailure(enroll(cats, {"k a t", ""}), "Error: Speaker_selectBestPronAndStore: no pronun");
    expectFailure(enroll(cats, {"k a zz"}), "Error creating search\n");
    expectFailure(enroll(cats, {"k t", "s"}), "");
    expectFailure(enroll(TakeList({cats[0], {}}), {"k a t"}, {.force = 1}), "does not align with recording 1\n");
    expectFailure(enroll(cats, {"k a t"}, {.antiCount = 9, .antiSubject = 7, .force = 1}), "subject ID 7 not found");
    // There is no store to take the other half from.
    expectFailure(enroll(cats, {"k a t"}, {.antiCount = 40, .percentOwn = 50, .force = 1}),
                  "Error adding anti-speaker data\n");

    // A speaker made for 13 values per frame cannot take the frames of this front end.
    speaker = makeSpeaker(8, 13);
    EXPECT_EQ(enroll(cats, {"k a t"}), "");
    EXPECT_EQ(recordingCount(kUser), 0u);
}

TEST_F(ToneEnrollment, ANetThatCannotBeRunIsTheReasonGivenBeforeABadCandidate) {
    // Each of the two calls also holds a bad candidate, an empty one or an unknown phone. The
    // exact log shows that the net is reported and the candidate is not.
    EXPECT_EQ(enroll(cats, {"k a t", ""}, {.withoutNet = true}), "");
    const Owned<userCache> cache = cacheOf(cats, {"k a t", "k a zz"}, 255);
    EXPECT_FALSE(chooseIn(*cache, nullptr));
    EXPECT_EQ(log.text(), "Error in cnnInit((nil))\nError in cnnInit((nil))\n");
}

TEST_F(ToneEnrollment, ACacheThatWasWrittenAndReloadedGivesWhatTheWaveformsGive) {
    // The takes differ in what their masks report: the second has 5 frames of lead against 20 in
    // the first, and the third is mixed with runs of 9 samples at full scale.
    const TakeList takes(
        {cats[0], take("k a t", 5, 9), mixed(cats[1], joined({Samples(9, 0), Samples(9, INT16_MAX)}))});
    // One candidate per take, because cacheOf() pairs them; the winner is number 1, as bestEntry
    // has to say below.
    const std::vector<const char*> candidates = {"k o t", "k a t", "k t"};
    const Options options = {.antiCount = 64, .percentOwn = 50, .percentPadded = 100, .snrDb = 20};
    ASSERT_EQ(enroll(takes, candidates, options), " k a t ");
    const Bytes expected = bytesWithoutTimes();
    const std::vector<uint32_t> expectedMasks = masks;
    EXPECT_TRUE((masks[1] & ~masks[0] & ZYN_CHECK_LEADING_SILENCE) && (masks[2] & ZYN_CHECK_CLIP_DURATION));

    Owned<userCache> cache = cacheOf(takes, candidates, options.snrDb);
    for (const char* round : {"compiling the searches", "with the stored ones"}) {
        SCOPED_TRACE(round);
        // Recordings of the previous round would otherwise remain and change the bytes.
        speaker = makeSpeaker();
        ASSERT_TRUE(chooseIn(*cache));
        ObjectList objects;
        objects.append(std::move(cache));
        // The cache is written after the choice, so the clone read back carries the searches made
        // for it into the next round.
        cache = cloneRecord(*readImage(session, imageOf(objects)).find<userCache>());
        EXPECT_EQ(cache->bestEntry, 1);
        EXPECT_EQ(cache->entries[2].numSearches, 0);
        EXPECT_EQ(masks, expectedMasks);
        ASSERT_TRUE(storeFrom(*cache, options));
        EXPECT_EQ(bytesWithoutTimes(), expected);
        // Turns " k a t " into " ? a t ". If the second round compiled the text again it would
        // look for another phrase and miss the expected bytes, so passing shows that the stored
        // search was used.
        cache->entries[1].cleanPron[1] = '?';
    }
}

TEST_F(ToneEnrollment, NothingIsStoredFromACacheWithoutAChoiceOrWithTooFewFrames) {
    const Owned<userCache> cache = cacheOf(cats, {"k a t", "k o t"}, 255);
    cache->entries[0].scoreEnd = INT32_MAX;
    ASSERT_TRUE(chooseIn(*cache));
    // The phrase of the second take ends near frame 54, so values for 40 frames do not reach its
    // end.
    cache->entries[1].noisyFeats.cacheValueCount = 40 * kMfccFeatureDim;
    EXPECT_FALSE(storeFrom(*cache, {}));

    // Three frames are fewer than the phrase has states. The choice still succeeds, and this entry
    // is left with no segments and a score of -1000.
    cache->entries[1].scoreEnd = 3;
    ASSERT_TRUE(chooseIn(*cache));
    EXPECT_EQ(cache->entries[1].alignment.numAlignSegs, 0);
    EXPECT_EQ(cache->entries[1].spotScore, -1000);
    EXPECT_FALSE(storeFrom(*cache, {}));

    // A negative end fails the whole choice and sets bestEntry back to -1, so the earlier choice
    // can no longer be stored.
    cache->entries[0].scoreEnd = -1;
    EXPECT_FALSE(chooseIn(*cache));
    EXPECT_EQ(cache->bestEntry, -1);
    EXPECT_FALSE(storeFrom(*cache, {}));
    EXPECT_TRUE(log.contains("Error accessing search\n"));
    EXPECT_EQ(recordingCount(kUser), 0u);
}

}  // namespace
}  // namespace zyn::test
