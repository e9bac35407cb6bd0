/*
 * Tests how records pass between memory and their big-endian block format, and how damaged input
 * is refused. Images come from the runtime's own writer or are spelled out byte by byte; they are
 * read through a file or a callback and judged by the returned list and the session's last error.
 * Error text gathers in the session, so the fixture's read empties it before each image. Some
 * tests also meter allocations, because a length or count found in a file must not be believed
 * before it is checked against what the file holds.
 */
#include "runtime/objects/object_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <numeric>
#include <string>

#include "runtime/objects/object_block.h"
#include "runtime/objects/registry.h"
#include "runtime/objects/session.h"
#include "runtime/records/basic.h"
#include "runtime/records/schema.h"
#include "runtime/records/speaker.h"
#include "support/allocation_meter.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/session.h"

namespace zyn {
namespace {

using namespace std::string_view_literals;
using test::Bytes;

// The length 0x23 is 35 and leaves out its own four bytes: 11 for the type name with its NUL and
// line feed, 12 for the key's length and the key with its NUL, and 12 for the three words at the
// end.
constexpr std::string_view kNumLangBlock = "\0\0\0\x23keyed/s32\0\n\0\0\0\x08numlang\0\0\0\0\1\0\0\0\1\0\0\0\0"sv;

Bytes bytesOfText(std::string_view text) { return {text.begin(), text.end()}; }

// The dimensions must be set before the arrays are allocated, since they give the sizes. Cell
// [r][c] holds 0x100 + r * columns + c, so a value tells which cell it came from and shows its
// byte order when stored.
Owned<ArrayS2D> countingMatrix(int32_t rows, int32_t columns) {
    auto matrix = makeRecord<ArrayS2D>();
    matrix->dims[0] = rows;
    matrix->dims[1] = columns;
    allocateArrays(*matrix);
    std::iota(matrix->data, matrix->data + matrix->dataCount, int16_t{0x100});
    return matrix;
}

// Arrays of records that hold inline records that hold row pointers; and a block inside a block.
ObjectList nestedObjects() {
    auto cache = makeRecord<userCache>();
    cache->numEntries = 2;
    allocateArrays(*cache);
    // The entries exist only after allocateArrays has read numEntries, and each entry's inline
    // matrix then needs its own dimensions and allocation.
    for (enrollCache& entry : spanOf(cache->entries, cache->numEntries)) {
        assignArray(entry.pron, entry.pronLen, "a b");
        entry.noisyFeats.cacheDims[0] = entry.noisyFeats.cacheDims[1] = 2;
        allocateArrays(entry.noisyFeats);
    }
    ObjectList objects;
    objects.append(std::move(cache));
    // The matrix is a temporary that dies with this statement, so the list must hold its
    // serialised form and no pointer to it.
    objects.append(objSerializeNamed(nullptr, "matrix", 3, "arrayS2D", countingMatrix(2, 3).get()));
    return objects;
}

class ObjectFile : public testing::Test {
protected:
    ObjectList read(const Bytes& image) {
        zynResetLastError(session);
        return test::readImage(session, image);
    }

