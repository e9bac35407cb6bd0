// How a stored type is described to the generic walks: its name, its size and its fields in stored order.
#pragma once

#include <cstdint>
#include <span>

#include "zyn/objects.h"

namespace zyn {

// An _ARRAY kind is a pointer whose length another field holds; the kind before it is the same element, inline.
enum objFieldKind : uint32_t {
    OBJ_U8,
    OBJ_U8_ARRAY,
    OBJ_I16,
    OBJ_I16_ARRAY,
    OBJ_I32,
    OBJ_I32_ARRAY,
    OBJ_F32,
    OBJ_F32_ARRAY,
    OBJ_F64,
    OBJ_F64_ARRAY,
    OBJ_ND_ARRAY,  // row pointers over a data field, shaped by a dimensions field; never stored itself
    OBJ_SUBOBJECTS,
    OBJ_SUBOBJECT_ARRAY,
    OBJ_LAYER_WEIGHTS,  // row pointers per layer over a weights field; never stored itself
    OBJ_I64,
    OBJ_I64_ARRAY,
    OBJ_BYTE_STREAM,
    kFieldKindCount
};

constexpr objFieldKind arrayKindOf(objFieldKind inlineKind) { return static_cast<objFieldKind>(inlineKind + 1); }

// Bytes per value, in memory and on the wire; 0 for the kinds that hold no plain values.
constexpr uint32_t valueWidthOf(objFieldKind kind) {
    constexpr uint8_t kWidths[kFieldKindCount] = {1, 1, 2, 2, 4, 4, 4, 4, 8, 8, 0, 0, 0, 0, 8, 8, 1};
    return kWidths[kind];
}

// OBJ_I64 is missing on purpose: this is asked about dimension fields, which are never that wide.
constexpr bool objKindIsInline(objFieldKind kind) {
    return kind == OBJ_U8 || kind == OBJ_I16 || kind == OBJ_I32 || kind == OBJ_F32 || kind == OBJ_F64 ||
           kind == OBJ_SUBOBJECTS;
}

struct objField {
    objFieldKind kind;
    uint32_t offset;
    uint32_t count;       // inline: how many; array: index of the count field; row pointers: index of the shape field
    uint32_t aux1;        // sub-objects: bytes per element; row pointers: index of the data field
    uint32_t aux2;        // row pointers: bytes per element of the data
    const char* subtype;  // sub-objects: the element's type name, which a few old types leave unregistered
};

inline constexpr uint32_t kMaxFieldsPerType = 96;

}  // namespace zyn

struct objType {
    const char* typeName;
    uint32_t structSize;
    uint32_t fieldCount;
    const zyn::objField* fields;

    std::span<const zyn::objField> fieldSpan() const { return {fields, fieldCount}; }
};
