// The public calls of zyn/model_parts.h.
#include "zyn/model_parts.h"

#include "acoustic/frontend/mfcc_stream.h"
#include "recog/recognizer/creation.h"
#include "recog/recognizer/refusals.h"
#include "recog/recognizer/saving.h"
#include "recog/searches/building.h"

using namespace zyn;

float imfccddFramePeriodMs(const featObC* config) { return config ? config->framePeriodMs : 0; }

// The caller owns the front end from here on and gives it back through imfccddFree.
featOb* imfccddInit(const featObC* config) { return zyn::imfccddInit(config).release(); }
void imfccddFree(featOb* frontEnd) { heapDelete(frontEnd); }

// The decoder still belongs to the handle. The result is also null for a handle that has no
// spotting decoder, such as an N-best one.
searchfV6* zynSearchGetState(const zynSearch* search) { return search ? search->fastState.get() : nullptr; }

// The decoder only reads the search, but its owner may change and free it.
searchfC16* searchOfState(const searchfV6* decoder) {
    return decoder ? const_cast<searchfC16*>(&decoder->search()) : nullptr;
}

uint32_t searchStateCount(const searchfC16* search) { return search ? search->numStates : 0; }

// Frees the decoder but not the search it refers to. Returns 1 if there was something to free,
// else 0.
int destroySearchState(searchfV6* decoder) {
    if (!decoder) return 0;
    heapDelete(decoder);
    return 1;
}

int destroySearch(searchfC16* search) {
    if (!search) return 0;
    RecordDeleter()(search);
    return 1;
}

void destroySearchAndState(searchfV6* decoder) {
    // The search can be reached only through the decoder, so it must be fetched before the decoder
    // is freed.
    searchfC16* search = searchOfState(decoder);
    destroySearchState(decoder);
    destroySearch(search);
}

// On success the handle owns both the decoder and its search, and the caller must no longer free
// either. On failure both stay with the caller.
zynSearch* zynSearchCreateFromState(zynSession_t* session, const zynRecog* recog, searchfV6* decoder) {
    if (!recog) return fail(session, "zynSearchCreateFromState failed: ", kNoRecognizerWithPeriod);
    if (!decoder) return fail(session, "zynSearchCreateFromState failed: no search data found");
    HeapPtr<zynSearch> handle = newHandle(recog->model, Owned<searchfC16>(searchOfState(decoder)));
    handle->fastState.reset(decoder);
    return handle.release();
}

objList* recogToObjList(zynSession_t* session, const zynRecog* recog, const cnnC* twoLayerNet,
                        const dnnC* multiLayerNet, const zynSearch* search) {
    if (!recog || recog->isStub()) return fail(session, "recogToObjList failed: ", kNoRecognizerWithPeriod);
    // Passing the recogniser by reference selects the overload in zyn, which returns an owning
    // list. An empty list is its sign of failure.
    ObjectList objects = recogToObjList(session, *recog, twoLayerNet, multiLayerNet, search);
    if (objects.empty()) return fail(session, "recogToObjList failed: damaged object");
    return objects.release();
}

zynRecog* recogCreateFromObjList(zynSession_t* session, objList* objects, uint32_t maxSamples, uint16_t backoffMs,
                                 uint8_t useDetector) {
    // Ownership is taken before the first check, so the list is freed even when the session is
    // null.
    ObjectList owned(objects);
    if (!session) return nullptr;
    return recogCreateFromObjList(session, std::move(owned), maxSamples, backoffMs, useDetector != 0).release();
}
