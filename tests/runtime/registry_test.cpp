/*
 * Checks the table of object types against two included lists and against what the engine's walks
 * do with each type. SampleEncoder turns a type's field descriptions into bytes; a test reads
 * these into an object, clones it and compares the clone's bytes with them. The text lists go
 * through listedFields and listedField, whose results the table's fields must equal. Types that
 * name a missing record type are told apart by namesUnknownType and must fail instead.
 */
#include "runtime/objects/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "runtime/objects/object_block.h"
#include "support/files.h"
#include "support/session.h"

namespace zyn {
namespace {

using test::Bytes;

// True where field.count is the index of the field that holds the length. An OBJ_I64 carries its
// length in count itself, and an OBJ_ND_ARRAY names its shape there, so neither belongs here.
bool isCounted(const objField& field) {
    return !objKindIsInline(field.kind) && field.kind != OBJ_I64 && field.kind != OBJ_ND_ARRAY;
}

bool namesUnknownType(const objField& field) { return field.subtype && !objFindType(nullptr, field.subtype); }

// Writes one valid instance of a type without the engine's walks: every byte differs from its neighbours and the
// counts differ among themselves, so that a field which is dropped, swapped or miscounted shows.
class SampleEncoder {
public:
    explicit SampleEncoder(Bytes& out) : out_(out) {}

    // Settles the counts before any byte is written, because encodeField may need one that stands
    // later in the struct. Up to depth 1 a count is 1 + index % 3, so a count in field 5 becomes
    // 3. At depths 2 and 3 it is 1, and from depth 4 on 0, which ends types that contain
    // themselves through counted arrays.
    void encode(const objType& type, uint32_t depth = 0) {
        const auto fields = type.fieldSpan();
        Instance instance{fields, {}, {}, depth};
        for (const objField& field : fields) {
            if (isCounted(field)) instance.values[field.count] = {depth < 2 ? 1 + field.count % 3 : depth < 4};
        }
        // Gives the array a shape of 2 by 3 and its values field the matching count of 6. This
        // must come after the loop above, whose number for that count it replaces.
        for (const objField& field : fields) {
            if (field.kind != OBJ_ND_ARRAY) continue;
            instance.values[field.count] = {2, 3};
            instance.values[fields[field.aux1].count] = {6};
        }
        for (uint32_t index = 0; index < fields.size(); ++index) encodeField(instance, index);
    }

private:
    struct Instance {
        std::span<const objField> fields;
        std::map<uint32_t, std::vector<uint32_t>> values;  // of the counts and dimensions
        std::set<uint32_t> written;
        uint32_t depth;
    };

    void encodeField(Instance& instance, uint32_t index) {
        const objField& field = instance.fields[index];
        // A count goes out just ahead of the first array that needs it, even if it stands later in
        // the struct; when the outer loop reaches it, it is skipped.
        if (!instance.written.insert(index).second) return;
        if (field.kind == OBJ_ND_ARRAY) {
            encodeField(instance, field.count);
            return encodeField(instance, field.aux1);
        }
        if (isCounted(field)) encodeField(instance, field.count);

        const uint32_t length = isCounted(field) ? instance.values[field.count][0] : field.count;
        const std::vector<uint32_t> fixed = instance.values[index];
        for (uint32_t i = 0; i < length; ++i) {
            if (field.subtype && !namesUnknownType(field)) encode(registeredType(field.subtype), instance.depth + 1);
            // Writes the highest byte first, so a count of 3 in four bytes is 00 00 00 03. Other
            // values take a running byte that grows by 7 and wraps at 256; as 7 is odd, 256 steps
            // pass before it repeats, and it runs on through nested records.
            for (uint32_t byte = valueWidthOf(field.kind); byte-- > 0;) {
                out_.push_back(static_cast<uint8_t>(i < fixed.size() ? fixed[i] >> 8 * byte : next_ += 7));
            }
        }
    }

