/*
 * Builds and parses blocks, passing the length field through the same schema-driven walks as the
 * fields. Writing takes two passes, since the length stands ahead of the data it measures. Reading
 * narrows the input from the given bytes to the body and then to the fields, so a damaged block
 * cannot read into its neighbour. The keyed functions store such a block in a record and take it
 * out again.
 */
#include "runtime/objects/object_block.h"

#include <cstring>

#include "runtime/base/fixed_point.h"
#include "runtime/objects/session.h"
#include "runtime/records/basic.h"

namespace zyn {
namespace {

// A NUL and a line feed follow the type name. Readers accept any byte in place of the line feed.
constexpr char kNameEnd[] = {'\0', '\n'};

const objType& lengthTypeOf(const zynSession_t* session) { return session ? *session->lengthType : typeOf<OneInt>(); }

}  // namespace

void objWriteLength(zynSession_t* session, int32_t length, WireWriter& out) {
    const OneInt field{length};
    objDataWrite(session, lengthTypeOf(session), &field, out);
}

std::optional<int32_t> objReadLength(zynSession_t* session, WireReader& in) {
    OneInt field{};
    if (!objDataRead(session, lengthTypeOf(session), &field, in)) return std::nullopt;
    if (field.value >= 0) return field.value;
    fail(session, "objReadFunc failed: Invalid object length field");
    return std::nullopt;
}

bool objBlockSize(zynSession_t* session, const typedObject& object, int64_t& total) {
    // A type name of 3 characters with 8 bytes of fields adds 4 + 3 + 2 + 8 = 17, for which
    // objWriteBlock stores a length of 13.
    total += static_cast<int64_t>(kLengthFieldBytes + std::strlen(object.type->typeName) + sizeof kNameEnd);
    return objDataSize(session, *object.type, object.data, total);
}

bool objWriteBlock(zynSession_t* session, const typedObject& object, WireWriter& out) {
    int64_t blockSize = 0;
    // Sizing comes before the first write, so a failure here leaves `out` untouched.
    if (!objBlockSize(session, object, blockSize)) return false;
    objWriteLength(session, saturate32(blockSize - int64_t{kLengthFieldBytes}), out);
    out.write(object.type->typeName, std::strlen(object.type->typeName), 1);
    out.write(kNameEnd, sizeof kNameEnd, 1);
    return objDataWrite(session, *object.type, object.data, out);
}

ObjectPtr objReadBlock(zynSession_t* session, std::span<const uint8_t> bytes) {
    WireReader in(bytes);
    const std::optional<int32_t> length = objReadLength(session, in);
    if (!length) return nullptr;
    // first() below requires that the span holds this many bytes.
    if (!in.holds(*length, 1)) return fail(session, kTruncatedText);

    const auto body = in.rest().first(static_cast<size_t>(*length));
    const std::string_view name = textOf({reinterpret_cast<const char*>(body.data()), body.size()});
    // A length of 0 passes objReadLength but stops here, as 0 + 2 exceeds an empty body. The check
    // also keeps both closing bytes inside the body before name.data() is used as a C string.
    if (name.size() + sizeof kNameEnd > body.size()) return fail(session, kTruncatedText);
    const objType* type = objFindType(session, name.data());
    if (!type) return nullptr;

    WireReader fields(body.subspan(name.size() + sizeof kNameEnd));
    void* record = objDataRead(session, *type, nullptr, fields);
    return record ? adoptObject(*type, record) : nullptr;
}

Owned<KeyedObject> objSerializeNamed(zynSession_t* session, const char* key, int32_t index, const char* typeName,
                                     const void* record) {
    const objType* type = objFindType(session, typeName);
    WireWriter block;
    // The temporary object only borrows the record, which stays the caller's.
    if (!type || !objWriteBlock(session, {const_cast<void*>(record), type}, block)) return nullptr;
    return makeKeyed<KeyedObject>(key, index, block.bytes());
}

ObjectPtr keyedObjectGet(zynSession_t* session, const KeyedObject& keyed, const char* expectedType) {
    ObjectPtr object = objReadBlock(session, keyed.valueSpan());
    // A failed parse leaves here too, so the message below is kept for a wrong type.
    if (!object || std::strcmp(object->type->typeName, expectedType) == 0) return object;
    return fail(session, "data file error: keyed/object contains unexpected type ", quoted(object->type->typeName),
                " instead of ", quoted(expectedType));
}

}  // namespace zyn
