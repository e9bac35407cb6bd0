#include "recog/recognizer/creation.h"

#include "recog/recognizer/model_file.h"
#include "recog/recognizer/refusals.h"
#include "runtime/io/file.h"
#include "runtime/objects/object_file.h"
#include "runtime/objects/session.h"

namespace zyn {
namespace {

constexpr uint16_t kStaticNetInputs = 40;

// What follows once the front end has its kind. False when the detector cannot work with its frames.
bool setUpAudioPath(zynRecog& recog, uint32_t maxSamples, uint16_t backoffMs, bool useDetector) {
    recog.model.sampleRate = recog.frontEnd.sampleRate;
    recog.frames.maxSamples = maxSamples;
    const uint16_t lookBackMs = backoffMs == ZYN_DEFAULT_BACKOFF ? kSdetDefaults.lookBackMs : backoffMs;
    recogSetFrameCapacity(recog, useDetector ? lookBackMs : 0);
    if (!useDetector) return true;

    recog.detector = sdetCreate(recog.frontEnd.framePeriodMs, kSdetDefaults, recog.frontEnd.featureDim);
    return recog.detector != nullptr;
}

Failure refuseStatic(zynSession_t* session, const char* reason) {
    return fail(session, "zynRecogCreateFromStatic failed: ", reason);
}

bool useStaticModel(zynSession_t* session, zynRecog& recog, const recogRom& model) {
    const cnnC* net = model.twoLayerNet;
    if (!net) return refuseStatic(session, "No acoustic model found");
    if (net->layerSizes[kInputLayer] != kStaticNetInputs) return refuseStatic(session, "Incompatible acoustic model");
    if (!model.mfcc) return refuseStatic(session, "No feature object found");
    if (!recog.scorer.use(*net) || !hasSoundOtherParts(model)) {
        return refuseStatic(session, "Error initializing acoustic model");
    }
    if (featureExtractorInitMfcc(recog.frontEnd, session, *model.mfcc) != FeatureCode::kOk) return false;
    if (!recog.scorer.fits(recog.frontEnd.featureDim)) return refuseStatic(session, "Incompatible acoustic model");
    recog.model = model;
    recog.model.isStatic = true;
    return true;
}

// A recogniser over a static model keeps nothing across a reset, and its adjustments start at 0. So does a stub, which
// reads no model at all.
void useStaticDefaults(zynRecog& recog) {
    recog.settings.keepLevels = false;
    recog.settings.keepMean = false;
    recog.noise = {.SVadjustMethod = 0,
                   .SVadjust1 = 0,
                   .SVadjust3 = 0,
                   .paramAadjustMethod = 0,
                   .paramAadjust1 = 0,
                   .paramAadjust2 = 0};
}

}  // namespace

HeapPtr<zynRecog> recogCreateFromObjList(zynSession_t* session, ObjectList objects, uint32_t maxSamples,
                                         uint16_t backoffMs, bool useDetector) {
    auto recog = makeHeap<zynRecog>();
    if (!readModel(session, objects, *recog)) return nullptr;
    if (!setUpAudioPath(*recog, maxSamples, backoffMs, useDetector)) {
        return fail(session, "zynRecogCreateFromFunc failed: Error initializing speech detector");
    }
    return recog;
}

}  // namespace zyn

using namespace zyn;

zynRecog* zynRecogCreateFromFile(zynSession_t* session, const char* path, uint32_t maxSamples, uint16_t backoffMs,
                                 uint8_t useDetector) {
    const File file = File::openForReading(path);
    if (!file) return fail(session, "zynRecogCreateFromFile failed: Could not open file ", quoted(path));
    return zynRecogCreateFromFunc(session, fileReadFunc, file.get(), maxSamples, backoffMs, useDetector);
}

zynRecog* zynRecogCreateFromFunc(zynSession_t* session, zynReadFunc read, void* context, uint32_t maxSamples,
                                 uint16_t backoffMs, uint8_t useDetector) {
    // The reader leaves no text for an empty input, which then fails like any other without a net.
    const HeapPtr<zynSession_t> reading(zynSessionCreate());
    ObjectList objects(objReadFunc(reading.get(), read, context));
    if (objects.empty() && *reading->lastError) return fail(session, reading->lastError);
    return recogCreateFromObjList(session, std::move(objects), maxSamples, backoffMs, useDetector).release();
}

zynRecog* zynRecogCreateFromStatic(zynSession_t* session, const zynRecogTable* table, uint16_t index,
                                   uint32_t maxSamples, uint16_t backoffMs, uint8_t useDetector) {
    if (!table || index >= table->count) return refuseStatic(session, "recognizer index is out of range");
    if (!table->models[index]) return refuseStatic(session, "No acoustic model found");
    auto recog = makeHeap<zynRecog>();
    if (!useStaticModel(session, *recog, *table->models[index])) return nullptr;
    useStaticDefaults(*recog);
    if (!setUpAudioPath(*recog, maxSamples, backoffMs, useDetector)) {
        return refuseStatic(session, "Error initializing speech detector");
    }
    return recog.release();
}

zynRecog* zynRecogCreateStub(zynSession_t*, uint32_t sampleRate) {
    auto recog = makeHeap<zynRecog>();
    recog->model.sampleRate = sampleRate;
    useStaticDefaults(*recog);
    recog->noise.epqMin = 0;  // unlike a static model's, which has the usual floor
    return recog.release();
}

void zynRecogDestroy(zynRecog* recog) { heapDelete(recog); }

const recogRom* zynRecogGetModel(zynSession_t* session, const zynRecog* recog) {
    if (!recog) return fail(session, "zynRecogGetModel failed: ", kNoRecognizerWithPeriod);
    return &recog->model;
}

uint32_t zynRecogGetSampleRate(zynSession_t* session, const zynRecog* recog) {
    if (!recog) return fail(session, "zynRecogGetSampleRate failed: ", kNoRecognizerWithPeriod);
    return recog->model.sampleRate;
}
