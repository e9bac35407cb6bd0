// The public calls of zyn/names.h.
#include "acoustic/names/derived_states.h"
#include "acoustic/names/durations.h"

using namespace zyn;

namespace {

// The functions behind these calls follow stored indexes without checking them all, so a null
// record and an unsound one are both turned away here.
template <class Record>
bool isUsable(const Record* record) {
    return record && isSound(*record);
}

Neighbours sideOf(uint8_t family) { return family == 0 ? Neighbours::kLeft : Neighbours::kRight; }

std::span<const uint16_t> chainOf(const uint16_t* chain, uint16_t length) {
    // A length of 0 is read as 1, so `chain` must hold at least the state that selects the root.
    return spanOf(chain, std::max<uint16_t>(length, 1));
}

}  // namespace

void descriptFree(descript3* names) { RecordDeleter()(names); }
void descript2Free(descript2* names) { RecordDeleter()(names); }
void durmodelFree(durmodel* model) { RecordDeleter()(model); }

// The caller owns what release() hands out, here and in the calls below, and gives it back through
// the matching free call.
descript3* descriptCopy(const descript3* names) { return names ? cloneRecord(*names).release() : nullptr; }
descript2* descript2Copy(const descript2* names) { return names ? cloneRecord(*names).release() : nullptr; }

descript3* descript2To3(const descript2* names) { return names ? descript2To3(*names).release() : nullptr; }
descript2* descript3To2(const descript3* names) { return names ? descript3To2(*names).release() : nullptr; }

uint32_t namesCrc(const descript3* names) { return names ? namesCrc(*names) : 0; }
uint32_t namesCrcTimedMaps(const descript3* names) { return names ? namesCrcTimedMaps(*names) : 0; }

uint16_t namesMarkState(uint16_t state, const descript3* names, uint8_t* used) {
    // `used` needs room for stateCount bytes. An unusable object leaves it untouched and answers
    // the state unchanged.
    return isUsable(names) ? namesMarkState(state, *names, spanOf(used, names->stateCount)) : state;
}

int namesTablesToLists(descript3* names) { return isUsable(names) ? namesTablesToLists(*names) : 0; }

void namesExpandScores(float* scores, const descript3* names, const uint8_t* mask, const float* extraScores,
                       float fill) {
    if (!isUsable(names)) return;
    // `scores` and `mask` are taken to have stateCount elements, and `extraScores` to have
    // extraCount.
    namesExpandScores(spanOf(scores, names->stateCount), *names, spanOf(mask, names->stateCount),
                      spanOf(extraScores, names->extraCount), fill);
}

int reportUnknownName(const char** text) {
    if (text) *text = "unknown";
    return 0;
}

durmodel* durmodelCreate(const descript3* names) { return names ? durmodelCreate(*names).release() : nullptr; }

int32_t durmodelFind(uint8_t family, const uint16_t* chain, uint16_t length, const durmodel* model) {
    // Only null is checked, because the lookup bounds each index that it follows and a full check
    // would visit every node.
    return model ? durmodelFind(sideOf(family), chainOf(chain, length), *model) : -1;
}

int durmodelInsert(uint8_t family, const uint16_t* chain, uint16_t length, int16_t firstValue, int16_t secondValue,
                   durmodel* model) {
    return model && durmodelInsert(sideOf(family), chainOf(chain, length), firstValue, secondValue, *model);
}

void durmodelFillMeans(durmodel* model) {
    // Unlike a lookup, this follows children without bounds and visits whole trees, so the model
    // must be sound first.
    if (isUsable(model)) durmodelFillMeans(*model);
}

durmodel* durmodelRemap(const durmodel* model, const descript3* oldNames, const descript3* newNames) {
    // Copying uses the keys of the old model as indexes into an array sized by the old names, so
    // the model and both names objects are checked before any work starts.
    if (!isUsable(model) || !isUsable(oldNames) || !isUsable(newNames)) return nullptr;
    return durmodelRemap(*model, *oldNames, *newNames).release();
}
