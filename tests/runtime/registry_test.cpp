#include "runtime/objects/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "runtime/objects/object_block.h"
#include "support/files.h"
#include "support/session.h"

namespace zyn {
namespace {

using test::Bytes;

bool isCounted(const objField& field) {
    return !objKindIsInline(field.kind) && field.kind != OBJ_I64 && field.kind != OBJ_ND_ARRAY;
}

bool namesUnknownType(const objField& field) { return field.subtype && !objFindType(nullptr, field.subtype); }

// Writes one valid instance of a type without the engine's walks: every byte differs from its neighbours and the
// counts differ among themselves, so that a field which is dropped, swapped or miscounted shows.
class SampleEncoder {
public:
    explicit SampleEncoder(Bytes& out) : out_(out) {}

    void encode(const objType& type, uint32_t depth = 0) {
        const auto fields = type.fieldSpan();
        Instance instance{fields, {}, {}, depth};
        for (const objField& field : fields) {
            if (isCounted(field)) instance.values[field.count] = {depth < 2 ? 1 + field.count % 3 : depth < 4};
        }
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
        ASSERT_EQ(objFindType(nullptr, name.c_str()), &objTypeTable()[i]) << name;
        EXPECT_EQ(objTypeTable()[i].fieldCount, fieldCount) << name;
    }
}

TEST(Registry, FieldsNeitherOverlapNorLeaveTheirStruct) {
    int lateCounts = 0;
    int unknownSubtypes = 0;
    for (const objType& type : objTypeTable()) {
        std::vector<bool> taken(type.structSize);
        for (const objField& field : type.fieldSpan()) {
            const bool isPointer = isCounted(field) || field.kind == OBJ_ND_ARRAY;
            const size_t size =
                isPointer ? sizeof(void*) : field.count * (field.subtype ? field.aux1 : valueWidthOf(field.kind));
            ASSERT_LE(field.offset + size, taken.size()) << type.typeName;
            for (size_t byte = field.offset; byte < field.offset + size; ++byte) {
                ASSERT_FALSE(taken[byte]) << type.typeName << " field " << &field - type.fields;
                taken[byte] = true;
            }
            lateCounts += isCounted(field) && type.fields + field.count > &field;
            unknownSubtypes += namesUnknownType(field);
        }
    }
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
