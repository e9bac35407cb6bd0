/*
 * Checks how jnilog picks a line's priority from its format, and how it cuts long lines.
 */
#include <gtest/gtest.h>

#include "jni/log/jnilog.h"
#include "support/log_capture.h"

namespace {

TEST(Jnilog, TheFormatsOpeningChoosesThePriority) {
    const struct {
        const char* format;
        int priority;
        const char* text;
    } kCases[] = {
        {"%D%s", 3, "%n"}, {"%I%s", 4, "%n"},      {"%W%s!", 5, "%n!"}, {"%E", 6, ""},
        {"%s", 3, "%n"},   {"%%E %s", 3, "%E %n"}, {"", 3, ""},
    };
    for (const auto& expected : kCases) {
        const zyn::test::LogCapture log;
        // The argument looks like a conversion itself, so it must come through as plain text.
        jnilog(expected.format, "%n");
        const auto line = log.lines().at(0);
        EXPECT_EQ(line.priority, expected.priority) << expected.format;
        EXPECT_EQ(line.text, expected.text);
        EXPECT_EQ(line.tag, "BlmSrRecognizerNativeC");
    }
}

TEST(Jnilog, MarksLinesThatFillItsBuffer) {
    for (const size_t length : {1022, 1023, 2000}) {
        const zyn::test::LogCapture log;
        const std::string text(length, 'x');
        jnilog("%s", text.c_str());
        // The 998 characters kept and the 25 of the mark make 1023, which with the terminator fill
        // 1024 bytes. A text of exactly 1023 is already marked.
        EXPECT_EQ(log.text(), length < 1023 ? text : text.substr(0, 998) + "... <truncated by jnilog>");
    }
}

}  // namespace
