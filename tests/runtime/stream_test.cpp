/*
 * Takes file streams and the result text through writing, reading and failing, and checks counts,
 * error codes and messages. A stream opens at its first use, so streamOpen is called just where
 * its result matters. FileStream tests each work in a folder of their own, and a stream that wrote
 * is closed or released before its file is read back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/io/file_stream.h"
#include "runtime/io/result_text.h"
#include "runtime/records/record.h"
#include "support/files.h"

namespace zyn {
namespace {

class FileStream : public testing::Test {
protected:
    Shared<bytestream> open(const char* name, const char* mode) {
        return fileStreamCreate(folder.file(name).c_str(), mode);
    }

    test::TempFolder folder;
};

TEST_F(FileStream, WritesAppendsSkipsAndCopies) {
    const std::string filler(3000, 'x');
    // The handle is a temporary, so the stream ends with this statement and "12" is in the file
    // before the append.
    EXPECT_EQ(streamPrintf(open("a", "w").get(), "%d", 12), 2u);
    {
        const auto stream = open("a", "a");
        streamPrintf(stream.get(), "-");
        streamPrintf(stream.get(), "%s", filler.c_str());
        EXPECT_EQ(streamWrite(stream.get(), "abcd", 2, 2), 2u);
        // This stream wrote 1 + 3000 + 4 bytes; the 2 already in the file do not count.
        EXPECT_EQ(streamGetField(stream.get(), StreamField::kBytesWritten), 3005u);
        streamSetField(stream.get(), StreamField::kWritable, 0);
        EXPECT_EQ(streamWrite(stream.get(), "e", 1, 1), 0u);
    }
    const auto source = open("a", "r");
    const auto target = open("b", "w");
    // 600 items of 2 bytes skip "12-" and 1197 of the filler. That leaves 3007 - 1200 = 1807 bytes
    // to copy, and running short of 5000 is reported on the target.
    EXPECT_EQ(streamSkip(source.get(), 2, 600), 600u);
    EXPECT_EQ(streamCopy(target.get(), source.get(), 5000), 1807u);
    EXPECT_TRUE(streamAtEnd(target.get()));
    EXPECT_STREQ(streamMessage(target.get()), "Cannot read or write past the end of the stream.");
    EXPECT_EQ(streamClose(target.get()), kStreamOk);
    EXPECT_EQ(test::readTextFile(folder.file("a")), "12-" + filler + "abcd");
    EXPECT_EQ(test::readTextFile(folder.file("b")), filler.substr(1197) + "abcd");
}

TEST_F(FileStream, ReadsLines) {
    streamPrintf(open("a", "w").get(), "ab\nlonger\nz");
    const auto stream = open("a", "r");
    for (const auto& [expected, error] : {std::pair{"ab\n", kStreamOk},
                                          {"lon", kStreamNoDelimiter},
                                          {"ger", kStreamNoDelimiter},
                                          {"\n", kStreamOk},
                                          {"z", kStreamEnd}}) {
        // Room for three characters and the terminator, so "longer" comes in two pieces and its
        // newline alone in a third. The last text is returned together with kStreamEnd, as no
        // newline follows it.
        char line[4];
        EXPECT_EQ(streamReadLine(stream.get(), line, '\n'), std::strlen(expected));
        EXPECT_STREQ(line, expected);
        EXPECT_EQ(streamError(stream.get()), error);
    }
}

TEST_F(FileStream, ReportsWhyItCannotOpenOrWrite) {
    EXPECT_EQ(streamOpen(nullptr), kStreamInvalidHandle);
    EXPECT_EQ(streamOpen(fileStreamCreate(nullptr, "w").get()), kStreamInvalidArgument);
    EXPECT_EQ(streamError(open("a", "rw").get()), kStreamInvalidMode);
    EXPECT_EQ(streamOpen(open("a", "x").get()), kStreamFailed);

    const auto missing = fileStreamCreate("/no/such", "r");
    // The wrong direction is reported before the missing file is noticed.
    EXPECT_EQ(streamWrite(missing.get(), "a", 1, 1), 0u);
    EXPECT_EQ(streamError(missing.get()), kStreamWrongDirection);
    EXPECT_EQ(streamOpen(missing.get()), kStreamNotFound);
    EXPECT_STREQ(streamMessage(missing.get()), "No such file or directory (open \"/no/such\")");

    // A name of 203 characters is under the usual limit of 255, so the error is a missing file;
    // the message keeps the last 41 characters after the dots.
    const auto farAway = open((std::string(200, 'p') + "end").c_str(), "r");
    streamOpen(farAway.get());
    EXPECT_EQ(streamMessage(farAway.get()), "No such file or directory (open \"..." + std::string(38, 'p') + "end\")");
}

TEST_F(FileStream, IsClosedOnceEvenWhenClosingFails) {
    const auto stream = fileStreamCreate("/dev/full", "w");
    // On Linux /dev/full refuses data when it is flushed. The buffered byte is accepted, the error
    // comes at closing, and the stream counts as closed all the same.
    EXPECT_EQ(streamWrite(stream.get(), "a", 1, 1), 1u);
    EXPECT_EQ(streamClose(stream.get()), kStreamFailed);
    EXPECT_EQ(streamClose(stream.get()), kStreamNotOpen);
}

TEST(ResultText, GrowsFromEveryKindOfStorage) {
    // Static, because a lambda that converts to a function pointer cannot capture. One release for
    // each of the six lengths is expected.
    static int releases = 0;
    const auto result = GS_NewResult();
    for (const size_t length : {0, 1, 198, 199, 200, 300}) {
        const std::string start(length, 's');
        for (int storage = 0; storage < 4; ++storage) {
            if (storage == 0) GS_SetResult(result.get(), start.c_str(), GS_Mode::kStatic);
            if (storage == 1) GS_SetResult(result.get(), newText(start), GS_Mode::kHeap);
            if (storage == 2) GS_SetResult(result.get(), start.c_str(), GS_Mode::kCopy);
            if (storage == 3) GS_SetResult(result.get(), start.c_str(), [](const char*) { ++releases; });
            GS_AppendResult(result.get(), {"b", "c"});
            GS_ApfResult(result.get(), "%150d", 1);
            EXPECT_EQ(result->text(), std::string(length, 's') + "bc" + std::string(149, ' ') + "1");
            EXPECT_EQ(start, std::string(length, 's'));
        }
    }
    EXPECT_EQ(releases, 6);
    GS_SpfResult(result.get(), "%20000s", "");
    EXPECT_EQ(std::strlen(result->text()), 16347u);
    GS_ResetResult(result.get());
    EXPECT_STREQ(result->text(), "");

    char buffer[GS_SPFL];
    EXPECT_EQ(std::strlen(GS_Spf(buffer, "%300s", "")), 255u);
}

}  // namespace
}  // namespace zyn