    Bytes& out_;
    uint8_t next_ = 0;
};

TEST(Registry, HoldsExactlyTheStoredTypesInByteOrder) {
    const std::vector<std::pair<std::string, uint32_t>> expected = {
#include "stored_types.inc"
    };
    ASSERT_TRUE(std::ranges::is_sorted(expected));
    ASSERT_EQ(objTypeTable().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [name, fieldCount] = expected[i];
        // Compares addresses: the lookup must return the table's own entry at the place the list
        // gives it, so a name stored twice fails too.
        ASSERT_EQ(objFindType(nullptr, name.c_str()), &objTypeTable()[i]) << name;
        EXPECT_EQ(objTypeTable()[i].fieldCount, fieldCount) << name;
    }
}

// A field as the lists in field_lists.inc write it.
struct ListedField {
    objFieldKind kind;
    uint32_t count;  // inline, or the index of the count field or of the shape
    std::string subtype;
    uint32_t valuesField = 0;
    uint32_t valueBytes = 0;
};

// Takes the whole text or reports a failure: "12x" fails the test but still returns 12, and text
// without a leading digit returns 0.
uint32_t numberIn(std::string_view text) {
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return number;
}

ListedField listedField(std::string_view text) {
    // "rows(2,3,4)" means a shape in field 2, values in field 3 and 4 bytes a value. It must have
    // no blank after a comma, as listedFields cuts there.
    if (text.starts_with("rows(")) {
        const size_t firstComma = text.find(','), secondComma = text.find(',', firstComma + 1);
        return {OBJ_ND_ARRAY, numberIn(text.substr(5, firstComma - 5)), "",
                numberIn(text.substr(firstComma + 1, secondComma - firstComma - 1)),
                numberIn(text.substr(secondComma + 1, text.size() - secondComma - 2))};
    }
    // "i32[4]" is an array counted by field 4, "i32*4" is four inline values and "i32" is one. A
    // record name in angle brackets takes the same endings.
    const size_t nameEnd = text.starts_with('<') ? text.find('>') + 1 : text.find_first_of("[*");
    const std::string_view element = text.substr(0, nameEnd);
    const std::string_view rest = nameEnd < text.size() ? text.substr(nameEnd) : "";
    const bool counted = rest.starts_with('[');
    const uint32_t count = rest.empty() ? 1 : numberIn(rest.substr(1, rest.size() - (counted ? 2 : 1)));
    if (element.starts_with('<')) {
        return {counted ? OBJ_SUBOBJECT_ARRAY : OBJ_SUBOBJECTS, count,
                std::string(element.substr(1, element.size() - 2))};
    }
    const std::map<std::string_view, std::pair<objFieldKind, objFieldKind>> kinds = {
        {"byte", {OBJ_U8, OBJ_U8_ARRAY}},  {"i16", {OBJ_I16, OBJ_I16_ARRAY}}, {"i32", {OBJ_I32, OBJ_I32_ARRAY}},
        {"i64", {OBJ_I64, OBJ_I64_ARRAY}}, {"f32", {OBJ_F32, OBJ_F32_ARRAY}}, {"f64", {OBJ_F64, OBJ_F64_ARRAY}},
    };
    const auto kind = kinds.find(element);
    EXPECT_NE(kind, kinds.end()) << text;
    if (kind == kinds.end()) return {OBJ_U8, 0, ""};
    return {counted ? kind->second.second : kind->second.first, count, ""};
}

// The views point into the text of list, which must outlive them. "a, b" gives two fields; an
// empty list gives one empty field, not none.
std::vector<std::string_view> listedFields(std::string_view list) {
    std::vector<std::string_view> fields;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(", ", start), list.size());
        fields.push_back(list.substr(start, end - start));
        start = end + 2;
    }
    return fields;
}

// Written down apart from the schemas, so that a wrong kind, count field or element type in them shows.
TEST(Registry, TheTypesThatOnlyFilesHoldHaveTheirListedFields) {
    const std::pair<const char*, std::string_view> lists[] = {
#include "field_lists.inc"
    };
    ASSERT_EQ(std::size(lists), 117u);
    for (const auto& [name, list] : lists) {
        const objType* type = objFindType(nullptr, name);
        ASSERT_NE(type, nullptr) << name;
        const std::vector<std::string_view> fields = listedFields(list);
        ASSERT_EQ(type->fieldCount, fields.size()) << name;
        for (size_t index = 0; index < fields.size(); ++index) {
            SCOPED_TRACE(std::string(name) + " field " + std::to_string(index));
            const ListedField listed = listedField(fields[index]);
            const objField& field = type->fields[index];
            EXPECT_EQ(field.kind, listed.kind);
            EXPECT_EQ(field.count, listed.count);
            EXPECT_EQ(field.subtype ? field.subtype : "", listed.subtype);
            if (listed.kind == OBJ_ND_ARRAY) {
                EXPECT_EQ(std::pair(field.aux1, field.aux2), std::pair(listed.valuesField, listed.valueBytes));
            }
            // For records aux1 is the stride, for OBJ_ND_ARRAY the index of the values field,
            // hence two separate checks. A record type missing from the table has no size to
            // compare.
            const objType* element = listed.subtype.empty() ? nullptr : objFindType(nullptr, listed.subtype.c_str());
            if (element) {
                EXPECT_EQ(field.aux1, element->structSize) << "the stride of the records";
            }
        }
    }
}

