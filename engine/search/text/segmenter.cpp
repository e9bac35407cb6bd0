#include "search/text/segmenter.h"

#include <optional>

#include "runtime/base/log.h"
#include "search/text/runs.h"
#include "search/text/text_limit.h"
#include "search/text/utf8.h"

namespace zyn {
namespace {

constexpr int32_t kBlank = ' ';

std::optional<uint16_t> indexOf(int32_t codePoint, const BigramTable& table) {
    const auto codePoints = table.codePointSpan();
    const auto found = std::ranges::lower_bound(codePoints, codePoint);
    if (found == codePoints.end() || *found != codePoint) return std::nullopt;
    return static_cast<uint16_t>(found - codePoints.begin());
}

uint16_t secondIndexOf(uint32_t pair) { return static_cast<uint16_t>(pair); }

int32_t costOf(int32_t first, int32_t second, const BigramTable& table) {
    const std::optional<uint16_t> firstIndex = indexOf(first, table);
    const std::optional<uint16_t> secondIndex = indexOf(second, table);
    if (!firstIndex || !secondIndex) return table.defaultCost;

    const auto pairs = runOf(table.firstPairSpan(), *firstIndex, table.pairSpan());
    const auto pair = std::ranges::lower_bound(pairs, *secondIndex, {}, secondIndexOf);
    if (pair == pairs.end() || secondIndexOf(*pair) != *secondIndex) return table.defaultCost;
    return static_cast<int32_t>(*pair >> BigramTable::kCostShift);
}

bool wordEndsBetween(int32_t first, int32_t second, const BigramTable& table) {
    return first != kBlank &&
           bigramScore(first, second, table) < bigramScore(first, kBlank, table) + bigramScore(kBlank, second, table);
}

}  // namespace

bool isWellFormed(const BigramTable& table) { return runsFit(table.firstPairSpan(), table.pairCount); }

int32_t bigramScore(int32_t first, int32_t second, const BigramTable& table) { return -costOf(first, second, table); }

void segmentTextByBigrams(HeapString& text, const BigramTable& table) {
    HeapString segmented;
    bool gainedBlank = false;
    int32_t previous = kBlank;
    for (size_t position = 0; position < text.size();) {
        const int32_t codePoint = utf8DecodeChar(text, position);
        if (codePoint == kNoCodePoint) {
            logError("UTF-8 Foo\n");
            ++position;
            continue;
        }
        if (wordEndsBetween(previous, codePoint, table)) {
            segmented += ' ';
            gainedBlank = true;
        }
        if (codePoint != 0) appendUtf8(segmented, codePoint);  // an overlong NUL must not turn into the text's end
        previous = codePoint;
    }
    if (gainedBlank && segmented.size() <= kMaxTextLength) text = std::move(segmented);
}

}  // namespace zyn
