// The owner of a stored record. It frees the record by its schema, so no type needs a destructor or a copy function.
//
//     auto raw = makeRecord<RawObject>();
//     assignArray(raw->bytes, raw->byteCount, header);
//     Owned<RawObject> twin = cloneRecord(*raw);
#pragma once

#include <memory>

#include "runtime/objects/registry.h"
#include "runtime/objects/walks.h"
#include "runtime/records/record.h"

namespace zyn {

struct RecordDeleter {
    template <class Record>
    void operator()(Record* record) const {
        objDataDestroy(nullptr, typeOf<Record>(), record);
    }
};

template <class Record>
using Owned = std::unique_ptr<Record, RecordDeleter>;

// A zero-filled record.
template <class Record>
Owned<Record> makeRecord() {
    return Owned<Record>(newArray<Record>(1));
}

// Once the counts are set: gives every array that is still null its zero-filled storage, and builds row pointers.
template <class Record>
void allocateArrays(Record& record) {
    objDataCreate(nullptr, typeOf<Record>(), &record, Keep::kArrays);
}

// A deep copy of the stored fields. An absent array with a positive count comes out as zeros. Null only when a count is
// negative or a nested type unknown.
template <class Record>
Owned<Record> cloneRecord(const Record& record) {
    return Owned<Record>(static_cast<Record*>(objDataClone(nullptr, typeOf<Record>(), &record)));
}

// Frees what a record owns and zero-fills it: for records that lie inside an array or another record.
template <class Record>
void clearRecord(Record& record) {
    objFreeFields(nullptr, typeOf<Record>(), &record);
    record = Record{};
}

// Hands the contents over, to be stored by value inside an array or another record.
template <class Record>
[[nodiscard]] Record releaseContents(Owned<Record> record) {
    return std::exchange(*record, Record{});
}

}  // namespace zyn