TEST(Registry, FieldsNeitherOverlapNorLeaveTheirStruct) {
    int lateCounts = 0;
    int unknownSubtypes = 0;
    for (const objType& type : objTypeTable()) {
        std::vector<bool> taken(type.structSize);
        for (const objField& field : type.fieldSpan()) {
            // A counted field takes one pointer in the struct; an inline one takes count times the
            // record stride or the value width.
            const bool isPointer = isCounted(field) || field.kind == OBJ_ND_ARRAY;
            const size_t size =
                isPointer ? sizeof(void*) : field.count * (field.subtype ? field.aux1 : valueWidthOf(field.kind));
            ASSERT_LE(field.offset + size, taken.size()) << type.typeName;
            for (size_t byte = field.offset; byte < field.offset + size; ++byte) {
                ASSERT_FALSE(taken[byte]) << type.typeName << " field " << &field - type.fields;
                taken[byte] = true;
            }
            // Counts arrays that stand before their own count, which a plain front-to-back walk
            // would get wrong.
            lateCounts += isCounted(field) && type.fields + field.count > &field;
            unknownSubtypes += namesUnknownType(field);
        }
    }
    // Fixed totals show when the table loses these harder cases. Seven such fields in the six
    // types counted below mean that one type has two.
    EXPECT_EQ(lateCounts, 47);
    EXPECT_EQ(unknownSubtypes, 7);
}

TEST(Registry, EveryTypeIsRewrittenAsItWasRead) {
    int unusable = 0;
    for (const objType& type : objTypeTable()) {
        SCOPED_TRACE(type.typeName);
        Bytes sample;
        SampleEncoder(sample).encode(type);

        const test::Session session;
        WireReader in(sample);
        const ObjectPtr object = adoptObject(type, objDataRead(session, type, nullptr, in));
        if (std::ranges::any_of(type.fieldSpan(), namesUnknownType)) {
            ++unusable;
            EXPECT_EQ(object->data, nullptr);
            EXPECT_TRUE(session.lastError().starts_with("container \"")) << session.lastError();
            continue;
        }
        ASSERT_NE(object->data, nullptr) << session.lastError();
        EXPECT_TRUE(in.rest().empty());
        // Uses the clone's bytes, so a value lost in reading or in cloning shows here.
        EXPECT_EQ(test::storedBytes(type, objClone(session, *object)->data), sample);

        int64_t size = 0;
        EXPECT_TRUE(objDataSize(session, type, object->data, size));
        EXPECT_EQ(size, std::ssize(sample));
    }
    EXPECT_EQ(unusable, 6);
}

// An empty record of such a type asks for no record of the missing type, yet every walk but the create still fails.
TEST(Registry, ATypeNamingAnUnknownRecordFailsWhateverItsCounts) {
    int unusable = 0;
    for (const objType& type : objTypeTable()) {
        if (std::ranges::none_of(type.fieldSpan(), namesUnknownType)) continue;
        SCOPED_TRACE(type.typeName);
        ++unusable;
        const test::Session session;
        HeapVector<std::byte> record(type.structSize);
        ASSERT_NE(objDataCreate(session, type, record.data(), Keep::kNothing), nullptr);

        // Clears the message after each walk, so that one left by the walk before cannot satisfy
        // the next check.
        const auto failsWithTheContainerText = [&](bool succeeded) {
            EXPECT_FALSE(succeeded);
            EXPECT_TRUE(session.lastError().starts_with("container \"")) << session.lastError();
            zynResetLastError(session);
        };
        WireWriter out;
        failsWithTheContainerText(objDataWrite(session, type, record.data(), out));
        int64_t size = 0;
        failsWithTheContainerText(objDataSize(session, type, record.data(), size));
        failsWithTheContainerText(objFreeFields(session, type, record.data()));

        const Bytes zeros(4096);
        WireReader in(zeros);
        failsWithTheContainerText(objDataRead(session, type, nullptr, in) != nullptr);
    }
    EXPECT_EQ(unusable, 6);
}

}  // namespace
}  // namespace zyn
