#include "runtime/objects/walks.h"

#include <algorithm>

namespace zyn {
namespace {

template <class Step>
bool walkFields(zynSession_t* session, const objType& type, const void* record, Step step) {
    FieldWalk walk(session, type, record);
    return std::ranges::all_of(type.fieldSpan(), [&](const objField& field) { return step(walk, field); });
}

// Runs a step over the given record, or over a new one that does not outlive a failure.
template <class Step>
void* fillRecord(zynSession_t* session, const objType& type, void* given, Step step) {
    void* record = given ? given : heapAllocZeroed(type.structSize);
    if (walkFields(session, type, record, step)) return record;
    if (!given) objDataDestroy(nullptr, type, record);  // without the session, which holds the reason
    return nullptr;
}

}  // namespace

void* objDataCreate(zynSession_t* session, const objType& type, void* record, Keep keep) {
    return fillRecord(session, type, record,
                      [&](FieldWalk& walk, const objField& field) { return walk.objInitField(field, keep); });
}

bool objFreeFields(zynSession_t* session, const objType& type, void* record) {
    FieldWalk walk(session, type, record);
    bool freedAll = true;
    for (const objField& field : type.fieldSpan()) freedAll &= walk.objFreeField(field);
    return freedAll;
}

bool objDataDestroy(zynSession_t* session, const objType& type, void* record) {
    const bool freedAll = !record || objFreeFields(session, type, record);
    heapFree(record);
    return freedAll;
}

bool objDataWrite(zynSession_t* session, const objType& type, const void* record, WireWriter& out) {
    return walkFields(session, type, record,
                      [&](FieldWalk& walk, const objField& field) { return walk.objWriteField(field, out); });
}

void* objDataRead(zynSession_t* session, const objType& type, void* record, WireReader& in) {
    return fillRecord(session, type, record,
                      [&](FieldWalk& walk, const objField& field) { return walk.objReadField(field, in); });
}

bool objDataSize(zynSession_t* session, const objType& type, const void* record, int64_t& total) {
    return walkFields(session, type, record,
                      [&](FieldWalk& walk, const objField& field) { return walk.objSizeField(field, total); });
}

void* objDataClone(zynSession_t* session, const objType& type, const void* record) {
    WireWriter out;
    if (!objDataWrite(session, type, record, out)) return nullptr;
    WireReader in(out.bytes());
    return objDataRead(session, type, nullptr, in);
}

void* objFieldAddress(const objType& type, uint32_t fieldIndex, void* record) {
    return FieldWalk(nullptr, type, record).addressOf(type.fields[fieldIndex]);
}

}  // namespace zyn
