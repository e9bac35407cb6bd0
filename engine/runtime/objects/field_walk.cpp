/*
 * Dispatches each step of a walk to the handlers for the field's kind, and gives those handlers
 * access to the record's storage. A byte of flags per field, shared by the steps, is marked before
 * the handler runs, so a field already pulled ahead as a dependency counts as success and is
 * skipped.
 */
#include "runtime/objects/field_walk.h"

#include <cstring>

#include "runtime/base/log.h"

namespace zyn {
namespace {

// A kind without a case here is handled as a value array, so one with another layout needs its own
// case.
const objKindOps& opsOf(const objField& field) {
    switch (field.kind) {
        case OBJ_U8:
        case OBJ_I16:
        case OBJ_I32:
        case OBJ_I64:
        case OBJ_F32:
        case OBJ_F64:
            return kInlineValueOps;
        case OBJ_SUBOBJECTS:
            return kInlineRecordOps;
        case OBJ_SUBOBJECT_ARRAY:
            return kRecordArrayOps;
        case OBJ_ND_ARRAY:
            return kNdArrayOps;
        case OBJ_LAYER_WEIGHTS:
            return kLayerWeightOps;
        default:
            return kValueArrayOps;
    }
}

template <class T>
T load(const std::byte* storage) {
    // Copying the bytes keeps the read valid whatever the alignment of the storage.
    T value;
    std::memcpy(&value, storage, sizeof value);
    return value;
}

}  // namespace

bool FieldWalk::objInitField(const objField& field, Keep keep) {
    const auto init = opsOf(field).init;
    return !init || !firstVisit(field, kInitialised) || init(*this, field, keep);
}

bool FieldWalk::objFreeField(const objField& field) {
    const auto free = opsOf(field).free;
    return !free || free(*this, field);
}

bool FieldWalk::objWriteField(const objField& field, WireWriter& out) {
    return !firstVisit(field, kTransferred) || opsOf(field).write(*this, field, out);
}

bool FieldWalk::objReadField(const objField& field, WireReader& in) {
    return !firstVisit(field, kTransferred) || opsOf(field).read(*this, field, in);
}

bool FieldWalk::objSizeField(const objField& field, int64_t& total) {
    return !firstVisit(field, kSized) || opsOf(field).size(*this, field, total);
}

void* FieldWalk::addressOf(const objField& field) const { return opsOf(field).address(*this, field); }

void* FieldWalk::pointerIn(const objField& field) const { return load<void*>(storageOf(field)); }

void FieldWalk::setPointer(const objField& field, void* pointer) const {
    std::memcpy(storageOf(field), &pointer, sizeof pointer);
}

void FieldWalk::freePointer(const objField& field) const {
    heapFree(pointerIn(field));
    setPointer(field, nullptr);
}

int32_t FieldWalk::lengthOf(const objField& field) const {
    if (objKindIsInline(field.kind) || field.kind == OBJ_I64) return static_cast<int32_t>(field.count);
    // For a counted field, `count` is the index of the field that holds the length. U8 and I16
    // counters are read unsigned, so an I16 with the bits 0xFFFF gives 65535; an I32 counter can
    // give a negative length.
    const objField& counter = type_.fields[field.count];
    if (counter.kind == OBJ_U8) return load<uint8_t>(storageOf(counter));
    if (counter.kind == OBJ_I16) return load<uint16_t>(storageOf(counter));
    if (counter.kind == OBJ_I32) return load<int32_t>(storageOf(counter));
    DBPanic("illegal length type (%d) in %s block %d", static_cast<int>(counter.kind), type_.typeName,
            static_cast<int>(&field - type_.fields));
}

bool FieldWalk::firstVisit(const objField& field, Flag flag) {
    uint8_t& flags = flags_[&field - type_.fields];
    // With flags 1 and flag 2, the old value 1 lacks the bit: 3 is stored and the answer is true.
    // The next call finds 3 and answers false.
    return !(std::exchange(flags, flags | flag) & flag);
}

}  // namespace zyn
