// Loading searches and attaching them to a recogniser.
#include <gtest/gtest.h>

#include <random>

#include "recog/recognizer/raw_values.h"
#include "search/record/versions.h"
#include "support/allocation_meter.h"
#include "support/decoding.h"
#include "support/log_capture.h"
#include "support/recognizers.h"
#include "support/search_sketch.h"
#include "support/session.h"
#include "zyn/model_parts.h"
#include "zyn/search.h"

namespace zyn {
namespace {

using test::Bytes;

// Loads from memory report failures under this name too, as they share the file loader's messages;
// the check of nbest is the exception and names the function that was called.
const std::string kLoadFailed = "zynSearchCreateFromFile failed: ";
const std::string kIncompatible = "Search incompatible with language pack";

// Takes over the records and returns the bytes of a file that holds them in the order of the
// arguments, an order that some tests depend on. The records are freed on return.
template <class... Records>
Bytes fileOf(Owned<Records>... records) {
    ObjectList objects;
    (objects.append(std::move(records)), ...);
    return test::imageOf(objects);
}

// Each test loads images made in memory from small sketched searches, so it can damage a record
// before it is written or after it is loaded.
class SearchLoading : public testing::Test {
protected:
    // Two phrases, the second with a loop, a skip and a phone.
    test::SearchSketch sketch(bool spotting = true) const {
        auto result = test::spotterSketch({{"go", {0, 1, 2}}, {"stop", {3, 4, 5, 6}}});
        // States 0 to 2 are "go" and 3 to 6 are "stop". This arc skips from 3 to 5, and the next
        // one lets state 4 repeat.
        result.states[3].next.push_back(5);
        result.states[4].next.push_back(4);
        result.states[6].phone = "a";
        result.names = recog_->model.names;
        // A file whose frame length differs from the recogniser's is refused, so it is copied and
        // not written as a number.
        result.frameMs = recog_->frontEnd.framePeriodMs;
        result.spotting = spotting;
        return result;
    }

    // Clears the last error first, so that an error found afterwards comes from this load. The
    // source is a local, which is enough because the image is read before the call returns.
    HeapPtr<zynSearch> load(const Bytes& image, uint16_t nbest = 0) {
        zynResetLastError(session_);
        test::MemorySource source{image};
        return HeapPtr<zynSearch>(
            zynSearchCreateFromFunc(session_, recog_.get(), test::MemorySource::read, &source, nbest));
    }

    std::string refusalOf(const Bytes& image, uint16_t nbest = 0) {
        return load(image, nbest) ? "accepted" : session_.lastError();
    }

