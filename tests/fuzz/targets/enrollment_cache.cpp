// An enrollment cache from a file: it is checked, a pronunciation is chosen from it, and its recordings are stored.
#include "fuzz/targets/tone_world.h"
#include "runtime/records/speaker.h"

namespace zyn::test {
namespace {

// These two ids are given to Speaker_storeRecordingsAndAntiData, so the speaker has to know both
// of them before that call. Speaker_create is told of kUser alone, and Speaker_addSubject brings
// in the other.
constexpr uint16_t kUser = 1, kImpostor = 2;
constexpr uint32_t kAllChecks = UINT32_MAX;

using FrontEnd = std::unique_ptr<featOb, decltype(&imfccddFree)>;

// The caller owns the front end. Callers here use it as a temporary, which lives until the end of
// the full statement, so the pointer from get() is good for that one call and no longer.
FrontEnd frontEndOf(const recogRom& model) { return {imfccddInit(model.mfcc), imfccddFree}; }

void choose(userCache& cache, const recogRom& model, int16_t useCleaned) {
    uint32_t failedChecks = 0;
    Speaker_selectBestPronFromCache(nullptr, &cache, frontEndOf(model).get(), kUser, model.names, model.twoLayerNet,
                                    model.shortpen, model.longpen, /*garbage=*/500, /*durationWeight=*/0, useCleaned,
                                    /*stateSkips=*/0, nullptr, nullptr, &failedChecks, nullptr);
}

void run(Input input) {
    const ObjectList objects = readImage(nullptr, input);
    // This pointer borrows from objects, so the list has to outlive every use of the cache. It is
    // null when the input holds no userCache.
    userCache* cache = objects.find<userCache>();
    if (!cache) return;
    const Rig rig;
    const recogRom& model = rig.recog->model;

    uint32_t failedChecks = 0;
    checkRecordingFromCache(cache, nullptr, nullptr, kAllChecks, frontEndOf(model).get(), 0, nullptr, 0, 0,
                            &failedChecks, 0, nullptr);
    scorePhraseQualityFromCache("k a t", cache, kSamplesPerSecond);
    // Bit 0 of the length decides whether to choose at all, and bit 1 is handed on as useCleaned.
    // 101 bytes choose with 0, 103 bytes choose with 2, and 100 or 102 bytes leave this step out.
    if (input.size() & 1) choose(*cache, model, input.size() & 2);

    const Owned<Speaker> speaker(Speaker_create(kUser, 2, /*numStates=*/9, 15, kMfccFeatureDim));
    Speaker_addSubject(speaker.get(), kImpostor);
    Speaker_storeRecordingsAndAntiData(speaker.get(), cache, kUser, kImpostor, /*antiCount=*/2, model.names,
                                       /*force=*/1, /*antiPercentOwn=*/50, /*antiPercentPadded=*/100);
}

void fillFeatures(featCache& features, const recogRom& model) {
    const Samples& audio = toneUtterance();
    int16_t** rows = nullptr;
    uint32_t count = 0;
    uint16_t dimension = 0;
    getFeatsFromSamples(frontEndOf(model).get(), audio.data(), static_cast<uint32_t>(audio.size()), &rows, &count,
                        &dimension, &features.cacheLevels);
    // One level belongs to each frame, so a single count fills three fields. With 40 frames of 15
    // values, cacheValueCount below becomes 600. The sizes are set before allocateArrays, which is
    // given nothing but the record to size its arrays by.
    features.cacheDims[0] = features.cacheFrameCount = features.cacheLevelCount = static_cast<int32_t>(count);
    features.cacheDims[1] = features.cacheDim = static_cast<int16_t>(dimension);
    // The rows point into one block of values that begins at rows[0]. The record takes over that
    // block, and zynFree then releases just the table of row pointers.
    features.cacheValues = rows[0];
    features.cacheValueCount = features.cacheFrameCount * dimension;
    zynFree(rows);
    allocateArrays(features);
}

std::vector<Bytes> makeSeeds() {
    const Rig rig;
    ObjectList objects;
    objects.append(makeRecord<userCache>());
    userCache& cache = *objects.find<userCache>();
    resizeArray(cache.entries, cache.numEntries, 2);
    for (enrollCache& entry : spanOf(cache.entries, cache.numEntries)) {
        assignArray(entry.pron, entry.pronLen, ".pau k a,30,200 t .pau");
        assignArray(entry.cleanPron, entry.cleanPronLen, " k a t ");
        entry.cleanPronVowels = 1;
        fillFeatures(entry.cleanFeats, rig.recog->model);
        fillFeatures(entry.noisyFeats, rig.recog->model);
        // The two ends are in different units: speechEnd counts samples and scoreEnd counts
        // feature frames.
        entry.speechEnd = static_cast<int32_t>(toneUtterance().size());
        entry.scoreEnd = entry.cleanFeats.cacheFrameCount;
    }
    // This image has to be taken before choose, which writes its choice into the same cache. The
    // seeds thus hold one cache with no choice made yet and one that carries it.
    const Bytes fresh = imageOf(objects);
    choose(cache, rig.recog->model, 1);
    if (cache.bestEntry < 0) throw std::runtime_error("no pronunciation was chosen");
    return withStrayBytes({imageOf(objects), fresh});
}

}  // namespace

const FuzzTarget kEnrollmentCacheTarget = {"enrollment_cache", run, makeSeeds, true};

}  // namespace zyn::test
