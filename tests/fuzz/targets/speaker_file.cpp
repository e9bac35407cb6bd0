// A speaker object from a file: it verifies, adapts, lends its impostors' frames, and serves a recogniser.
#include "fuzz/targets/tone_world.h"
#include "support/speakers.h"

namespace zyn::test {
namespace {

constexpr uint16_t kUser = 1, kImpostor = 2;
// This is the middle one of states 21, 22 and 23, the first three that addImpostors files, so a
// seed's database has frames to find.
constexpr int16_t kCategoryOfK = 22;

// The base class is built first, then spotter through its initialiser, and then the constructor's
// body runs, so the body can already configure the spotter. The accessors return borrowed
// pointers, and speaker() is null until a speaker has been attached.
struct SpeakerRig : Rig {
    SpeakerRig() { zynPhrasespotConfigSet(session, recog.get(), spotter.get(), PS_DELAY, 30); }

    Speaker* speaker() const { return recog->speaker.get(); }
    const Names* names() const { return recog->model.names; }
    FastSearch* decoder() const { return spotter->fastState.get(); }

    void adapt(uint8_t flags) {
        Speaker_adaptNet(speaker(), kUser, names(), recog->model.twoLayerNet, flags, nullptr, /*samplesPerClass=*/2,
                         /*minClassFrames=*/0, /*rate=*/0.05f, /*epochs=*/1, /*dropout=*/0, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
    }

    Search spotter = compile("g = cat; paramA: $g -500; paramB: $g 500;", {"cat"}, {"k a t"}, true);
};

void verify(SpeakerRig& rig) {
    checkRecordingSNR(rig.speaker(), toneUtterance().data(), static_cast<uint32_t>(toneUtterance().size()), 15,
                      kSamplesPerSecond);
    // The calls below reuse target for their results. Speaker_getScores is given one subject, so
    // one float is room enough.
    float difference = 0, target = 0, anti = 0;
    Speaker_verify(rig.speaker(), kUser, rig.decoder(), 0, &difference, &target, &anti, nullptr);
    Speaker_gender(rig.speaker(), rig.decoder(), &target);
    Speaker_copyTrainingDataToFeatBuf(rig.speaker(), kUser, 0);
    Speaker_getScores(rig.speaker(), &kUser, 1, rig.decoder(), &target);
}

// The durations are changed in copies. The rig's own search and names must stay as they are,
// because run may listen with them afterwards.
void tailorDurations(SpeakerRig& rig) {
    const Owned<searchfC16> search = cloneRecord(*rig.spotter->compiledSearch());
    const Owned<Names> names = cloneRecord(*rig.names());
    modifySearchDurations(rig.speaker(), &kUser, 1, rig.names(), rig.names(), search.get(), 0.5f, 2);
    modifyNamesDurations(rig.speaker(), &kUser, 1, rig.names(), names.get(), search->frameMs, 0.5f, 2);
}

void useAntiData(SpeakerRig& rig) {
    const searchfC16* search = rig.spotter->compiledSearch();
    Speaker_addAntiData(rig.speaker(), search, rig.names(), kImpostor, 1, 0);
    // Compressing and subsetting each return new data that the caller has to free, while the
    // speaker keeps its antiData.
    freeAntiData(compressAntiData(rig.speaker()->antiData, rig.names()));
    freeAntiData(subsetAntiData(rig.speaker()->antiData, search));

    // A single frame of zeros, passed as a table of one row.
    std::array<int16_t, kMfccFeatureDim> frame{};
    int16_t* row = frame.data();
    Speaker_addToAntiDataModel(rig.speaker(), rig.names(), 30, 0, -1, -1, nullptr, 0, &row, 1, kMfccFeatureDim);
}

void useFeatureDatabase(SpeakerRig& rig) {
    int16_t** rows = nullptr;
    int32_t count = 0;
    uint16_t width = 0;
    if (Speaker_findDBData(rig.speaker(), rig.names(), kCategoryOfK, 1, 3, -1, -1, 2, &rows, &count, &width, nullptr)) {
        // Here the rows lie in a shared block, unlike those of the two calls further down, where
        // each row is a block of its own. The exchange clears rows and count, so the next call
        // starts from nothing and no row is released twice.
        takeRows(std::exchange(rows, nullptr), std::exchange(count, 0), width);
    }
    int16_t dimension = 0;
    const auto takeSeparateRows = [&] {
        takeRows(std::exchange(rows, nullptr), std::exchange(count, 0), static_cast<uint16_t>(dimension),
                 RowBlocks::kOnePerRow);
    };
    Speaker_generateWord(rig.speaker(), rig.names(), "k a t", 0, 0, 0, &rows, &count, &dimension, nullptr);
    takeSeparateRows();
    getFeatsDB(rig.speaker()->featDB, 0, 1, &rows, &count, &dimension);
    takeSeparateRows();
}

// Prefers a current Speaker and otherwise converts the older Speaker5. Either way the result
// stands apart from the list, which it must: run passes the list as a temporary that is gone when
// its statement ends.
Owned<Speaker> speakerIn(const ObjectList& objects) {
    const Speaker* current = objects.find<Speaker>();
    return Owned<Speaker>(current ? Speaker_clone(current) : Speaker_convertFrom5(objects.find<Speaker5>()));
}

// The input's length chooses among the slow steps, so that one run stays short.
void run(Input input) {
    Owned<Speaker> speaker = speakerIn(readImage(nullptr, input));
    if (!speaker) return;
    SpeakerRig rig;
    // The recogniser owns the speaker from here on, and the steps below reach it through
    // rig.speaker().
    rig.recog->speaker.attach(std::move(speaker));
    verify(rig);
    tailorDurations(rig);
    useAntiData(rig);
    useFeatureDatabase(rig);
    // The remainder by 4 picks one slow step: 0 listens, 1 adapts with no flags, 2 adapts with two
    // flags, and 3 does none of these. Listening comes before Speaker_storeLastRecording so that
    // there can be a new recording to store.
    if (input.size() % 4 == 0) rig.listen(rig.spotter.get(), 3);
    Speaker_storeLastRecording(rig.speaker(), kUser, 0, 1);
    if (input.size() % 4 == 1) rig.adapt(0);
    if (input.size() % 4 == 2) rig.adapt(SPEAKER_ADAPT_ALONE_FLOAT | SPEAKER_ADAPT_AGAINST_ANY);
    // Removal comes last, since the steps before it name kUser.
    Speaker_removeSubject(rig.speaker(), kUser);
}

// The last phrase becomes the impostors' frames too: one for each state, in the order of the word.
void addImpostors(Speaker& speaker, const Names* names) {
    uint16_t frameCount = 0, dimension = 0;
    int16_t** rows = Speaker_linearizeData(&speaker, &frameCount, &dimension);
    const std::vector<int16_t> states = {21, 22, 23, 0, 1, 2, 33, 34, 35};
    std::vector<int32_t> starts;
    for (const int16_t state : states) {
        // The size of starts serves as the row index and then as the value pushed. On the third
        // pass it is 2, so row 2 goes to state 23 and starts becomes 0, 1, 2.
        Speaker_addToAntiDataModel(&speaker, names, state, 1, -1, -1, nullptr, 0, &rows[starts.size()], 1, dimension);
        starts.push_back(static_cast<int32_t>(starts.size()));
    }
    // Ties one pair of states, 21 and 22, passed as pointers to single elements.
    Speaker_addAntiTies(&speaker, 1, &states[0], &states[1]);

    speaker.featDB = createFeatsDB(names);
    speaker.numFeatDB = 1;
    // Ten rows go with nine starts, 0 to 8, so the linearized phrase must have at least ten
    // frames.
    Speaker_addFileToFeatsDB(speaker.featDB, rows, 10, kMfccFeatureDim, states.data(), starts.data(), 9);
    takeRows(rows, frameCount, dimension);
}

void addClassifier(Speaker& speaker) {
    // The sizes depend on one another: projSize is expandedDim times projDim, 4 × 2 = 8, for the
    // one product. They are filled in before allocateArrays, which has only the record to go by.
    auto classifier = makeRecord<sfaClassifier>();
    *classifier = {
        .inputDim = 3, .expandedDim = 4, .projDim = 2, .projSize = 8, .numProducts = 1, .numGenderClasses = 2};
    allocateArrays(*classifier);
    // The span's 2 must equal numGenderClasses. In each class the mean is 1 by 2 and the other
    // matrices are 2 by 2, where 2 is projDim, and numMatrices is set before the arrays are
    // allocated.
    for (sfaTrain& gaussian : std::span(classifier->genderClasses, 2)) {
        gaussian.numMatrices = 1;
        allocateArrays(gaussian);
        sfaMatrixAlloc(gaussian.classMean, 1, 2);
        sfaMatrixAlloc(gaussian.classSecond, 2, 2);
        sfaMatrixAlloc(gaussian.classPrecision, 2, 2);
    }
    // The speaker takes over the classifier, and numSfa has to tell of it.
    speaker.sfa = classifier.release();
    speaker.numSfa = 1;
}

std::vector<Bytes> makeSeeds() {
    SpeakerRig rig;
    rig.recog->speaker.attach(Owned<Speaker>(Speaker_create(kUser, 2, /*numStates=*/3, 15, kMfccFeatureDim)));
    Speaker& speaker = *rig.speaker();
    Speaker_addSubject(&speaker, kImpostor);
    // The order matters: listening leaves a recording in the speaker, the loop stores it for both
    // subjects, and only then is there something to adapt to and to turn into impostor frames.
    rig.listen(rig.spotter.get(), 3);
    for (const uint16_t subject : {kUser, kImpostor}) {
        if (!Speaker_storeLastRecording(&speaker, subject, 0, 0)) throw std::runtime_error("no phrase to store");
    }
    rig.adapt(0);
    addImpostors(speaker, rig.names());
    addClassifier(speaker);

    ObjectList objects;
    objects.append(cloneRecord(speaker));
    // The four lengths of this one image reach each of the remainders by 4 that run distinguishes.
    return withStrayBytes({imageOf(objects)});
}

}  // namespace

const FuzzTarget kSpeakerFileTarget = {"speaker_file", run, makeSeeds, true};

}  // namespace zyn::test
