#include "search/pronun/ortnorm.h"

#include <optional>

#include "search/text/utf8.h"

namespace zyn {
namespace {

using Bytes = std::span<const uint8_t>;

constexpr uint32_t kHashSeed = 179;
constexpr uint32_t kHashMask = 0xFFFFFF;

// The view of an n-gram table as a hash table with linear probing.
class HashedNgrams {
public:
    HashedNgrams(const OrtLexicon& lexicon, const NgramTable& table) : lexicon_(lexicon), table_(table) {}

    bool isWellFormed() const {
        if (table_.slotCount == 0) return true;
        const int contextBytes = (table_.leftContext + 1 + table_.rightContext) * lexicon_.symbolWidth;
        if (keyWidth() <= 0 || keyWidth() > contextBytes || lexicon_.valueWidth > sizeof(uint32_t)) return false;
        for (size_t entry = 0; entry < entryCount(); ++entry) {
            if (!isEmpty(entry) && valueAt(entry) >= lexicon_.outputPoolSpan().size()) return false;
        }
        return true;
    }

    // The value for the letter at `position` of the symbols, in its context.
    std::optional<uint32_t> lookUp(Bytes symbols, size_t position) const {
        const size_t width = lexicon_.symbolWidth;
        if (table_.slotCount == 0 || position < table_.leftContext) return std::nullopt;
        if ((position + 1 + table_.rightContext) * width > symbols.size()) return std::nullopt;
        return find(symbols.subspan((position - table_.leftContext) * width, keyWidth()));
    }

private:
    static uint32_t hashOf(Bytes key) {
        uint32_t hash = kHashSeed;
        for (const uint8_t byte : key) hash = hash * (byte + 1u) & kHashMask;
        return hash;
    }

    std::optional<uint32_t> find(Bytes key) const {
        const size_t home = hashOf(key) % table_.slotCount;
        if (home >= entryCount()) return std::nullopt;
        for (size_t probe = 0; probe < entryCount(); ++probe) {
            const size_t entry = (home + probe) % entryCount();
            if (isEmpty(entry)) break;
            if (std::ranges::equal(keyAt(entry), key)) return valueAt(entry);
        }
        return std::nullopt;
    }

    int keyWidth() const { return table_.entryWidth - lexicon_.valueWidth; }
    size_t entryCount() const { return table_.areaSpan().size() / table_.entryWidth; }
    Bytes entryAt(size_t entry) const {
        return table_.areaSpan().subspan(entry * table_.entryWidth, table_.entryWidth);
    }
    Bytes keyAt(size_t entry) const { return entryAt(entry).first(keyWidth()); }
    bool isEmpty(size_t entry) const { return std::ranges::max(keyAt(entry)) == 0; }

    uint32_t valueAt(size_t entry) const {
        uint32_t value = 0;
        for (const uint8_t byte : entryAt(entry).last(lexicon_.valueWidth)) value = value << 8 | byte;
        return value;
    }

    const OrtLexicon& lexicon_;
    const NgramTable& table_;
};

void appendSymbol(HeapVector<uint8_t>& symbols, const OrtLexicon& lexicon, int32_t codePoint) {
    const auto alphabet = lexicon.alphabetSpan();
    if (alphabet.empty()) return;
    const auto found = std::lower_bound(alphabet.begin() + 1, alphabet.end(), codePoint);
    if (found == alphabet.end() || *found != codePoint) return;
    auto index = found - alphabet.begin();
    for (int byte = 0; byte < lexicon.symbolWidth; ++byte, index >>= 8) symbols.push_back(static_cast<uint8_t>(index));
}

// The text between two blanks, as keys spell it.
HeapVector<uint8_t> symbolsOf(const OrtLexicon& lexicon, std::string_view text) {
    HeapVector<uint8_t> symbols;
    appendSymbol(symbols, lexicon, ' ');
    forEachCodePoint(text, [&](int32_t codePoint) { appendSymbol(symbols, lexicon, codePoint); });
    appendSymbol(symbols, lexicon, ' ');
    return symbols;
}

void appendOutput(HeapString& result, const OrtLexicon& lexicon, uint32_t offset) {
    forEachCodePoint(textOf(lexicon.outputPoolSpan().subspan(offset)), [&](int32_t index) {
        if (index < lexicon.outputCount) appendUtf8(result, lexicon.outputs[index]);
    });
}

}  // namespace

bool isWellFormed(const OrtLexicon& lexicon) {
    return std::ranges::all_of(lexicon.tableSpan(),
                               [&](const NgramTable& table) { return HashedNgrams(lexicon, table).isWellFormed(); });
}

HeapString ortnormApply(const OrtLexicon& lexicon, std::string_view text) {
    const HeapVector<uint8_t> symbols = symbolsOf(lexicon, text);
    const size_t symbolCount = symbols.empty() ? 0 : symbols.size() / lexicon.symbolWidth;
    HeapString result;
    for (size_t position = 1; position + 1 < symbolCount; ++position) {
        for (const NgramTable& table : lexicon.tableSpan()) {
            const std::optional<uint32_t> offset = HashedNgrams(lexicon, table).lookUp(symbols, position);
            if (!offset) continue;
            appendOutput(result, lexicon, *offset);
            break;
        }
    }
    return result;
}

}  // namespace zyn
