/*
 * Finds the stored pronunciations of a word. The first two letters choose a bucket of entries, the
 * entry whose tail equals the remaining letters gives an offset into the byte pool, and from there
 * each variant may link to the next. The lookup compares tails, and the spelling indexes
 * compounds, without range checks of their own, so hasWellFormedDictionary has to accept the model
 * first.
 */
#include "search/pronun/dictionary.h"

#include "search/text/runs.h"

namespace zyn {
namespace {

constexpr size_t kHeadLetters = 2;  // those that choose the bucket
constexpr size_t kVariantHeadBytes = 2;
constexpr int kLongestChain = PronunModel::kClassCount * PronunModel::kSlotCount;  // a longer one must be a loop

// A variant that comes after kLongestChain others is refused, which also ends the walk when links
// form a circle. Symbols are bounded here because spellVariant uses them as indexes.
bool chainIsWellFormed(const PronunModel& model, std::optional<uint32_t> offset) {
    for (int length = 0; offset; ++length) {
        const std::optional<Variant> variant = variantAt(model, offset);
        if (!variant || length == kLongestChain) return false;
        if (!allBelow(variant->symbols, model.phoneCount + model.compoundCount)) return false;
        offset = variant->next;
    }
    return true;
}

}  // namespace

bool hasWellFormedDictionary(const PronunModel& model) {
    for (int32_t entry = 0; entry < model.entryCount; ++entry) {
        const int64_t tailEnd = int64_t{model.tails[entry]} + model.tailLengths[entry];
        // An empty tail may have any offset, since the lookup then never reads it.
        if (model.tailLengths[entry] > 0 && tailEnd > model.bytePoolSize) return false;
        if (!chainIsWellFormed(model, model.variants[entry])) return false;
    }
    return runsFit(model.firstEntrySpan(), model.entryCount);
}

std::optional<uint32_t> exceptionLookup(const PronunModel& model, LetterString letters) {
    if (letters.size() <= kHeadLetters) return std::nullopt;
    // In a one-letter word letters[2] is the closing boundary. With a letterCount of 26, the
    // symbols 3 and 5 give bucket 3 * 27 + 5 = 86.
    const size_t bucket = letters[1] * (model.letterCount + 1) + letters[2];
    if (bucket >= model.bucketCount) return std::nullopt;

    const LetterString word = letters.subspan(1, letters.size() - 2);
    const LetterString tail = word.subspan(std::min(word.size(), kHeadLetters));
    const IndexRun entries = runAt(model.firstEntrySpan(), bucket, model.entryCount);
    for (size_t entry = entries.begin; entry < entries.end; ++entry) {
        // Of entries with the same tail the first wins. Words of one or two letters have an empty
        // tail.
        if (model.tailLengths[entry] != tail.size()) continue;
        if (tail.empty() || std::equal(tail.begin(), tail.end(), model.bytePool + model.tails[entry])) {
            return model.variants[entry];
        }
    }
    return std::nullopt;
}

std::optional<Variant> variantAt(const PronunModel& model, std::optional<uint32_t> offset) {
    if (!offset || int64_t{*offset} + int64_t{kVariantHeadBytes} > model.bytePoolSize) return std::nullopt;
    const uint8_t header = model.bytePool[*offset];
    const size_t symbolCount = model.bytePool[*offset + 1];
    const std::span<const uint8_t> body = model.bytePoolSpan().subspan(*offset + kVariantHeadBytes);
    const bool hasNext = header & PronunModel::kVariantFollows;
    if (body.size() < symbolCount + (hasNext ? PronunModel::kVariantLinkBytes : 0)) return std::nullopt;

    Variant variant{
        .wordClass = static_cast<uint8_t>((header >> PronunModel::kVariantClassShift) % PronunModel::kClassCount),
        .slot = static_cast<uint8_t>(header % PronunModel::kSlotCount),
        .symbols = body.first(symbolCount)};
    // The link follows the symbols, lowest byte first: the bytes 0x10, 0x02, 0x00 give offset 528.
    if (hasNext) variant.next = body[symbolCount] | body[symbolCount + 1] << 8 | body[symbolCount + 2] << 16;
    return variant;
}

HeapString spellVariant(const PronunModel& model, const Variant& variant) {
    HeapString text = ".";
    for (const uint8_t symbol : variant.symbols) {
        text += ' ';
        // Here compounds are numbered after the phones, unlike in the letter rules.
        text += symbol < model.phoneCount ? model.phoneName(symbol)
                                          : model.textAt(model.compounds[symbol - model.phoneCount]);
    }
    text += " .";
    return text;
}

}  // namespace zyn
