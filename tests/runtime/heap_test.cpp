/*
 * Pins the results of the runtime's base helpers at their limits: heap blocks, bounded copies,
 * fixed-point arithmetic, rounding and the error status. The bounded copies come in two layers:
 * the _s functions take the room as an argument, return a code and log a failure, while the _c
 * functions take the room from the heap block and end the process instead. The tables of cases
 * build a new destination for each row, so rows do not depend on one another.
 */
#include "runtime/base/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "runtime/base/bounded_copy.h"
#include "runtime/base/error_status.h"
#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "support/log_capture.h"

namespace zyn {
namespace {

TEST(Heap, BlocksKnowTheirSizeAndKeepTheirContentWhenResized) {
    // Reallocating null allocates, and a size of 0 is accepted.
    void* block = heapRealloc(nullptr, 0);
    EXPECT_EQ(heapBlockSize(block), 0);
    // "abc" and its NUL fill the 4 bytes exactly. The copy gets no size from the caller, so its
    // destination must be the start of a heap block.
    block = strcpy_c(static_cast<char*>(heapRealloc(block, 4)), "abc");
    const HeapPtr<char> grown(static_cast<char*>(heapRealloc(block, 100000)));
    EXPECT_EQ(heapBlockSize(grown.get()), 100000);
    EXPECT_STREQ(strcat_c(grown.get(), "def"), "abcdef");
    EXPECT_STREQ(strncpy_c(grown.get(), "uvwxyz", 2), "uv");
    const HeapPtr<char> callers(static_cast<char*>(zynMalloc(3)));
    EXPECT_STREQ(static_cast<char*>(memcpy_c(callers.get(), grown.get(), 3)), "uv");
}

TEST(Heap, AnObjectIsFreedThroughAnyOfItsBases) {
    struct First {
        virtual ~First() = default;
    };
    struct Second {
        virtual ~Second() = default;
    };
    struct Both : First, Second {
        explicit Both(bool& flag) : destroyed(flag) {}
        ~Both() override { destroyed = true; }
        bool& destroyed;
    };
    bool destroyed = false;
    // The Second part does not lie at the start of Both, so its address is not the one the heap
    // gave out. Freeing has to find the whole object's start before it reads the block's guard.
    HeapPtr<Second>(makeHeap<Both>(destroyed)).reset();
    EXPECT_TRUE(destroyed);
}

// A real double free would read released memory, so the guards are forged in live memory.
TEST(HeapDeathTest, MisuseEndsTheProcess) {
    // Two words stand before a payload, its size and its guard, so index 2 is where a caller's
    // pointer would point. This guard value marks a freed block.
    uint32_t freed[] = {4, 0xDECEA5ED, 0};
    uint32_t foreign[] = {4, 0, 0};
    EXPECT_DEATH(heapFree(freed + 2), "DBPanic:\n [0-9]{8} [0-9:]{8} Attempt to free already free..ed pointer");
    EXPECT_DEATH((void)heapRealloc(freed + 2, 8), "Unknown heap pointer");
    EXPECT_DEATH(heapFree(foreign + 2), "Unknown heap pointer");
    // The sizes in the messages include the 8 bytes in front of the payload: -8 gives 0, -1 gives
    // 7, and -3 below gives 5.
    EXPECT_DEATH((void)heapAlloc(-8), "Trying to allocate 0 bytes");
    EXPECT_DEATH((void)heapAlloc(-1), "Unable to malloc 7 bytes");
    EXPECT_DEATH((void)heapAlloc(INT32_MAX), "Unable to malloc");
    // Four times 0x40000001 is 0x100000004, which would wrap to 4 in 32 bits. The size helper must
    // not turn an impossible request into a tiny one.
    EXPECT_DEATH((void)heapAlloc(bytesOf<int32_t>(0x40000001)), "Unable to malloc");
    EXPECT_DEATH((void)heapRealloc(heapAlloc(1), -3), "Unable to realloc 5 bytes");
    EXPECT_DEATH(memcpy_c(heapAlloc(4), "abc", 0), "memcpy_s failed, error code 7001");
    EXPECT_DEATH(memcpy_c(nullptr, nullptr, 1), "s1 is NULL");
    EXPECT_DEATH(strcpy_c(static_cast<char*>(heapAlloc(3)), "abc"), "strcpy_s failed, error code 7006");
    // The argument is 299 blanks and an "x". The message is cut, which loses the "x", but the line
    // break is still written.
    EXPECT_DEATH(DBPanic("%300s", "x"), ":[0-9]{2} {238}\n");
}

TEST(BoundedCopy, ResultsAndWhatIsLeftInTheDestination) {
    using namespace std::string_literals;
    struct Case {
        std::function<int(char*)> copy;  // into "ab\0cdefg", of which the last two bytes are never offered
        int code;
        std::string after;
        const char* logged;
    };
    const size_t huge = size_t{1} << 31;
    // After a failure memcpy_s has zeroed all the room it was told of, while the string functions
    // put a NUL in the first byte only and may leave copied characters behind it. Null
    // destinations, zero room and room beyond the limit leave the bytes untouched. The NUL counts
    // against the room: "ab" plus "123" needs 6 and fits, "ab" plus "1234" needs 7 and fails with
    // 7006. Copying onto itself succeeds for memcpy_s and strcpy_s, but strncpy_s calls it an
    // overlap.
    const Case cases[] = {
        {[](char* d) { return memcpy_s(d, 6, "123456", 6); }, 0, "123456fg", ""},
        {[](char* d) { return memcpy_s(d, 6, d, 6); }, 0, "ab\0cdefg"s, ""},
        {[](char* d) { return memcpy_s(d, 3, d + 3, 3); }, 0, "cdecdefg", ""},
        {[](char* d) { return memcpy_s(d, 6, "1234567", 7); }, 7003, "\0\0\0\0\0\0fg"s, "(7003) memcpy_s: smax > dmax"},
        {[](char* d) { return memcpy_s(d, 4, d + 2, 3); }, 7004, "\0\0\0\0defg"s, "overlapping segments"},
        {[](char* d) { return memcpy_s(d, 2, "1", 0); }, 7001, "\0\0\0cdefg"s, "smax is 0"},
        {[&](char* d) { return memcpy_s(d, huge, "1", 1); }, 7003, "ab\0cdefg"s, "dmax exceeds RSIZE_MAX"},
        {[](char*) { return memcpy_s(nullptr, 1, "1", 1); }, 7000, "ab\0cdefg"s, "dest is NULL"},
        {[](char* d) { return strcpy_s(d, 6, "12345"); }, 0, "12345\0fg"s, ""},
        {[](char* d) { return strcpy_s(d, 6, d); }, 0, "ab\0cdefg"s, ""},
        {[](char* d) { return strcpy_s(d, 6, "123456"); }, 7006, "\00023456fg"s, "src longer than dmax"},
        {[](char* d) { return strcpy_s(d + 1, 5, d); }, 7004, "a\0\0cdefg"s, "strcpy_s: overlapping objects"},
        {[](char* d) { return strcpy_s(d, 6, nullptr); }, 7000, "\0b\0cdefg"s, "src is NULL"},
        {[](char* d) { return strcpy_s(d, 0, "1"); }, 7001, "ab\0cdefg"s, "dmax is 0"},
        {[](char* d) { return strcat_s(d, 6, "123"); }, 0, "ab123\0fg"s, ""},
        {[](char* d) { return strcat_s(d, 6, "1234"); }, 7006, "\0b1234fg"s, "not enough space in dest for src"},
        {[](char* d) { return strcat_s(d, 2, "1"); }, 7007, "\0b\0cdefg"s, "unterminated dest string"},
        {[](char* d) { return strcat_s(d, 6, d + 1); }, 7004, "\0b\0cdefg"s, "strcat_s: overlapping objects"},
        {[](char* d) { return strncpy_s(d, 5, "1234567", 4); }, 0, "1234\0efg"s, ""},
        {[](char* d) { return strncpy_s(d, 4, "1234567", 4); }, 7006, "\000234defg"s, "strncpy_s: src longer"},
        {[](char* d) { return strncpy_s(d, 6, d, 1); }, 7004, "\0b\0cdefg"s, "strncpy_s: overlapping objects"},
        {[&](char* d) { return strncpy_s(d, 6, "1", huge); }, 7003, "\0b\0cdefg"s, "slen exceeds RSIZE_MAX"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(&test - cases);
        const test::LogCapture log;
        std::string destination = "ab\0cdefg"s;
        EXPECT_EQ(test.copy(destination.data()), test.code);
        EXPECT_EQ(destination, test.after);
        // A failure logs exactly one line and a success none.
        EXPECT_EQ(log.lines().size(), test.code == 0 ? 0u : 1u);
        EXPECT_TRUE(log.contains(test.logged)) << log.text();
    }
}

TEST(FixedPoint, IsDefinedAtTheEdges) {
    EXPECT_EQ(wrapAdd(INT32_MAX, 1), INT32_MIN);
    // The product is 0x100010000, of which the low 32 bits remain.
    EXPECT_EQ(wrapMul(0x10001, 0x10000), 0x10000);
    // The argument is taken as unsigned; read as -1 it would have stayed -1.
    EXPECT_EQ(saturate16(UINT32_MAX), INT16_MAX);
    EXPECT_EQ(saturate<uint16_t>(-1), 0);
    EXPECT_EQ(roundShift(-3, 1), -1);
    // Adding the rounding 1 to INT32_MAX would overflow 32 bits, yet the result must be 2 to the
    // power 30.
    EXPECT_EQ(roundShift(INT32_MAX, 1), 1 << 30);
    EXPECT_EQ(roundToInt(-2.5), -2);
    EXPECT_EQ(truncateToInt(-1e30), INT32_MIN);
    EXPECT_EQ(truncateToInt(NAN), 0);
}

// Stored tables were made with each of the three roundings, so where they part matters.
TEST(FixedPoint, TheThreeRoundingsPartBelowZero) {
    struct Case {
        double value, halfUp, awayFromZero, halfThenTruncated;
    };
    // Take -2.2: half up floors -1.7 to -2, away from zero gives -2, but truncating -1.7 gives -1.
    // At -2.5 it is rounding away from zero that differs, with -3 against -2.
    const Case cases[] = {
        {2.5, 3, 3, 3},    {2.2, 2, 2, 2},     {0.0, 0, 0, 0},     {-0.4, 0, 0, 0},    {-0.5, 0, -1, 0},
        {-1.0, -1, -1, 0}, {-2.2, -2, -2, -1}, {-2.5, -2, -3, -2}, {-2.7, -3, -3, -2},
    };
    for (const auto& [value, halfUp, awayFromZero, halfThenTruncated] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(roundHalfUp(value), halfUp);
        EXPECT_EQ(roundHalfAwayFromZero(value), awayFromZero);
        EXPECT_EQ(addHalfAndTruncate(value), halfThenTruncated);
        EXPECT_EQ(roundHalfUp(static_cast<float>(value)), static_cast<float>(halfUp));
    }
}

TEST(ErrorStatus, CutsLongMessagesAndMayQuoteItself) {
    errorStatus status;
    statusSet(&status, 3, "%2000s", "");
    EXPECT_EQ(std::strlen(status.message), 1023u);
    statusSet(&status, 4, "inner");
    // The argument lies in the very buffer being written, so the text must be formatted elsewhere
    // before it replaces the old message.
    statusSet(&status, 5, "outer: %s", status.message);
    EXPECT_EQ(status.code, 5);
    EXPECT_STREQ(status.message, "outer: inner");
}

}  // namespace
}  // namespace zyn
