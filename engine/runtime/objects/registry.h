// The table of all stored types, sorted by name. It is built on first use and never changes. objFindType
// (zyn/objects.h) searches it.
#pragma once

#include <span>

#include "runtime/records/object_type.h"
#include "runtime/records/record.h"

namespace zyn {

std::span<const objType> objTypeTable();

// Gives a new session the type of block lengths.
bool objSessionInit(zynSession_t& session);

// For names that the code itself supplies: an unknown one is fatal.
const objType& registeredType(const char* name);

template <class Record>
const objType& typeOf() {
    static_assert(kTypeName<Record> != nullptr, "not a stored record");
    static const objType& type = registeredType(kTypeName<Record>);
    return type;
}

}  // namespace zyn
