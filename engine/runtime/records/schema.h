// How the families of records declare their schemas. Only the .cpp files of this folder need it.
//
// A record that code uses lists its members in stored order; kinds, offsets and sizes follow from their types:
//
//     using R = RawObject;
//     catalogue.add<R>({{&R::bytes, &R::byteCount}, &R::byteCount});
//
// A type that only passes through files has no struct, only a list of fields from which a layout is computed:
//
//     catalogue.addListed("usearch/graph4", "i32 i32 usearch/node4[0] i32 u8[3]");
//
// An entry of such a list is u8, i16, i32, i64, f32, f64 or a type's name. "*n" after it makes one field of n inline
// elements, and "[k]" an array whose length is in field k, counted from 0. "rows(s,d)" is a table of row pointers
// with its shape in field s, over the earlier field d.
#pragma once

#include <string_view>
#include <type_traits>

#include "runtime/records/object_type.h"
#include "runtime/records/record.h"

namespace zyn {

template <class T>
constexpr objFieldKind inlineKindOf() {
    if constexpr (std::is_class_v<T>) {
        static_assert(kTypeName<T> != nullptr, "a nested record needs a type name");
        return OBJ_SUBOBJECTS;
    } else if constexpr (std::is_floating_point_v<T>) {
        return sizeof(T) == 4 ? OBJ_F32 : OBJ_F64;
    } else {
        static_assert((std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>,
                      "not a storable member");
        return sizeof(T) == 1 ? OBJ_U8 : sizeof(T) == 2 ? OBJ_I16 : sizeof(T) == 4 ? OBJ_I32 : OBJ_I64;
    }
}

// A field that still refers to its fellows by their offsets.
struct FieldDraft {
    objFieldKind kind;
    uint32_t offset;
    uint32_t inlineCount = 0;  // 0 for a pointer
    uint32_t elementSize = 0;
    const char* subtype = nullptr;
    uint32_t countOffset = 0;  // of the member that holds the count or the shape
    uint32_t dataOffset = 0;   // of the member that row pointers point into
};

template <class Record>
struct Field : FieldDraft {
    // A value, a nested record, or a C array of either. Here and in the next, members may be inherited.
    template <class Member, class Owner>
    Field(Member Owner::*member)
        : FieldDraft(inlineDraft<std::remove_all_extents_t<Member>>(offsetOf(member), sizeof(Member))) {}

    // An array of values or records, and the member that counts them. 8- and 16-bit counts are read as unsigned.
    template <class T, std::integral Count, class Owner, class CountOwner>
    Field(T* Owner::*array, Count CountOwner::*count)
        : FieldDraft{arrayKindOf(inlineKindOf<std::remove_const_t<T>>()),
                     offsetOf(array),
                     0,
                     sizeof(T),
                     kTypeName<std::remove_const_t<T>>,
                     offsetOf(count)} {}

    // Likewise, where the count is a field of a part.
    template <class T>
    Field(T* Record::*array, const Field& count)
        : FieldDraft{arrayKindOf(inlineKindOf<T>()), offsetOf(array), 0, sizeof(T), kTypeName<T>, count.offset} {}

    // An array of a listed type, which has no struct.
    template <std::integral Count>
    Field(void* Record::*array, Count Record::*count, const char* elementType)
        : FieldDraft{OBJ_SUBOBJECT_ARRAY, offsetOf(array), 0, 0, elementType, offsetOf(count)} {}

    // A field of a member that is not stored as a record of its own.
    template <class Part>
    static Field within(Part Record::*part, Field<Part> field) {
        for (uint32_t* place : {&field.offset, &field.countOffset, &field.dataOffset}) *place += offsetOf(part);
        return Field(static_cast<const FieldDraft&>(field));
    }

    static Field byteStream(uint8_t* Record::*bytes, int32_t Record::*count) {
        Field field(bytes, count);
        field.kind = OBJ_BYTE_STREAM;
        return field;
    }

    // Row pointers into `data`, rebuilt whenever the record is created or read.
    template <class Rows, class Shape, class T>
    static Field rowPointers(Rows Record::*rows, Shape Record::*shape, T* Record::*data,
                             objFieldKind layout = OBJ_ND_ARRAY) {
        return Field(FieldDraft{layout, offsetOf(rows), 0, sizeof(T), nullptr, offsetOf(shape), offsetOf(data)});
    }

private:
    explicit Field(const FieldDraft& draft) : FieldDraft(draft) {}

    template <class T>
    static FieldDraft inlineDraft(uint32_t start, size_t bytes) {
        return {inlineKindOf<T>(), start, static_cast<uint32_t>(bytes / sizeof(T)), sizeof(T), kTypeName<T>};
    }

    template <class Member, class Owner>
    static uint32_t offsetOf(Member Owner::*member) {
        const Record sample{};
        return static_cast<uint32_t>(reinterpret_cast<const char*>(&(sample.*member)) -
                                     reinterpret_cast<const char*>(&sample));
    }
};

template <class Record>
using Fields = HeapVector<Field<Record>>;

struct ListedType {
    const char* name;
    const char* fields;
};

// Collects the schemas and, once all are there, turns them into the table of types.
class Catalogue {
public:
    // A name is given only where several stored types share one struct.
    template <class Record>
    void add(const Fields<Record>& fields, const char* name = kTypeName<Record>) {
        static_assert(std::is_trivially_copyable_v<Record>,
                      "the walks make records by zero-filling and free them by schema");
        addDrafts(name, sizeof(Record), {fields.begin(), fields.end()});
    }

    void addListed(const char* name, std::string_view fieldList = "");
    void addListed(std::span<const ListedType> types);

    // The types sorted by name. They live as long as the catalogue does.
    std::span<const objType> finish();

private:
    struct Entry {
        const char* name;
        std::string_view fieldList;
        bool laidOut = false;
        uint32_t structSize = 0;
        HeapVector<objField> fields;
        HeapVector<HeapPtr<char>> subtypeNames;
    };

    void addDrafts(const char* name, size_t structSize, const HeapVector<FieldDraft>& drafts);
    void layOut(Entry& entry);
    static objField parseField(Entry& entry, std::string_view text);
    uint32_t structSizeOf(std::string_view typeName);

    HeapVector<Entry> entries_;
    HeapVector<objType> types_;
};

}  // namespace zyn
