/*
 * Checks the model checksum twice over: as a plain function of bytes and a polynomial, and as the
 * seal at the end of a byte pool, where a null fault means that the pool passes.
 */
#include "search/pronun/model_checksum.h"

#include <gtest/gtest.h>

#include "support/files.h"

namespace zyn {
namespace {

using namespace std::string_view_literals;

test::Bytes bytesOfText(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ModelChecksum, KnownValues) {
    EXPECT_EQ(modelChecksum(bytesOfText("abc"), 0x1021), 0x77D4);
    EXPECT_EQ(modelChecksum(bytesOfText("123456789"), 0x1021), 0xF148);
}

TEST(ModelChecksum, CoversThePoolsTail) {
    // The last four bytes hold the polynomial and then the sum, here 0x1021 and 0xF148, and both
    // may be in either byte order as long as it is the same one.
    const std::pair<std::string_view, bool> cases[] = {
        {"123456789\x21\x10\x48\xF1"sv, true},
        {"123456789\x10\x21\xF1\x48"sv, true},
        {"123456789\x21\x10\xF1\x48"sv, false},
        {"123456788\x21\x10\x48\xF1"sv, false},
        {"anything\0"
         "123456789\x21\x10\x48\xF1"sv,
         true},
        {"anything"
         "123456789\x21\x10\x48\xF1"sv,
         false},
        // A zero begins the region only if it lies before the last twelve bytes.
        {"x\0\0\0\0\0\0abc\x21\x10\xD4\x77"sv, true},
        {"x\0\0\0\0\0abc\x21\x10\xD4\x77"sv, false},
        {"\0\0\0\0\0abc\x21\x10\xD4\x77"sv, true},
        {"\0\0\0\0abc\x21\x10\xD4\x77"sv, false},
        {"anything\0\0\0\0"sv, true},
    };
    for (const auto& [pool, passes] : cases) {
        EXPECT_EQ(checksumFault(bytesOfText(pool)) == nullptr, passes) << testing::PrintToString(pool);
    }
}

}  // namespace
}  // namespace zyn
