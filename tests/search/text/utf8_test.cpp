#include "search/text/utf8.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace zyn {
namespace {

std::string encodedByIconv(std::vector<int32_t> codePoints) {
    std::string bytes(4 * codePoints.size(), '\0');
    char* in = reinterpret_cast<char*>(codePoints.data());
    char* out = bytes.data();
    size_t inLeft = bytes.size(), outLeft = bytes.size();
    const iconv_t converter = iconv_open("UTF-8", "UCS-4LE");
    EXPECT_EQ(iconv(converter, &in, &inLeft, &out, &outLeft), 0u);
    iconv_close(converter);
    bytes.resize(bytes.size() - outLeft);
    return bytes;
}

TEST(Utf8, EveryScalarValueEncodesAsIconvDoesAndDecodesBack) {
    std::vector<int32_t> scalars, decoded;
    HeapString encoded;
    for (int32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
        scalars.push_back(codePoint);
        appendUtf8(encoded, codePoint);
    }
    EXPECT_TRUE(std::string_view(encoded) == encodedByIconv(scalars));
    forEachCodePoint(encoded, [&](int32_t codePoint) { decoded.push_back(codePoint); });
    EXPECT_TRUE(decoded == scalars);
}

TEST(Utf8, DecodingIsLenientButNeverPassesTheEnd) {
    const struct {
        std::string_view bytes;
        int32_t codePoint;
        size_t position;
    } cases[] = {
        {"\xC0\xAF", '/', 2},
        {"\xED\xA0\x80", 0xD800, 3},
        {"\xF8\x88\x80\x80\x80", 0x200000, 5},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", 0x7FFFFFFF, 6},
        {"", kNoCodePoint, 0},
        {"\xA9", kNoCodePoint, 0},
        {{"\xC3\xA9", 1}, kNoCodePoint, 0},
        {"\xE2\x82x", kNoCodePoint, 0},
        {"\xFE\x80\x80\x80\x80\x80\x80", kNoCodePoint, 0},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(testing::PrintToString(expected.bytes));
        size_t position = 0;
        EXPECT_EQ(utf8DecodeChar(expected.bytes, position), expected.codePoint);
        EXPECT_EQ(position, expected.position);
    }
}

TEST(Utf8, EncodingWritesAllBytesOrNone) {
    std::string buffer = "..";
    size_t position = 1;
    EXPECT_FALSE(utf8EncodeChar(0xE9, buffer, position));
    EXPECT_TRUE(utf8EncodeChar(kLargestEncodable + 1, buffer, position));
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(buffer, "..");
}

}  // namespace
}  // namespace zyn
