// An object as a block of bytes: its length, its type name, a NUL, a line feed, and its fields.
// Files are sequences of blocks, and a "keyed/object" record holds one.
#pragma once

#include <optional>

#include "runtime/objects/object_list.h"
#include "runtime/records/keyed.h"

namespace zyn {

inline constexpr size_t kLengthFieldBytes = 4;

void objWriteLength(zynSession_t* session, int32_t length, WireWriter& out);

// Nothing, with a text, when the field is cut short or negative.
std::optional<int32_t> objReadLength(zynSession_t* session, WireReader& in);

// Adds the size of the object's block, length field included, to `total`.
bool objBlockSize(zynSession_t* session, const typedObject& object, int64_t& total);

bool objWriteBlock(zynSession_t* session, const typedObject& object, WireWriter& out);

// Parses the block at the start of `bytes`. Spare bytes inside it and after it are ignored. Null on failure.
ObjectPtr objReadBlock(zynSession_t* session, std::span<const uint8_t> bytes);

// A keyed record with a copy of the values.
template <class KeyedRecord, class Range>
Owned<KeyedRecord> makeKeyed(std::string_view key, int32_t index, const Range& values) {
    auto record = makeRecord<KeyedRecord>();
    record->key = newText(key);
    record->keyLength = static_cast<int32_t>(key.size() + 1);
    record->index = index;
    assignArray(record->values, record->valueCount, values);
    return record;
}

// Wraps a record of the named type under a key. Null on failure.
Owned<KeyedObject> objSerializeNamed(zynSession_t* session, const char* key, int32_t index, const char* typeName,
                                     const void* record);

// Unwraps it again. Null, with a text, when the block is damaged or of another type.
ObjectPtr keyedObjectGet(zynSession_t* session, const KeyedObject& keyed, const char* expectedType);

template <class Record>
Owned<Record> keyedObjectGet(zynSession_t* session, const KeyedObject& keyed) {
    const ObjectPtr object = keyedObjectGet(session, keyed, kTypeName<Record>);
    return object ? takeRecord<Record>(*object) : nullptr;
}

}  // namespace zyn