    test::Session session;
    test::TempFolder folder;
};

TEST_F(ObjectFile, AKeyedValueHasItsKnownBytes) {
    ObjectList objects;
    objects.append(makeKeyed<KeyedS32>("numlang", 0, std::array{1}));
    ASSERT_EQ(zynObjWrite(session, objects.get(), folder.file("a").c_str()), 0);
    EXPECT_EQ(test::readTextFile(folder.file("a")), kNumLangBlock);

    const ObjectList loaded(zynObjRead(session, folder.file("a").c_str()));
    KeyedS32* setting = loaded.findKeyed<KeyedS32>("numlang");
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->valueSpan()[0], 1);
    EXPECT_FALSE(setting->hasKey("num"));
    // The stored length of 8 counts the NUL. At 7 the NUL falls outside the key, and the key no
    // longer matches even its own text.
    --setting->keyLength;  // a key without its NUL
    EXPECT_FALSE(setting->hasKey("numlang"));
}

TEST_F(ObjectFile, RowPointersAreRebuiltAndNeverStored) {
    // Two dimensions, the value count and the values 0x100 and 0x101 make 16 bytes, with nothing
    // stored for the row pointers.
    EXPECT_EQ(test::storedBytes(*countingMatrix(1, 2)), Bytes({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 1, 0, 1, 1}));
    const auto copy = cloneRecord(*countingMatrix(3, 4));
    // Row 2 of four columns starts at value 8, so column 1 is 0x100 + 9.
    EXPECT_EQ(copy->rows[2][1], 0x109);
    EXPECT_EQ(cloneRecord(*countingMatrix(3, 0))->rows, nullptr);

    // Four rows of four columns need 16 values, but the block still holds 12. The writer ends the
    // process instead of storing a record that contradicts itself.
    copy->dims[0] = 4;
    EXPECT_DEATH(test::storedBytes(*copy), "data block length .12. != .* .16.");
}

TEST_F(ObjectFile, DeeperTreesAndLayeredWeightsPointToTheirRows) {
    struct Tables {
        int32_t shape[3];
        int32_t count;
        float* values;
        float*** rows;
    };
    for (const objFieldKind layout : {OBJ_ND_ARRAY, OBJ_LAYER_WEIGHTS}) {
        Catalogue catalogue;
        catalogue.add<Tables>({&Tables::shape,
                               &Tables::count,
                               {&Tables::values, &Tables::count},
                               Field<Tables>::rowPointers(&Tables::rows, &Tables::shape, &Tables::values, layout)},
                              "tables");
        const objType& type = catalogue.finish()[0];

        Tables tables{.shape = {2, 3, 4}};
        ASSERT_NE(objDataCreate(session, type, &tables, Keep::kNothing), nullptr);
        // An N-dimensional array holds the product of its shape, 24 values. Layered weights hold
        // one matrix for each pair of neighbouring layers, 6 + 12 = 18.
        EXPECT_EQ(tables.count, layout == OBJ_ND_ARRAY ? 2 * 3 * 4 : 2 * 3 + 3 * 4);
        // In the array, plane 1 starts at 12 and its rows are 4 long, so row 2 is at 20. In the
        // weights, the second matrix starts at 6 and its rows are as long as the layer before, 3,
        // so row 2 is at 12.
        EXPECT_EQ(tables.rows[1][2] - tables.values, layout == OBJ_ND_ARRAY ? 12 + 2 * 4 : 6 + 2 * 3);
        EXPECT_EQ(objFieldAddress(type, 2, &tables), tables.values);
        EXPECT_EQ(objFieldAddress(type, 3, &tables), tables.rows);
        objFreeFields(session, type, &tables);

        tables.shape[1] = -1;
        EXPECT_EQ(objNew(session, type, &tables), nullptr);
        EXPECT_TRUE(session.lastError().starts_with(layout == OBJ_ND_ARRAY ? "zyn failed: invalid dimension"
                                                                           : "zyn failed: invalid layer"));
        objFreeFields(session, type, &tables);
    }
}

TEST_F(ObjectFile, ShortCountsAreUnsignedAndAbsentArraysAreStoredAsZeros) {
    // 40000 would be negative as a signed 16-bit count. The record has a count but no array, and
    // its copy gets 40000 zeros of two bytes each.
    const speakerAntiVec absent{.vecDim = 40000};
    const auto copy = cloneRecord(absent);
    ASSERT_EQ(heapBlockSize(copy->vecValues), 80000);
    EXPECT_EQ(copy->vecValues[39999], 0);
}

TEST_F(ObjectFile, AWrappedObjectComesBackOnlyAsItsOwnType) {
    const ObjectList objects = nestedObjects();
    KeyedObject& wrapped = *objects.findKeyed<KeyedObject>("matrix");
    EXPECT_EQ(keyedObjectGet<ArrayS2D>(session, wrapped)->rows[1][2], 0x105);
    EXPECT_EQ(keyedObjectGet<RawObject>(session, wrapped), nullptr);
    EXPECT_EQ(session.lastError(),
              R"(data file error: keyed/object contains unexpected type "arrayS2D" instead of "raw")");
    // Both counts stay below the bytes really held, so nothing is read past the buffer: one lacks
    // just the last byte, the other leaves too few for a single 32-bit word.
    for (const int32_t count : {wrapped.valueCount - 1, 3}) {
        wrapped.valueCount = count;
        EXPECT_EQ(keyedObjectGet<ArrayS2D>(session, wrapped), nullptr);
        EXPECT_EQ(session.lastError(), kTruncatedText);
    }
}

TEST_F(ObjectFile, WhatIsToleratedAndWhatIsRefused) {
    const std::string good(kNumLangBlock);
    const auto after = [&](std::string_view rest) { return bytesOfText(good + std::string(rest)); };
    // An empty image gives no list but no error either. Up to three bytes after the last block are
    // ignored, as they cannot form a length field. A block may end in surplus bytes: 14 is 8 for
    // the name, 4 for the value and 2 for "xx", and the byte after the name's NUL need not be a
    // line feed. The matrix fails because 2 rows of 1 column do not match its count of 1.
    const struct {
        Bytes image;
        bool loads;
        const char* text;
    } cases[] = {
        {{}, false, ""},
        {after("\0\0\0"sv), true, ""},
        {after("\0\0\0\016oneint\0?\0\0\0\1xx"sv), true, ""},
        {after("\0\0\0\013oneint\0\n\0\0\0"sv), false, kTruncatedText},
        {after("\0\0\0\007oneint\0"sv), false, kTruncatedText},
        {after("\0\0\0\0"sv), false, kTruncatedText},
        {after("\xff\0\0\0"sv), false, "objReadFunc failed: Invalid object length field"},
        {after("\0\0\0\5two\0\n"sv), false, "container \"two\" not found"},
        {after("\0\0\0\030arrayS2D\0\n\0\0\0\2\0\0\0\1\0\0\0\1xx"sv), false,
         "zyn failed: invalid dimension values in N-dimensional array"},
    };
    for (const auto& test : cases) {
        // The good block in front does not rescue a damaged image: on an error the whole list is
        // refused.
        EXPECT_EQ(!read(test.image).empty(), test.loads) << &test - cases;
        EXPECT_EQ(session.lastError(), test.text) << &test - cases;
    }
}

TEST_F(ObjectFile, DamageCostsNoMoreMemoryThanTheFileJustifies) {
    const Bytes image = test::imageOf(nestedObjects());
    const test::AllocationMeter meter;
    for (size_t position = 0; position < image.size(); ++position) {
        read({image.begin(), image.begin() + position});
        // As signed counts these are -1, a value that wraps to 0 when multiplied by 4 in 32 bits,
        // and the largest possible one. Laid over every position, they hit each length and count,
        // aligned or not.
        for (const uint32_t word : {0xFFFFFFFF, 0x40000000u, 0x7FFFFFFFu}) {
            Bytes damaged = image;
            for (size_t i = 0; i < 4 && position + i < image.size(); ++i) damaged[position + i] = word >> (24 - 8 * i);
            const ObjectList objects = read(damaged);
            // A damaged image may still load, since some changed bytes are plain values, but it
            // may not come back empty without an error.
            ASSERT_TRUE(!objects.empty() || !session.lastError().empty()) << position;
            test::imageOf(objects);  // what was accepted can be stored again
            if (const auto* wrapped = objects.find<KeyedObject>()) keyedObjectGet<ArrayS2D>(session, *wrapped);
        }
    }
    // Neither refused nor accepted images may leave a block behind.
    EXPECT_EQ(meter.liveBytes(), 0);
    EXPECT_LT(meter.peakBytes(), 100'000);
}

TEST_F(ObjectFile, CallbacksMayDribbleOrFail) {
    const Bytes image = test::imageOf(nestedObjects());
    test::MemorySource dribbling{image, 1};
    EXPECT_EQ(test::imageOf(ObjectList(objReadFunc(session, test::MemorySource::read, &dribbling))), image);

    // Gives what it holds and then nothing, yet never reports the end: that is an end, not a reason to ask for ever.
    const zynReadFunc stalling = [](void* buffer, size_t, size_t count, void* context, int* status) {
        auto& rest = *static_cast<std::span<const uint8_t>*>(context);
        // Count is taken as a number of bytes and the element size is not used. Once the rest is
        // empty, each call returns 0 with an OK status.
        const size_t bytes = std::min(count, rest.size());
        std::copy_n(rest.begin(), bytes, static_cast<uint8_t*>(buffer));
        rest = rest.subspan(bytes);
        *status = ZYN_READ_OK;
        return bytes;
    };
    std::span<const uint8_t> whole(image);
    EXPECT_EQ(test::imageOf(ObjectList(objReadFunc(session, stalling, &whole))), image);
    // One byte short of the whole image, the stall falls inside the last block, so it is
    // truncation and not a proper end.
    std::span<const uint8_t> cut = std::span(image).first(image.size() - 1);
    EXPECT_EQ(objReadFunc(session, stalling, &cut), nullptr);
    EXPECT_EQ(session.lastError(), kTruncatedText);

    EXPECT_EQ(zynObjRead(session, "/no/such"), nullptr);
    EXPECT_EQ(session.lastError(), "zynObjRead failed: Could not open raw file \"/no/such\"");
}

// Whatever a FIFO, a device or a folder would give, it is refused at once, as a missing file is.
TEST_F(ObjectFile, OnlyRegularFilesAreReadAndOpeningNeverWaits) {
    const test::Fifo fifo(folder.file("fifo"));
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a
    // reader that went ahead could hang here instead of failing.
    for (const std::string& path : {fifo.path(), std::string("/dev/zero"), folder.path()}) {
        EXPECT_EQ(zynObjRead(session, path.c_str()), nullptr);
        EXPECT_EQ(session.lastError(), "zynObjRead failed: Could not open raw file \"" + path + "\"");
    }
}

// The words of a block's length field and of its counts, most significant byte first.
void appendBigEndian(Bytes& out, uint32_t word, int bytes = 4) {
    while (bytes-- > 0) out.push_back(static_cast<uint8_t>(word >> 8 * bytes));
}

// A file of one block whose first bytes are given; the rest reads as zeros without taking room on the disk. The
// file holds as many bytes of the block as it claims, unless told otherwise.
void writeSparseBlock(const std::string& path, std::string_view name, const Bytes& fieldsStart, uint64_t length,
                      std::optional<uint64_t> heldBytes = std::nullopt) {
    Bytes start;
    appendBigEndian(start, static_cast<uint32_t>(length));
    start.insert(start.end(), name.begin(), name.end());
    start.insert(start.end(), {0, '\n'});
    start.insert(start.end(), fieldsStart.begin(), fieldsStart.end());
    test::writeFile(path, start);
    // Truncating to a greater size extends the file with zeros. The length field does not count
    // itself, so its bytes are added. A failed ASSERT leaves only this helper, not the calling
    // test.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kLengthFieldBytes + heldBytes.value_or(length))), 0);
}

TEST_F(ObjectFile, ABlockLongerThanItsFileIsRefusedBeforeAnythingIsAllocated) {
    constexpr uint32_t kClaimedBytes = 16 << 20;
    constexpr uint32_t kHeldBytes = 8 << 20;
    writeSparseBlock(folder.file("short"), "raw", {}, kClaimedBytes, kHeldBytes);

    const test::AllocationMeter meter;
    // The file claims 16 MiB and holds 8. The peak checked below stays small only if the claim is
    // compared with the file's size before a buffer is requested.
    EXPECT_EQ(zynObjRead(session, folder.file("short").c_str()), nullptr);
    EXPECT_EQ(session.lastError(), kTruncatedText);
    EXPECT_LT(meter.peakBytes(), 100'000);
}

// A record may take ten times the room in memory that its least form takes on the wire, and a row of a matrix a
// pointer for one value. Counts that would need a block beyond the heap's are refused as damage, with no block asked.
TEST_F(ObjectFile, CountsThatTheHeapCannotHoldAreRefusedBeforeAllocating) {
    // One segment more than the largest block can hold in memory.
    const int64_t segments = kLargestBlockBytes / registeredType("adapt/adaptSeg1").structSize + 1;
    Bytes statsStart(14 * sizeof(int32_t) + 2 * sizeof(int16_t));
    appendBigEndian(statsStart, static_cast<uint32_t>(segments));
    const std::string_view statsName = "adapt/adaptTriggerEnrollInternalStats1";
    // Four bytes for each segment keep the file long enough for its count, so the refusal has to
    // come from the size in memory.
    const uint64_t statsLength = statsName.size() + 2 + statsStart.size() + 4 * segments + 4 + 2;
    writeSparseBlock(folder.file("stats"), statsName, statsStart, statsLength);

    // In a 32-bit build such a table takes a block beyond what the reader accepts from any input.
    const int64_t rows = kLargestBlockBytes / sizeof(void*) + 1;
    Bytes matrixStart;
    // Rows, one column and as many values agree with each other, so the dimension check passes and
    // only the table of row pointers is too large.
    for (const int64_t word : {rows, int64_t{1}, rows}) appendBigEndian(matrixStart, static_cast<uint32_t>(word));
    const uint64_t matrixLength = 8 + 2 + matrixStart.size() + 2 * rows;
    if (sizeof(void*) == 8) writeSparseBlock(folder.file("matrix"), "arrayS2D", matrixStart, matrixLength);

    // A file's block is read at once, and beside it the matrix's values are in memory before its rows are counted:
    // their block the heap can give.
    const struct {
        const char* name;
        uint64_t mostBytes;
    } cases[] = {{"stats", statsLength}, {"matrix", 2 * matrixLength}};
    for (const auto& [name, mostBytes] : cases) {
        // The matrix file is written only where pointers have 8 bytes; elsewhere its case is
        // skipped.
        if (access(folder.file(name).c_str(), F_OK) != 0) continue;
        const test::AllocationMeter meter;
        EXPECT_EQ(zynObjRead(session, folder.file(name).c_str()), nullptr) << name;
        EXPECT_EQ(session.lastError(), kTruncatedText) << name;
        EXPECT_LT(meter.peakBytes(), static_cast<int64_t>(mostBytes) + 100'000) << name;
    }
}

TEST_F(ObjectFile, WritingReportsAFullDisk) {
    // This device can be opened but refuses every write for lack of space, so the error must come
    // from writing and not from opening.
    EXPECT_EQ(zynObjWrite(session, nestedObjects().get(), "/dev/full"), -1);
    EXPECT_EQ(session.lastError(), "zynObjWrite failed: Error writing output file \"/dev/full\"");
    EXPECT_EQ(zynObjWrite(session, nullptr, "/no/such"), -1);
    EXPECT_EQ(session.lastError(), "zynObjWrite failed: Could not open file \"/no/such\"");
}

TEST_F(ObjectFile, TheLastErrorIsAppendedToByLookupsAndEmptiedByOverflow) {
    fail(session, "earlier; ");
    // A lookup that succeeds leaves the earlier text alone; one that fails adds to it.
    EXPECT_NE(objFindType(session, "raw"), nullptr);
    EXPECT_EQ(objFindType(session, "zzz"), nullptr);
    EXPECT_EQ(session.lastError(), "earlier; container \"zzz\" not found");

    const test::LogCapture log;
    // The path makes the message too long for the error buffer. The failed append puts a NUL in
    // its first byte, so the session's error ends up empty and only the log tells of the failure.
    EXPECT_EQ(zynObjRead(session, std::string(250, 'x').c_str()), nullptr);
    EXPECT_EQ(session.lastError(), "");
    EXPECT_EQ(log.text(), "ERROR: (7006) strcat_s: not enough space in dest for src\n");
    EXPECT_STREQ(zynGetLastError(nullptr), "zynSessionCreate failed: Could not initialize.");
}

}  // namespace
}  // namespace zyn
