// The generic walks: creating, freeing, storing, reading and copying any record by its schema.
// Code that knows the record's type uses them through owned.h. The session only takes error texts and may be null.
#pragma once

#include "runtime/objects/field_walk.h"

namespace zyn {

// Allocates the arrays that the record's counts ask for, and the zero-filled record itself when none is given.
// Returns the record, or null on failure.
void* objDataCreate(zynSession_t* session, const objType& type, void* record, Keep keep);

// Frees what the fields own, but not the record. False when a nested type is unknown; the other fields are still freed.
bool objFreeFields(zynSession_t* session, const objType& type, void* record);

// Frees the fields and the record. Accepts null.
bool objDataDestroy(zynSession_t* session, const objType& type, void* record);

bool objDataWrite(zynSession_t* session, const objType& type, const void* record, WireWriter& out);

// Reads into the given zero-filled record, or into a new one. On failure returns null; a new record is then freed, and
// a given one is left fit for objFreeFields.
void* objDataRead(zynSession_t* session, const objType& type, void* record, WireReader& in);

// Adds the number of bytes that objDataWrite would produce to `total`.
bool objDataSize(zynSession_t* session, const objType& type, const void* record, int64_t& total);

// A deep copy of what is stored; members outside the schema come out zero. Null on failure.
void* objDataClone(zynSession_t* session, const objType& type, const void* record);

// The inline storage of a field, or what it points to.
void* objFieldAddress(const objType& type, uint32_t fieldIndex, void* record);

}  // namespace zyn
