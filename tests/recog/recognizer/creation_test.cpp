/*
 * Tests how a recogniser is put together from a list of objects, a file image, a static table or
 * other recognisers, and how it is downgraded, joined and saved. Small helpers build object lists
 * around the least model, an MFCC configuration and a two-layer net, and then extend or damage
 * them. Refusals are checked by the text left in the session, successes by reading the parts or by
 * feeding the spoken word "cat" to a listener. The order of a list matters, because it decides
 * what a raw object means and which of several repeated parts stays.
 */
#include "recog/recognizer/creation.h"

#include <gtest/gtest.h>

#include <functional>

#include "acoustic/names/durations.h"
#include "recog/recognizer/raw_values.h"
#include "recog/recognizer/saving.h"
#include "runtime/base/random.h"
#include "runtime/objects/object_block.h"
#include "support/listener.h"
#include "support/nets.h"
#include "support/pronun_models.h"

// In static_model.c.
extern "C" zynRecog* staticRecognizerFromC(zynSession_t* session, const objList* parts, float shortpen, int16_t filler);

namespace zyn::test {
namespace {

// The input beyond the features is the bias.
constexpr uint16_t kInputs = kMfccFeatureDim + 1;
const Vocabulary kWords = {{"cat", "k a t"}, {"moose", "m u s"}};
const Samples kCat = joined({silence(30), spoken("k a t"), silence(30)});

// Takes ownership of the records and appends them from left to right. The comma fold guarantees
// that order, on which the tests of raw objects and repeated parts rely.
template <class... Records>
ObjectList listOf(Owned<Records>... records) {
    ObjectList objects;
    (objects.append(std::move(records)), ...);
    return objects;
}

Owned<cnnC> twoLayer(uint16_t inputs = kInputs) { return randomTwoLayerNet(inputs, 4, 37); }
Owned<dnnC> multiLayer(uint16_t inputs = kInputs) { return randomTwoLayerNet<dnnC>(inputs, 4, 37); }

// The least that makes a model, and then these.
template <class... Records>
ObjectList modelWith(Owned<Records>... records) {
    return listOf(makeMfccConfig(), twoLayer(), std::move(records)...);
}

// The element type follows from the value: 1 makes an integer setting and 1.0f a float one, and
// the reader tells them apart.
template <class Value>
Owned<Keyed<Value>> setting(const char* key, int32_t index, Value value) {
    return makeKeyed<Keyed<Value>>(key, index, std::array{value});
}

// Packs a serialised copy under a key, so the caller keeps the record. The type name goes with it,
// which lets the reader reject a key that holds another type.
template <class Record>
Owned<KeyedObject> embedded(const char* key, const Owned<Record>& record, int32_t index = 0) {
    return objSerializeNamed(nullptr, key, index, kTypeName<Record>, record.get());
}

Owned<RawObject> rawText(std::string_view text) {
    auto raw = makeRecord<RawObject>();
    assignArray(raw->bytes, raw->byteCount, Bytes(text.begin(), text.end()));
    return raw;
}

template <class Record, class Change>
Owned<Record> changed(Owned<Record> record, Change change) {
    change(*record);
    return record;
}

HeapPtr<zynRecog> create(zynSession_t* session, ObjectList objects) {
    return recogCreateFromObjList(session, std::move(objects), kMaxSamplesPerCall, ZYN_DEFAULT_BACKOFF, true);
}

TEST(RecogCreation, RefusesModelsThatAreIncompleteMismatchedOrDamaged) {
    const auto netCount = [](int32_t count) { return setting("numNNSV1", 1, count); };
    // Nets with one input too few or too many do not fit the features; the text ends in 2 for the
    // two-layer net and in 3 for the multi-layer one. A weight count, scale count or name offset
    // that does not match its data is an error of initialising instead. The NNSV1 cases depend on
    // order and range: the count must come before the nets, and a count of 2 allows the indices 0
    // and 1, so 2 and -1 are refused.
    const std::pair<std::string, ObjectList> cases[] = {
        {"No acoustic model found", listOf()},
        {"No acoustic model found", listOf(makeMfccConfig())},
        {"No feature object found", listOf(twoLayer())},
        {"Incompatible acoustic model 2", listOf(makeMfccConfig(), twoLayer(kInputs - 1))},
        {"Incompatible acoustic model 3", listOf(makeMfccConfig(), multiLayer(kInputs + 1))},
        {"Incompatible acoustic model 3", listOf(makeMfccConfig(), makeRecord<dnnC>())},
        {"Incompatible acoustic model 3",  // without a bias input it would read past the row
         listOf(makeMfccConfig(), changed(multiLayer(), [](dnnC& net) { net.layerFlags[0] = ACT_CLAMP; }))},
        {"Incompatible acoustic model 3", modelWith(netCount(1), embedded("NNSV1adapted", multiLayer(kInputs + 1)))},
        {"Error initializing acoustic model",
         listOf(makeMfccConfig(), changed(twoLayer(), [](cnnC& net) { --net.weightCount; }))},
        {"Error initializing acoustic model", modelWith(changed(multiLayer(), [](dnnC& net) { --net.scaleCount; }))},
        {"Error initializing acoustic model",
         modelWith(changed(makeNames(), [](Names& names) { names.phones[0].nameOffset = 99999; }))},
        {"names object already exists", modelWith(embedded("names", makeNames()), makeNames())},
        {"duplicate names", modelWith(embedded("names", makeNames()), embedded("names", makeNames()))},
        {"duplicate dnn acoustic model", modelWith(multiLayer(), embedded("nnet", multiLayer()))},
        {"duplicate fbank", listOf(embedded("fbank", makeFbankConfig()), embedded("fbank", makeFbankConfig()))},
        {"unallocated NNSV1 objects", modelWith(embedded("NNSV1adapted", multiLayer()), netCount(1))},
        {"invalid size of NNSV1 objects", modelWith(netCount(2), embedded("NNSV1adapted", multiLayer(), 2))},
        {"invalid size of NNSV1 objects", modelWith(netCount(2), embedded("NNSV1adapted", multiLayer(), -1))},
        {"invalid size of NNSV1 objects", modelWith(netCount(-1))},
        {"invalid size of NNSV1 objects", modelWith(netCount(INT32_MAX))},
    };
    // Each case has a new session, so the text cannot be left over from the one before. The list
    // goes through its byte image, so that the reader runs as well.
    for (const auto& [reason, objects] : cases) {
        Session session;
        EXPECT_FALSE(recognizerFrom(session, imageOf(objects))) << reason;
        EXPECT_EQ(session.lastError(), "zynRecogCreateFromFunc failed: " + reason);
    }
}

TEST(RecogCreation, PassesOnTheTextsOfThoseItAsks) {
    Session session;
    EXPECT_FALSE(create(session, modelWith(makeMfccConfig())));
    EXPECT_EQ(session.lastError(), "feature extractor failed: cannot re-initialize feature extractor");
    EXPECT_FALSE(create(session, listOf(embedded("fbank", makeFbankConfig()), twoLayer())));
    EXPECT_EQ(session.lastError(), "feature extractor failed: argument is not in the valid range");
    // A net stored under the key of the names: the key exists, but the type does not belong to it.
    EXPECT_FALSE(create(session, modelWith(embedded("names", twoLayer()))));
    EXPECT_EQ(session.lastError(),
              R"(data file error: keyed/object contains unexpected type "nn/cnnC" instead of "nn/descript3")");
    // The image is a temporary that lives until the call has returned, so the view of its first
    // 100 bytes stays valid.
    EXPECT_FALSE(recognizerFrom(session, std::span<const uint8_t>(imageOf(modelWith())).first(100)));
    EXPECT_EQ(session.lastError(), "objReadFunc failed: Error reading object data: truncated");
    EXPECT_FALSE(zynRecogCreateFromFile(session, "/no/model", 160, 0, 0));
    EXPECT_EQ(session.lastError(), R"(zynRecogCreateFromFile failed: Could not open file "/no/model")");
}

TEST(RecogCreation, TakesASettingOnlyWithItsOwnTypeIndexAndOneValue) {
    Session session;
    // Of the three tries for epqMin one has the wrong index, one is an integer and one carries two
    // values, so it keeps its -5. "any" fails by its index too and stays 0. An unknown key and a
    // record that is no setting are passed over without an error.
    const auto recog = create(
        session, modelWith(setting("epqMin", 0, 1.0f), setting("epqMin", 1, 2), setting("SVadjust2", 1, 0.5f),
                           makeKeyed<KeyedFloat>("epqMin", 1, std::array{3.0f, 4.0f}), setting("epqEnabled", 1, 1),
                           setting("SVthresh", 1, 0.25f), setting("longpen", 0, 0.125f), setting("nota", 0, -70),
                           setting("any", 1, -80), setting("unknown", 0, 1), makeRecord<OneInt>()));
    ASSERT_TRUE(recog) << session.lastError();
    EXPECT_EQ(recog->noise.epqMin, -5);
    EXPECT_EQ(recog->noise.SVadjust2, 0.5);
    EXPECT_EQ(recog->noise.epqEnabled, 1);
    EXPECT_EQ(recog->SVthresh, 0.25);
    EXPECT_EQ(recog->model.longpen, 0.125);
    EXPECT_EQ(recog->model.nota, -70);
    EXPECT_EQ(recog->model.any, 0);
}

TEST(RecogCreation, ReadsRawObjectsByTheirOrderAndOnlyAsFarAsTheyGo) {
    using namespace std::string_view_literals;
    Session session;
    // Six floats are cut down to four and three bytes more. The fifth is incomplete and is not
    // read, so `any` and `nota` stay 0. The fourth, -7.9, becomes -7: the fraction is dropped
    // towards zero.
    auto header = changed(rawObjectOf<float>({0.5f, 0.25f, 0.125f, -7.9f, -8, -9}),
                          [](RawObject& raw) { resizeArray(raw.bytes, raw.byteCount, 4 * sizeof(float) + 3); });
    // The raw objects get their meaning by place: the header, a 16-bit number, the words, the
    // pronunciations; a fifth is ignored. Empty lines do not count as words. The pronunciations
    // stop at the zero byte after "o f", which leaves two of them for four words, so two pairs are
    // kept. The suffix sv is needed to carry that zero byte into the text.
    const auto recog =
        create(session, modelWith(std::move(header), rawObjectOf<uint16_t>({3}), rawText("\non\n\noff\nup\ndown"),
                                  rawText("o n\no f\0\nu p"sv), rawText("passed over")));
    ASSERT_TRUE(recog) << session.lastError();
    const recogRom& model = recog->model;
    EXPECT_EQ(std::tuple(model.crossmodel, model.shortpen, model.longpen), std::tuple(0.5, 0.25, 0.125));
    EXPECT_EQ(std::tuple(model.garbage, model.any, model.nota), std::tuple(-7, 0, 0));
    ASSERT_EQ(model.predefined.count, 2);
    EXPECT_STREQ(model.predefined.words[0], "on");
    EXPECT_STREQ(model.predefined.words[1], "off");
    EXPECT_STREQ(model.predefined.pronunciations[1], "o f");
}

TEST(RecogCreation, UpgradesOldNamesAndKeepsTheLastOfRepeatedParts) {
    Session session;
    const auto names = makeNames();
    // The second two-layer net, with 9 hidden units, replaces the one with 4 from modelWith().
    // Setting numNNSV1 again starts a fresh set, so the net stored at 0 before it is gone and just
    // the later one at 1 remains.
    const auto recog = create(
        session, modelWith(descript3To2(*names), randomTwoLayerNet(kInputs, 9, 37), durmodelCreate(*names),
                           durmodelCreate(*names), setting("numNNSV1", 1, 1), embedded("NNSV1adapted", multiLayer()),
                           setting("numNNSV1", 1, 2), embedded("NNSV1adapted", multiLayer(), 1)));
    ASSERT_TRUE(recog) << session.lastError();
    EXPECT_EQ(namesCrc(*recog->model.names), namesCrc(*names));
    EXPECT_EQ(recog->model.twoLayerNet->layerSizes[kHiddenLayer], 9);
    ASSERT_EQ(recog->nnsv.numNNSV1(), 2u);
    EXPECT_FALSE(recog->nnsv.net(0));
    EXPECT_TRUE(recog->nnsv.net(1));
}

// The tone model's deltas hold back 4 frames.
TEST(RecogCreation, SizesTheFrameBuffersForOneCallItsContextAndTheLookBack) {
    // A frame takes 240 samples, or 15 ms, so 32768 samples make 136.5 frames, rounded up to 137.
    // A look-back of 500 ms gives 33, rounded down, and one of 14 ms gives 0. Added are 3 frames
    // of context and the 4 held back. Without a detector there is no look-back, and the default
    // backoff comes to the same as 500 ms. The last row reaches the upper limit of 32767.
    const struct {
        uint32_t maxSamples;
        uint16_t backoffMs;
        bool detector;
        uint32_t capacity;
    } cases[] = {
        {32768, 500, true, 137 + 33 + 3 + 4}, {32768, ZYN_DEFAULT_BACKOFF, true, 137 + 33 + 3 + 4},
        {32768, 500, false, 137 + 3 + 4},     {240, 14, true, 1 + 0 + 3 + 4},
        {UINT32_MAX, 0, false, 32767},
    };
    Session session;
    for (const auto& [maxSamples, backoffMs, detector, capacity] : cases) {
        const auto recog = recogCreateFromObjList(session, modelWith(), maxSamples, backoffMs, detector);
        EXPECT_EQ(recog->frames.capacity, capacity) << maxSamples << " " << backoffMs;
        EXPECT_EQ(recog->detector != nullptr, detector);
    }
}

// The sanitizers are the judges here.
TEST(RecogCreation, AMutatedFileIsRefusedWithATextOrDecodesSafely) {
    const HeapPtr<ranState> random = ran_start(7);
    const Samples audio = spoken("k");
    int accepted = 0;
    for (const FeatureKind kind : {FeatureKind::kMfcc, FeatureKind::kFbank}) {
        // Made from an undamaged model of the same kind; its search is the one that each mutant is
        // set up with.
        Listener listener(makeModelObjects({.frontEnd = kind}));
        listener.attach(toneSpotter(kWords), 3);
        const ObjectList objects = makeModelObjects({.frontEnd = kind, .net = NetKind::kMultiLayer});
        const Bytes image = imageOf(objects);

        // Counts and sizes lie at the start of each object.
        std::vector<size_t> starts;
        // Walks from object to object: a head of four bytes, of which the last three hold a length
        // with the high byte first, and then that many bytes. A length of 0x000102 moves on by 4 +
        // 258 = 262.
        for (size_t at = 0; at < image.size(); at += 4 + (image[at + 1] << 16 | image[at + 2] << 8 | image[at + 3])) {
            starts.push_back(at);
        }
        for (size_t round = 0; round < 150; ++round) {
            Bytes mutant = image;
            // Takes the objects in turn and flips one bit in the bytes 14 to 93 counted from the
            // start of one, so large arrays do not draw most of the hits.
            const size_t at = starts[round % starts.size()] + 14 + ran_arr_next(*random) % 80;
            mutant[at] ^= static_cast<uint8_t>(1 << ran_arr_next(*random) % 8);

            Session session;
            const HeapPtr<zynRecog> recog = recognizerFrom(session, mutant);
            // Damage may show when the recogniser is created or when it is set up with the search;
            // either way there must be a text.
            if (!recog || !zynRecogInit(session, recog.get(), listener.search.get(), 3)) {
                EXPECT_NE(session.lastError(), "") << "byte " << at;
                continue;
            }
            ++accepted;
            zynRecogStatus_t status;
            // The results are not looked at, since a mutant may well decode to something else or
            // fail here.
            zynRecogPipe(session, recog.get(), audio.size(), audio.data(), RECOG_PIPE_DECODE, &status);
            zynRecogPipeFlush(session, recog.get(), 0, &status);
        }
    }
    // Of 300 mutants more than 30 must get as far as decoding, or the test would say little about
    // it.
    EXPECT_GT(accepted, 30);
}

TEST(RecogCreation, AStaticModelIsUsedInPlaceAndLeftAlone) {
    // These lists own the records that the static models merely point to, so they are declared
    // before the listener and outlive it.
    const ObjectList parts = makeModelObjects();
    const auto deepNet = makeModelObjects({.net = NetKind::kMultiLayer});
    const auto narrowNet = twoLayer(kInputs - 1);
    const recogRom whole{.shortpen = 0.001f,
                         .mfcc = parts.find<MfccConfig>(),
                         .twoLayerNet = parts.find<cnnC>(),
                         .names = parts.find<Names>(),
                         .multiLayerNet = deepNet.find<dnnC>()};
    // `narrow` lacks a front end too, and yet the text expected for it is about the net: that
    // check comes first.
    const recogRom noNet{.mfcc = whole.mfcc}, narrow{.twoLayerNet = narrowNet.get()},
        noFrontEnd{.twoLayerNet = whole.twoLayerNet};
    const auto damagedNames = changed(makeNames(), [](Names& names) { names.silenceCategory = names.phoneCount; });
    const recogRom damaged{.mfcc = whole.mfcc, .twoLayerNet = whole.twoLayerNet, .names = damagedNames.get()};
    const recogRom* const models[] = {&whole, nullptr, &noNet, &narrow, &noFrontEnd, &damaged};
    const zynRecogTable table{std::size(models), models};

    Listener listener;
    // Starts at 1, because 0 is the whole model. The texts stand in the order of `models`, and the
    // last index, 6, lies past its six entries.
    uint16_t index = 1;
    for (const std::string reason :
         {"No acoustic model found", "No acoustic model found", "Incompatible acoustic model",
          "No feature object found", "Error initializing acoustic model", "recognizer index is out of range"}) {
        EXPECT_FALSE(zynRecogCreateFromStatic(listener.session, &table, index++, 960, 0, 1));
        EXPECT_EQ(listener.session.lastError(), "zynRecogCreateFromStatic failed: " + reason);
    }

    listener.recog.reset(zynRecogCreateFromStatic(listener.session, &table, 0, 960, 500, 1));
    EXPECT_EQ(zynRecogGetSampleRate(listener.session, listener.recog.get()), 16000u);
    for (const auto key : {REC_KEEP_LEVELS, REC_FE_RESET_ARG, REC_SV_ADJUST_METHOD, REC_PARAMA_ADJUST1}) {
        EXPECT_EQ(listener.get(key), 0) << key;
    }
    ASSERT_TRUE(zynRecogDowngradeToCnn(listener.session, listener.recog.get()));
    listener.attach(toneSpotter(kWords));
    EXPECT_EQ(listener.feed(kCat), RECOG_DONE);
    EXPECT_EQ(listener.result().text, "cat");
}

TEST(RecogCreation, ACProgramMakesAStaticModelOfThePartsOfAFile) {
    const ObjectList parts = makeModelObjects();
    Listener listener(parts);
    // Copies the pointers and not the records, so the records are compared here, before the
    // recogniser they came from is replaced.
    const recogRom loaded = *zynRecogGetModel(listener.session, listener.recog.get());
    EXPECT_FALSE(loaded.isStatic);
    EXPECT_EQ(storedBytes(*loaded.mfcc), storedBytes(*parts.find<MfccConfig>()));

    listener.recog.reset(staticRecognizerFromC(listener.session, parts.get(), loaded.shortpen, loaded.garbage));
    ASSERT_TRUE(listener.recog) << listener.session.lastError();
    const recogRom* model = zynRecogGetModel(listener.session, listener.recog.get());
    EXPECT_TRUE(model->isStatic);
    // The same address and not just an equal copy: the names are used where they lie.
    EXPECT_EQ(model->names, parts.find<Names>());
    listener.attach(toneSpotter(kWords));
    EXPECT_EQ(listener.feed(kCat), RECOG_DONE);
    EXPECT_EQ(listener.result().text, "cat");
}

TEST(RecogCreation, AStubRefusesWhatNeedsAModel) {
    Session session;
    const HeapPtr<zynRecog> owner(zynRecogCreateStub(session, 8000));
    zynRecog* stub = owner.get();
    EXPECT_EQ(zynRecogGetSampleRate(session, stub), 8000u);
    // Unlike a recogniser made from a model, a stub starts with every setting at 0.
    for (const auto key : {REC_KEEP_LEVELS, REC_FE_RESET_ARG, REC_EPQ_MIN, REC_SV_ADJUST_METHOD, REC_SV_ADJUST1,
                           REC_SV_ADJUST3, REC_PARAMA_ADJUST_METHOD, REC_PARAMA_ADJUST1, REC_PARAMA_ADJUST2}) {
        float value = -1;
        EXPECT_TRUE(zynRecogConfigGet(session, stub, key, &value)) << key;
        EXPECT_EQ(value, 0) << key;
    }
    EXPECT_TRUE(zynRecogReset(session, stub));
    EXPECT_TRUE(zynRecogConfigSet(session, stub, REC_CHECK_3, 1));

    zynRecogStatus_t status;
    EXPECT_FALSE(zynRecogPipe(session, stub, kCat.size(), kCat.data(), RECOG_PIPE_SDET, &status));
    EXPECT_FALSE(zynRecogResult(session, stub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(session.lastError(), "zynRecogResult failed: recog object not initialized.");
    EXPECT_FALSE(zynRecogResultPartial(session, stub, nullptr));
    EXPECT_EQ(session.lastError(), "zynRecogResultPartial failed: recognizer's resultpartial must not be NULL");

    const std::function<int()> calls[] = {
        [&] { return zynRecogPipeFlush(session, stub, 0, &status); },
        [&] { return zynRecogPrep(session, stub, kCat.size(), kCat.data()); },
        [&] { return zynRecogPrepSeq(session, stub, stub); },
        [&] { return zynRecogConfigSet(session, stub, REC_BACKOFF, 100); },
        [&] { return zynRecogConfigSet(session, stub, REC_EPQ_MIN, 1); },
        [&] { return zynRecogConfigSet(session, stub, REC_FBANK_AGC, 1); },
        [&] { return zynPhrasespotConfigSet(session, stub, nullptr, PS_SEQ_BUFFER, 100); },
    };
    for (const auto& call : calls) {
        // Clears the text, or the one left by the call before could satisfy the check.
        zynResetLastError(session);
        EXPECT_FALSE(call());
        EXPECT_NE(session.lastError().find("recog object not found"), std::string::npos) << session.lastError();
    }
}

TEST(RecogDowngrade, TheTwoLayerNetHearsTheSame) {
    Listener listener(makeModelObjects({.net = NetKind::kMultiLayer}));
    listener.attach(toneSpotter(kWords));
    listener.set(REC_FE_RESET_ARG, 0);
    ASSERT_EQ(listener.feed(kCat), RECOG_DONE);
    const Heard before = listener.result();

    ASSERT_TRUE(zynRecogDowngradeToCnn(listener.session, listener.recog.get()));
    EXPECT_TRUE(listener.recog->scorer.twoLayer());
    // Clears the first hearing before the second. Equal scores, and not just equal words, show
    // that the two-layer net computes the same as the net it was made from.
    listener.reset();
    ASSERT_EQ(listener.feed(kCat), RECOG_DONE);
    EXPECT_EQ(listener.result().words, before.words);
    EXPECT_EQ(listener.result().score, before.score);

    EXPECT_FALSE(zynRecogDowngradeToCnn(listener.session, listener.recog.get()));
    EXPECT_EQ(listener.session.lastError(), "zynRecogDowngradeToCnn failed: no DNN available to downgrade");
}

TEST(RecogDowngrade, AFailureLeavesTheRecogniserAsItWas) {
    // One hidden layer too many, one input too many, and 99 outputs instead of 37. The model has a
    // two-layer net as well, so the recogniser can be created with such a net beside it and goes
    // on hearing after the refusal.
    Owned<dnnC> nets[] = {
        randomNet<dnnC>({{kInputs, LAYER_BIAS | ACT_CLAMP}, {4, ACT_SIGMOID}, {4, ACT_SIGMOID}, {37, ACT_LOG_SIGMOID}}),
        multiLayer(kInputs + 1), randomTwoLayerNet<dnnC>(kInputs, 4, 99)};
    for (Owned<dnnC>& net : nets) {
        ObjectList model = makeModelObjects();
        model.append(std::move(net));
        Listener listener(model);
        listener.attach(toneSpotter(kWords));
        EXPECT_FALSE(zynRecogDowngradeToCnn(listener.session, listener.recog.get()));
        EXPECT_EQ(listener.session.lastError(), "zynRecogDowngradeToCnn failed: failed to downgrade net");
        EXPECT_EQ(listener.feed(kCat), RECOG_DONE);
    }
}

TEST(RecogHybrid, EachMemberScoresItsOwnSlice) {
    // The first member is deaf, so the word can only be heard in the slots of the second.
    Listener listener(modelWith(makeNames()));
    zynSession_t* session = listener.session;
    // The second member and its pronunciations are released from their owners, because they belong
    // to the joined objects from then on. The first ones keep theirs, since the join returns these
    // very objects.
    zynRecog* const members[] = {listener.recog.get(), makeRecognizer(session).release()};
    const PronunsPtr firstPronuns = loadPronuns(session, pronunObjectsOf({}));
    pronuns_t* const pronuns[] = {firstPronuns.get(), loadPronuns(session, pronunObjectsOf({})).release()};
    const char* const words[] = {"cat"};
    const char* const* const lists[] = {nullptr, words};
    const uint16_t counts[] = {0, 1};
    zynRecog* hybrid = nullptr;
    pronuns_t* hybridPronuns = nullptr;
    ASSERT_TRUE(zynRecogCreateHybrid(session, members, pronuns, 2, lists, lists, counts, &hybrid, &hybridPronuns));
    EXPECT_EQ(hybrid, members[0]);
    EXPECT_EQ(hybridPronuns, pronuns[0]);
    EXPECT_TRUE(isComplete(hybrid->members[1]->task));

    SearchSketch sketch = toneSpotter(kWords);
    // A member has 40 slots, so those of the second begin at 40 and the joined vector has 80. The
    // offsets 0 and 40 below tell the search the same.
    for (SketchedState& state : sketch.states) state.slot += 40;
    sketch.outputs = 80;
    const Owned<searchfC16> record = sketch.build();
    record->frameMs = 15;
    // This value ties the search to no particular names, which is why the result has no phones at
    // the end.
    assignArray(record->namesCrcs, record->numModels, std::array{kAnyNamesCrc, kAnyNamesCrc});
    assignArray(record->namesOffset, record->numModels, std::array<uint16_t, 2>{0, 40});
    const searchfC16* const records[] = {record.get()};
    const zynSearchTable table{1, records};
    listener.search.reset(zynSearchCreateFromStatic(session, hybrid, &table, 0, 1));
    ASSERT_TRUE(listener.search && zynRecogInit(session, hybrid, listener.search.get(), 3));

    EXPECT_EQ(listener.feed(kCat), RECOG_DONE);
    EXPECT_EQ(listener.result().text, "cat");
    EXPECT_EQ(listener.result().phones, std::nullopt) << "the search is tied to no names";
}

TEST(RecogHybrid, ARefusalChangesNothing) {
    Session session;
    const auto first = create(session, modelWith()), second = create(session, modelWith());
    const auto wide = makeRecognizer(session, {.frontEnd = FeatureKind::kFbank});
    const HeapPtr<zynRecog> stub(zynRecogCreateStub(session, 16000));
    // A list that is there but holds null entries is refused. A null list, as in the other rows,
    // means that no pronunciations are joined.
    pronuns_t* const noPronuns[2] = {};
    const struct {
        std::vector<zynRecog*> members;
        pronuns_t* const* pronuns;
        std::string reason;
    } cases[] = {
        {{first.get()}, nullptr, "Hybrid count must be greater than one"},
        {{first.get(), nullptr}, nullptr, "Recognition object is NULL"},
        {{first.get(), second.get()}, noPronuns, "Pronunciation object is NULL"},
        {{first.get(), second.get(), second.get()}, nullptr, "An object can be joined only once"},
        {{first.get(), wide.get()}, nullptr, "Incompatible acoustic model"},
        {{first.get(), stub.get()}, nullptr, "Incompatible acoustic model"},
    };
    for (const auto& [members, pronuns, reason] : cases) {
        EXPECT_FALSE(zynRecogCreateHybrid(session, members.data(), pronuns, members.size(), nullptr, nullptr, nullptr,
                                          nullptr, nullptr));
        EXPECT_EQ(session.lastError(), "zynRecogCreateHybrid failed: " + reason);
        // Looked at after each refusal, since a successful join would turn the first member itself
        // into the hybrid.
        EXPECT_FALSE(first->isHybrid());
    }
}

TEST(RecogSaving, WhatIsSavedAndLoadedHearsTheSame) {
    const TempFolder folder;
    const std::string modelPath = folder.file("model"), searchPath = folder.file("search");
    for (const ModelRecipe& recipe : {ModelRecipe{}, ModelRecipe{FeatureKind::kFbank, NetKind::kMultiLayer}}) {
        ObjectList model = makeModelObjects(recipe);
        // The count comes before the net, as the reader requires. Two places and one net leave
        // place 1 empty, and that gap has to survive saving.
        model.append(setting("numNNSV1", 1, 2));
        model.append(embedded("NNSV1adapted", multiLayer()));
        model.append(setting("SVthresh", 1, 0.75f));
        Listener original(model);
        original.attach(toneSpotter(kWords));
        original.setSpot(PS_DELAY, 90);
        original.set(REC_SV_ADJUST3, 12);
        original.set(REC_EPQ_ENABLE, 1);

        const recogRom& parts = original.recog->model;
        const ObjectList saved = recogToObjList(original.session, *original.recog, parts.twoLayerNet,
                                                parts.multiLayerNet, original.search.get());
        ASSERT_EQ(zynObjWrite(original.session, saved.get(), modelPath.c_str()), 0);
        // Writes the same delay of 90 that the original was given above, so that both searches
        // report at the same time.
        ASSERT_EQ(zynObjWrite(original.session, searchToObjList(*original.search, 0.05f, 90).get(), searchPath.c_str()),
                  0);

        Listener copy;
        copy.recog.reset(zynRecogCreateFromFile(copy.session, modelPath.c_str(), 960, 500, 1));
        ASSERT_TRUE(copy.recog) << copy.session.lastError();
        copy.search.reset(zynSearchCreateFromFile(copy.session, copy.recog.get(), searchPath.c_str(), 1));
        // The copy is given none of the settings by hand, so what the next lines read has come
        // through the file.
        ASSERT_TRUE(copy.search && zynRecogInit(copy.session, copy.recog.get(), copy.search.get(), 0));
        EXPECT_EQ(copy.get(REC_SV_ADJUST3), 12);
        EXPECT_EQ(copy.get(REC_EPQ_ENABLE), 1);
        EXPECT_EQ(copy.recog->SVthresh, 0.75);
        EXPECT_EQ(copy.recog->model.nota, kModelFillerScore);
        ASSERT_EQ(copy.recog->nnsv.numNNSV1(), 2u);
        // multiLayer() builds the same random net at each call, so a new one can stand for the net
        // that was saved.
        EXPECT_EQ(storedBytes(*copy.recog->nnsv.net(0)), storedBytes(*multiLayer()));
        EXPECT_FALSE(copy.recog->nnsv.net(1));

        ASSERT_EQ(original.feed(kCat), RECOG_DONE);
        ASSERT_EQ(copy.feed(kCat), RECOG_DONE);
        EXPECT_EQ(copy.samplesFed, original.samplesFed);
        EXPECT_EQ(copy.result().words, original.result().words);
        EXPECT_EQ(copy.result().score, original.result().score);
    }
}

TEST(RecogSaving, OnlyASpottingSearchIsSavedOrLendsItsNames) {
    Listener listener;
    listener.attach(toneWordList(kWords));
    // Built as a word list and not as a spotter, this search yields no objects. Its names are left
    // out of the saved model too, though the raw header is still written.
    EXPECT_TRUE(searchToObjList(*listener.search, 0.05f, 0).empty());
    const ObjectList saved = recogToObjList(listener.session, *listener.recog, nullptr, nullptr, listener.search.get());
    EXPECT_TRUE(saved.find<RawObject>());
    EXPECT_FALSE(saved.find<Names>());
}

}  // namespace
}  // namespace zyn::test