    test::Session session_;
    HeapPtr<zynRecog> recog_ = test::makeRecognizer(session_);
};

TEST_F(SearchLoading, GivesEachKindOfSearchItsDecoderAndTheModelsFillers) {
    const test::TempFolder folder;
    test::writeFile(folder.file("spot"), fileOf(sketch().build()));
    const HeapPtr<zynSearch> spotter(zynSearchCreateFromFile(session_, recog_.get(), folder.file("spot").c_str(), 0));
    ASSERT_TRUE(spotter && spotter->fastState) << session_.lastError();
    EXPECT_EQ(spotter->nota, test::kModelFillerScore);
    EXPECT_EQ(spotter->fastState->tuning().absoluteFloor, -32000);
    EXPECT_EQ(spotter->fastState->endDelay(), kDelayAsap);

    // An nbest of 0 counts as 1; a search without spotting gets the other decoder, and fastState
    // stays null.
    EXPECT_EQ(load(fileOf(sketch(false).build()), 0)->nbestState->nbest(), 1);
    EXPECT_EQ(load(fileOf(sketch(false).build()), 5)->nbestState->nbest(), 5);
    // A file with nothing but raw values still loads; the result just has no decoder.
    EXPECT_FALSE(load(fileOf(rawObjectOf({0.5f})))->decoder());
}

TEST_F(SearchLoading, TakesTheLongPenaltyAndTheDelayFromTheFirstRawObject) {
    // A penalty p is stored as 32 * ln(p), so 0.5 gives -22. With -1, or with fewer than the 4
    // bytes of a float, the result is the model's own -96. The delay is the second float and needs
    // 8 bytes: with 7 the recogniser keeps its 100, and with 8 the value 250.9 is cut to 250.
    const struct {
        float penalty;
        int bytes;
        int16_t longPenalty;
        uint16_t delayMs;
    } cases[] = {{0.5f, 8, -22, 250}, {-1, 8, -96, 250}, {0.5f, 7, -22, 100}, {0.5f, 3, -96, 100}};
    for (const auto& row : cases) {
        // Loading writes the delay into the recogniser's settings, so without this reset a row
        // would see the delay of the row before.
        recog_->settings.delayMs = 100;
        auto raw = rawObjectOf({row.penalty, 250.9f});
        raw->byteCount = row.bytes;
        // The second raw object asks for a penalty of 1 and a delay of 1, and the expected values
        // show that neither is used.
        const auto search = load(fileOf(sketch().build(), std::move(raw), rawObjectOf({1.0f, 1.0f})));
        EXPECT_EQ(search->fastState->tuning().longPenalty, row.longPenalty);
        // The decoder counts in frames, here of 15 ms, and rounds down: 250 ms are 16 frames and
        // 100 ms are 6.
        EXPECT_EQ(search->fastState->endDelay(), row.delayMs / 15);
        EXPECT_EQ(recog_->settings.delayMs, row.delayMs);
    }
    // The raw object refuses with -1, so the model's 0.25 applies: 32 * ln(0.25) is about -44. The
    // raw object now stands before the search, which makes no difference.
    recog_->model.longpen = 0.25f;
    EXPECT_EQ(load(fileOf(rawObjectOf({-1.0f}), sketch(false).build()))->nbestState->tuning().longPenalty, -44);
}

TEST_F(SearchLoading, UpgradesOlderLayouts) {
    auto current = sketch().build();
    current->flags = kSearchHasSpotParams;
    assignArray(current->notaMap, current->numNotaMap, std::vector<uint16_t>{0, 1});
    // Each function goes back by one layout, so the older records can only be made one from
    // another, starting with the current one.
    const auto c15 = revertSearchfC16(*current);
    const auto c14 = revertSearchfC15(*c15);
    const auto c13 = revertSearchfC14(*c14);
    // fileOf takes ownership, so copies are passed and the records of the chain stay whole.
    for (const Bytes& image : {fileOf(cloneRecord(*c15)), fileOf(cloneRecord(*c14)), fileOf(cloneRecord(*c13)),
                               fileOf(revertSearchfC13(*c13))}) {
        // Loading brings any of the four older layouts up to the current one, byte for byte.
        EXPECT_EQ(test::storedBytes(*load(image)->compiledSearch()), test::storedBytes(*current));
    }
}

TEST_F(SearchLoading, SaysWhyAFileIsRefused) {
    // Applies one change to a fresh record, so each refusal has a single cause.
    const auto changed = [&](auto change) {
        auto search = sketch().build();
        change(*search);
        return fileOf(std::move(search));
    };
    const std::pair<Bytes, std::string> cases[] = {
        {fileOf(sketch().build(), sketch().build()), "Unsupported search type"},
        {fileOf(makeRecord<OneInt>(), sketch().build()), "Unsupported search type"},
        {changed([](auto& search) { search.flags = 0x100; }),
         "File contains an unsupported (future) version of the search object."},
        {changed([](auto& search) { search.frameMs = 12; }), "Acoustic model and search have different frame rates."},
        {{}, "No search object found"},
    };
    for (const auto& [image, reason] : cases) EXPECT_EQ(refusalOf(image), kLoadFailed + reason);

    // The image is empty, yet nbest is what gets reported: it is checked before anything is read.
    EXPECT_EQ(refusalOf({}, 6), "zynSearchCreateFromFunc failed: Param nbest(6) exceeds MAXBEST(5)");
    EXPECT_FALSE(zynSearchCreateFromFile(session_, recog_.get(), "/no/such", 1));
    EXPECT_EQ(session_.lastError(), kLoadFailed + "Could not open file \"/no/such\"");
    // A stub has no model to load for, and this too is reported ahead of the empty image.
    recog_.reset(zynRecogCreateStub(session_, 16000));
    EXPECT_EQ(refusalOf({}), kLoadFailed + "Recog object not found.");
}

TEST_F(SearchLoading, RefusesEveryIndexThatLeadsNowhere) {
    using Damage = void (*)(searchfC16&);
    // Each entry spoils one thing in a record that would otherwise load. Many set an index to the
    // count itself, the first value past the end, which a check written with "greater than" would
    // let through.
    const Damage damages[] = {
        [](searchfC16& search) { ++search.namesCrcs[0]; },
        [](searchfC16& search) { search.numModels = 0; },
        [](searchfC16& search) { search.namesOffset[0] = search.numOutputs; },
        [](searchfC16& search) { search.stateRecords[1].model = search.numOutputs; },
        [](searchfC16& search) { search.stateRecordIndex[1] = search.numStateRecords; },
        [](searchfC16& search) { search.numLoopStates = search.numStates + 1; },
        [](searchfC16& search) { search.numLoopStates = 0; },
        [](searchfC16& search) { search.numWords = search.numLabels + 1; },
        [](searchfC16& search) { search.labelOffsets[0] = search.labelPoolSize; },
        [](searchfC16& search) { search.labelPool[search.labelPoolSize - 1] = 'x'; },
        [](searchfC16& search) { --search.numArcs; },
        [](searchfC16& search) { storedSuccessors(search, 0)[0] = search.numStates + search.numLabels; },
        [](searchfC16& search) { storedPredecessors(search, 0)[0] = search.numStates; },
        [](searchfC16& search) { search.succCount[0] = kChainArc; },
        [](searchfC16& search) { search.predCount[search.numStates - 1] = kChainArc; },
        [](searchfC16& search) { search.entryStates[1] = search.numStates; },
        [](searchfC16& search) { search.exitStates[1] = search.numStates; },
        [](searchfC16& search) { resizeArray(search.exitValues, search.numExitValues, 1); },
        [](searchfC16& search) { resizeArray(search.stateValues, search.stateValueCount, 1); },
        [](searchfC16& search) {
            // The map {0, 1} loads in the test of older layouts; 2 is one more than the sketch's
            // two phrases allow.
            assignArray(search.notaMap, search.numNotaMap, std::vector<uint16_t>{0, 2});
        },
        [](searchfC16& search) { search.backTableSize = INT32_MAX; },
    };
    for (const Damage& damage : damages) {
        // Both kinds of search make these checks, and the number in the message tells them apart:
        // 2 for spotting, 1 for the other.
        for (const bool spotting : {false, true}) {
            auto search = sketch(spotting).build();
            damage(*search);
            EXPECT_EQ(refusalOf(fileOf(std::move(search))),
                      kLoadFailed + "Initialization " + (spotting ? "2: " : "1: ") + kIncompatible)
                << &damage - damages;
        }
    }
}

TEST_F(SearchLoading, AMutatedFileIsRefusedWithATextOrDecodesCleanly) {
    auto withoutLoop = sketch();
    // Removes the arc from state 4 to itself. This relies on sketch() having added it last.
    withoutLoop.states[4].next.pop_back();
    withoutLoop.states[6].exitValue = 100;
    const Bytes images[] = {fileOf(sketch(false).build()), fileOf(sketch().build()), fileOf(withoutLoop.build())};

    const test::LogCapture quiet;
    // A fixed seed gives the same mutations in every run, so the trial number printed with a
    // failure is enough to repeat it.
    std::mt19937 random(7);
    int decoded = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        Bytes image = images[trial % std::size(images)];
        // Even trials flip one bit and odd trials two. The remainder binds tighter than the shift,
        // so the bit flipped is 0 to 7.
        for (int change = 0; change <= trial % 2; ++change) image[random() % image.size()] ^= 1 << random() % 8;
        // Every tenth image is also cut short, to at least 4 bytes and at least one byte less than
        // it had.
        if (trial % 10 == 0) image.resize(4 + random() % (image.size() - 4));

        const auto search = load(image, 3);
        // A damaged search may load and then be refused when it is attached; either way a text
        // must explain it.
        if (!search || !zynRecogInit(session_, recog_.get(), search.get(), 3)) {
            EXPECT_NE(session_.lastError(), "") << trial;
            continue;
        }
        ++decoded;
        for (int frame = 0; frame < 50; ++frame) {
            // The slot changes every 7 frames, so the 50 frames pass through slots 0 to 7.
            test::advanceOn(*search->decoder(), frame / 7);
            if (search->fastState)
                search->fastState->checkSpotResult({.isFinal = frame == 49, .anyScore = trial % 4 == 0});
        }
        // The result is not compared, because a changed search may rightly give another; the call
        // makes the decoder trace back through what it stored.
        search->decoder()->result(0, GarbageMode::kRatio);
    }
    // Guards against a loader that refuses nearly everything, which would leave the decoding above
    // almost unused.
    EXPECT_GT(decoded, 200);
}

TEST_F(SearchLoading, RunsAStaticTableInPlaceAndLeavesItAlone) {
    const auto record = sketch().build();
    auto foreign = sketch(false).build();
    // With another checksum of the names, this record is in the table but cannot be started with
    // this recogniser.
    ++foreign->namesCrcs[0];
    const searchfC16* const records[] = {record.get(), foreign.get()};
    const zynSearchTable table{2, records};

    const test::AllocationMeter meter;
    zynSearch* search = zynSearchCreateFromStatic(session_, recog_.get(), &table, 0, 1);
    // The search points to the caller's record and makes no copy.
    EXPECT_EQ(search->compiledSearch(), record.get());
    zynSearchDestroy(search);
    // What the creation allocated is gone again, while the record, made before the meter, is still
    // used below.
    EXPECT_EQ(meter.liveBytes(), 0);

    // Index 1 is the record with the wrong checksum, and index 2 is the first past the end of a
    // table of two.
    for (const auto& [index, reason] : {std::pair{1, "During initialization"}, {2, "Search index is out of range"}}) {
        EXPECT_FALSE(zynSearchCreateFromStatic(session_, recog_.get(), &table, index, 1));
        EXPECT_EQ(session_.lastError(), std::string("zynSearchCreateFromStatic failed: ") + reason);
    }
}

TEST_F(SearchLoading, ADecoderOfTheCallersIsFreedWithItsSearch) {
    destroySearchAndState(nullptr);
    const test::AllocationMeter meter;
    Owned<searchfC16> record = sketch().build();
    HeapPtr<FastSearch> decoder = initFastSearch(*record, namesListOf(*recog_), {});
    ASSERT_TRUE(decoder);
    // The decoder refers to the record, and the next call frees both, so the owner must let go or
    // the record would be freed twice. Released only after the decoder is known to exist, it
    // cannot leak if that check fails.
    record.release();
    destroySearchAndState(decoder.release());
    EXPECT_EQ(meter.liveBytes(), 0);

    EXPECT_EQ(destroySearchState(nullptr), 0);
    EXPECT_EQ(destroySearch(nullptr), 0);
    record = sketch().build();
    // Frees the decoder alone: the record is still valid and goes in the next call. Each returns 1
    // when it freed something and 0 for null.
    EXPECT_EQ(destroySearchState(initFastSearch(*record, namesListOf(*recog_), {}).release()), 1);
    EXPECT_EQ(destroySearch(record.release()), 1);
    EXPECT_EQ(meter.liveBytes(), 0);
}

TEST_F(SearchLoading, AttachingSetsTheResultLevelAndTheLinksThatItNeeds) {
    recog_->settings.delayMs = 100;
    // A level of 3 or more needs the long links. An exit value raises the level: asking for 0
    // gives 4 and asking for 1 gives 3, while 5 stays 5. Without exit values the level is what was
    // asked.
    const struct {
        bool spotting;
        int16_t exitValue;
        int8_t asked, level;
        LinkForm links;
    } cases[] = {{true, 0, 0, 0, LinkForm::kShort}, {true, 0, 3, 3, LinkForm::kLong},
                 {true, 9, 0, 4, LinkForm::kLong},  {true, 9, 1, 3, LinkForm::kLong},
                 {true, 9, 5, 5, LinkForm::kLong},  {false, 0, 2, 2, LinkForm::kShort},
                 {false, 0, 3, 3, LinkForm::kLong}};
    for (const auto& row : cases) {
        auto phrases = sketch(row.spotting);
        // State 2 is the last of "go", where the phrase ends.
        phrases.states[2].exitValue = row.exitValue;
        const auto search = load(fileOf(phrases.build()));
        ASSERT_TRUE(zynRecogInit(session_, recog_.get(), search.get(), row.asked));
        EXPECT_EQ(recog_->settings.resultLevel, row.level);
        EXPECT_EQ(search->decoder()->backTable().linkForm(), row.links);
        EXPECT_EQ(recog_->keptAudio.cap(), row.spotting ? 160000u : 7 * 4800u);

        // The first call takes the phones off the level flags; only then can the links shrink.
        for (int call = 0; call < 2; ++call) zynRecogInit(session_, recog_.get(), search.get(), 1);
        // At level 1 the links become short again, except for a search with exit values, whose
        // level is raised to 3 or more.
        EXPECT_EQ(search->decoder()->backTable().linkForm(), row.exitValue ? LinkForm::kLong : LinkForm::kShort);
    }
    // Attaching null takes the decoder off the recogniser and still sets the level that was asked
    // for.
    ASSERT_TRUE(zynRecogInit(session_, recog_.get(), nullptr, 2));
    EXPECT_FALSE(recog_->decoder());
    EXPECT_EQ(recog_->settings.resultLevel, 2);
}

TEST_F(SearchLoading, ASearchOutlivesTheRecogniserThatLoadedIt) {
    const auto search = load(fileOf(sketch().build()));
    // The recogniser that loaded the search is destroyed here, so names still pointing to it would
    // be dangling when the next line attaches.
    recog_ = test::makeRecognizer(session_);
    ASSERT_TRUE(zynRecogInit(session_, recog_.get(), search.get(), 0));
    EXPECT_EQ(search->decoder()->firstNames(), recog_->model.names);
}

TEST_F(SearchLoading, ASearchNeedsOneModelForEachMemberOfTheRecogniser) {
    // Makes a search for as many models as there are offsets, each tied to the same names. Both
    // arrays are sized by numModels, so they have to get the same length.
    const auto fileFor = [&](std::vector<uint16_t> offsets, uint16_t outputs, bool spotting = true) {
        auto phrases = sketch(spotting);
        phrases.outputs = outputs;
        auto search = phrases.build();
        assignArray(search->namesCrcs, search->numModels, std::vector(offsets.size(), search->namesCrcs[0]));
        assignArray(search->namesOffset, search->numModels, offsets);
        return fileOf(std::move(search));
    };
    const auto attaching = [&](zynRecog* recog, const HeapPtr<zynSearch>& search) {
        return zynRecogInit(session_, recog, search.get(), 0) ? "accepted" : session_.lastError();
    };
    const std::string refused = "zynRecogInit failed: " + kIncompatible;
    const auto plain = test::makeRecognizer(session_);
    const auto forOne = load(fileFor({0}, 80));
    ASSERT_EQ(attaching(recog_.get(), forOne), "accepted");

    // The first member still belongs to the fixture; the second is released, as nothing in this
    // test frees it.
    zynRecog* const members[] = {recog_.get(), test::makeRecognizer(session_).release()};
    ASSERT_TRUE(zynRecogCreateHybrid(session_, members, nullptr, 2, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(recog_->decoder()) << "the search has no slots for the new member";
    EXPECT_EQ(attaching(recog_.get(), forOne), refused);
    EXPECT_EQ(refusalOf(fileFor({0}, 80)), kLoadFailed + "Initialization 2: " + kIncompatible);
    EXPECT_EQ(refusalOf(fileFor({0}, 80, false)), kLoadFailed + "Initialization 1: " + kIncompatible);

    // Each net has 37 outputs.
    EXPECT_EQ(attaching(recog_.get(), load(fileFor({0, 44}, 80))), refused);
    const auto forTwo = load(fileFor({0, 40}, 80));
    EXPECT_EQ(attaching(recog_.get(), forTwo), "accepted");
    // The count must match in both directions: a search for two models does not fit a plain
    // recogniser either.
    EXPECT_EQ(attaching(plain.get(), forTwo), refused);

    // A search that is tied to no names passes every check but the count.
    auto untied = sketch().build();
    // Three models face a recogniser of two members, and a checksum that fits any names leaves
    // only the count to object to.
    assignArray(untied->namesCrcs, untied->numModels, std::vector(3, kAnyNamesCrc));
    assignArray(untied->namesOffset, untied->numModels, std::vector<uint16_t>(3));
    EXPECT_EQ(refusalOf(fileOf(std::move(untied))), kLoadFailed + "Initialization 2: " + kIncompatible);
}

TEST_F(SearchLoading, AttachingRefusesASearchThatDoesNotFitTheModel) {
    const auto fitting = load(fileOf(sketch().build()));
    auto narrow = sketch();
    // One output fewer than the net's 37. The file still loads, since the width is compared on
    // attaching.
    narrow.outputs = 36;
    const auto tooNarrow = load(fileOf(narrow.build()));
    const auto slower = load(fileOf(sketch().build()));
    // Changed after loading, because a file with another frame length would already be refused
    // then; the checksum below is changed late for the same reason.
    slower->ownedSearch->frameMs = 20;

    const auto foreign = load(fileOf(sketch().build()));
    ++foreign->ownedSearch->namesCrcs[0];

    const std::pair<zynSearch*, std::string> cases[] = {{foreign.get(), kIncompatible},
                                                        {tooNarrow.get(), kIncompatible},
                                                        {slower.get(), "search and net have different frame sizes."}};
    for (const auto& [search, reason] : cases) {
        // A fitting search is attached anew for each case, so that there is a decoder to lose: a
        // refused attachment leaves the recogniser with none and does not keep the former one.
        ASSERT_TRUE(zynRecogInit(session_, recog_.get(), fitting.get(), 0));
        EXPECT_FALSE(zynRecogInit(session_, recog_.get(), search, 0));
        EXPECT_EQ(session_.lastError(), "zynRecogInit failed: " + reason);
        EXPECT_FALSE(recog_->decoder());
    }
}

}  // namespace
}  // namespace zyn
