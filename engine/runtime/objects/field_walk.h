// One pass over the fields of one record, and what each kind of field does in it. walks.h is built on this.
//
// Fields travel in schema order, except that an array first pulls ahead the fields it depends on: its count, or the
// shape and data beneath its row pointers. The walk remembers which fields it has done, so none travels twice.
#pragma once

#include <array>

#include "runtime/objects/wire.h"
#include "runtime/records/object_type.h"

namespace zyn {

inline constexpr const char* kTruncatedText = "objReadFunc failed: Error reading object data: truncated";

// Whether initialising a field leaves an array that is already there.
enum class Keep : bool { kNothing, kArrays };

class FieldWalk {
public:
    // Walks that only read the record take it as const; none of them writes through this pointer.
    FieldWalk(zynSession_t* session, const objType& type, const void* record)
        : session_(session), type_(type), record_(static_cast<std::byte*>(const_cast<void*>(record))) {}

    // Each returns false on failure. All but the free do nothing for a field that they have already done.
    bool objInitField(const objField& field, Keep keep);
    bool objFreeField(const objField& field);
    bool objWriteField(const objField& field, WireWriter& out);
    bool objReadField(const objField& field, WireReader& in);
    bool objSizeField(const objField& field, int64_t& total);

    // The inline storage of a field, or what it points to.
    void* addressOf(const objField& field) const;

    zynSession_t* session() const { return session_; }
    const objField& field(uint32_t index) const { return type_.fields[index]; }
    std::byte* storageOf(const objField& field) const { return record_ + field.offset; }
    void* pointerIn(const objField& field) const;
    void setPointer(const objField& field, void* pointer) const;
    void freePointer(const objField& field) const;

    // The number of elements of an inline or counted field. A count from a file may be negative.
    int32_t lengthOf(const objField& field) const;

private:
    enum Flag : uint8_t { kInitialised = 1, kTransferred = 2, kSized = 4 };

    bool firstVisit(const objField& field, Flag flag);

    zynSession_t* session_;
    const objType& type_;
    std::byte* record_;
    std::array<uint8_t, kMaxFieldsPerType> flags_{};
};

// What a kind of field does. A kind with nothing to initialise or free leaves those slots null.
struct objKindOps {
    bool (*init)(FieldWalk&, const objField&, Keep);
    bool (*free)(FieldWalk&, const objField&);
    bool (*write)(FieldWalk&, const objField&, WireWriter&);
    bool (*read)(FieldWalk&, const objField&, WireReader&);
    bool (*size)(FieldWalk&, const objField&, int64_t& total);
    void* (*address)(const FieldWalk&, const objField&);
};

template <class Kind>
constexpr objKindOps kOpsOf = {Kind::init, Kind::free, Kind::write, Kind::read, Kind::size, Kind::address};

// Plain values and nested records (stored_fields.cpp), and the tables of pointers over them (row_pointers.cpp).
extern const objKindOps kInlineValueOps, kValueArrayOps, kInlineRecordOps, kRecordArrayOps;
extern const objKindOps kNdArrayOps, kLayerWeightOps;

}  // namespace zyn
