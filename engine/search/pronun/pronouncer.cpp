#include "search/pronun/pronouncer.h"

#include "search/pronun/letter_rules.h"
#include "search/pronun/ortnorm.h"
#include "search/text/regexp_rules.h"
#include "search/text/runs.h"
#include "search/text/utf8.h"

namespace zyn {
namespace {

constexpr uint8_t kAnyClass = 0;

struct TagClass {
    std::string_view prefix;
    uint8_t wordClass;
};

constexpr TagClass kTagClasses[] = {{"adj", 2},  {"adv", 4}, {"pre", 5}, {"pro", 6}, {"exp", 10}, {"art", 11},
                                    {"par", 12}, {"c", 9},   {"d", 8},   {"i", 7},   {"n", 3},    {"v", 1}};

uint8_t classOfTag(std::string_view tag) {
    for (const TagClass& entry : kTagClasses) {
        if (tag.starts_with(entry.prefix)) return entry.wordClass;
    }
    return kAnyClass;
}

// A tab or a carriage return is an unknown letter within its word.
bool separatesWords(int32_t codePoint) {
    return codePoint == ' ' || codePoint == '\n' || codePoint == '\v' || codePoint == '\f';
}

HeapVector<std::string_view> wordsOf(std::string_view text) {
    HeapVector<std::string_view> words;
    size_t wordBegin = 0;
    for (size_t position = 0; position <= text.size();) {
        size_t next = position;
        const int32_t codePoint = utf8DecodeChar(text, next);
        if (codePoint == kNoCodePoint) ++next;
        if (position == text.size() || separatesWords(codePoint)) {
            if (position > wordBegin) words.push_back(text.substr(wordBegin, position - wordBegin));
            wordBegin = next;
        }
        position = next;
    }
    return words;
}

std::optional<uint8_t> letterIndexOf(const PronunModel& model, int32_t codePoint) {
    for (uint8_t letter = 0; letter < model.letterCount; ++letter) {
        const int32_t high = model.highLetterCount > 0 ? model.lettersHigh[letter] : 0;
        if ((high << 16 | model.lettersLow[letter]) == codePoint) return letter;
    }
    return std::nullopt;
}

// The variants of one class by slot; a slot that none of them claims is empty.
HeapVector<HeapString> spellVariants(const PronunModel& model, std::optional<uint32_t> first, uint8_t wordClass) {
    HeapVector<HeapString> slots;
    for (auto variant = variantAt(model, first); variant; variant = variantAt(model, variant->next)) {
        if (variant->wordClass != wordClass) continue;
        if (slots.size() <= variant->slot) slots.resize(variant->slot + 1);
        slots[variant->slot] = spellVariant(model, *variant);
    }
    return slots;
}

void appendAlternatives(HeapString& phrase, std::span<const HeapString> alternatives) {
    if (!phrase.empty()) phrase += ' ';
    if (alternatives.size() > 1) phrase += '(';
    phrase += alternatives.front();
    for (const HeapString& other : alternatives.subspan(1)) phrase.append(" | ").append(other);
    if (alternatives.size() > 1) phrase += ')';
}

int32_t packedClassesOf(const PronunModel& model, uint32_t firstVariant) {
    constexpr size_t kMaxClasses = 7;
    constexpr int kBitsPerClass = 4;

    HeapVector<uint8_t> classes;
    const auto add = [&](uint8_t wordClass) {
        if (classes.size() < kMaxClasses && std::ranges::count(classes, wordClass) == 0) classes.push_back(wordClass);
    };
    for (auto variant = variantAt(model, firstVariant); variant; variant = variantAt(model, variant->next)) {
        add(variant->wordClass);
    }
    add(kAnyClass);

    int32_t packed = 0;
    for (const uint8_t wordClass : classes) packed = packed << kBitsPerClass | wordClass;
    return packed | static_cast<int32_t>(classes.size()) << kMaxClasses * kBitsPerClass;
}

}  // namespace

bool isWellFormed(const PronunModel& model) {
    return model.phoneCount > 0 && (model.highLetterCount == 0 || model.highLetterCount >= model.letterCount) &&
           allBelow(model.phoneNameSpan(), model.stringPoolSize) &&
           allBelow(model.compoundSpan(), model.stringPoolSize) && hasWellFormedDictionary(model) &&
           hasWellFormedRules(model);
}

pronouncer::pronouncer(const PronunModel& model, const RegexpRules* rules, const OrtLexicon* lexicon)
    : model_(model), lexicon_(lexicon), marksStress_(marksStress(model)) {
    if (rules) matcher_.emplace(*rules);
}

std::optional<HeapString> pronouncer::pronouncePhrase(std::string_view text, const PronounceOptions& options) {
    const std::optional<HeapString> respelled = respell(text);
    if (!respelled) return std::nullopt;
    const HeapVector<std::string_view> words = wordsOf(*respelled);
    if (words.empty()) return std::nullopt;

    HeapString phrase;
    for (const std::string_view word : words) {
        HeapVector<HeapString> alternatives = pronounceWord(word, options);
        if (alternatives.empty()) return std::nullopt;
        if (options.maxAlternatives > 0 && alternatives.size() > options.maxAlternatives) {
            alternatives.resize(options.maxAlternatives);
        }
        appendAlternatives(phrase, alternatives);
    }
    return phrase;
}

HeapVector<HeapString> pronouncer::pronounceWord(std::string_view word, const PronounceOptions& options) {
    const auto letters = lettersToIndices(word, options.reportUnknownLetters);
    if (!letters) return {};

    const std::optional<uint32_t> firstVariant = exceptionLookup(model_, *letters);
    HeapVector<HeapString> slots = spellVariants(model_, firstVariant, classOfTag(options.tag));
    if (slots.empty()) slots = spellVariants(model_, firstVariant, kAnyClass);
    if (slots.empty()) slots.resize(1);

    // A dictionary saves room by leaving out the variant that the letter rules give anyway.
    for (HeapString& slot : slots) {
        if (!slot.empty()) continue;
        std::optional<HeapString> byRule = lettersToPhones(*letters, options.contextTotal);
        if (!byRule) return {};
        slot = std::move(*byRule);
    }
    return slots;
}

int32_t pronouncer::wordTagClasses(std::string_view word, bool reportUnknownLetters) {
    std::optional<HeapString> respelled = respell(word);
    if (!respelled) return -1;
    std::erase(*respelled, ' ');
    const auto letters = lettersToIndices(*respelled, reportUnknownLetters);
    if (!letters) return -1;
    const std::optional<uint32_t> firstVariant = exceptionLookup(model_, *letters);
    return firstVariant ? packedClassesOf(model_, *firstVariant) : 0;
}

std::optional<HeapString> pronouncer::respell(std::string_view text) {
    HeapString respelled = lexicon_ ? ortnormApply(*lexicon_, text) : HeapString(text);
    if (matcher_) return applyRegexpRules(respelled, *matcher_, 0);
    return respelled;
}

std::optional<HeapVector<uint8_t>> pronouncer::lettersToIndices(std::string_view word, bool reportUnknownLetters) {
    const uint8_t boundary = model_.letterCount;
    HeapVector<uint8_t> letters{boundary};
    for (size_t position = 0; position < word.size();) {
        const size_t begin = position;
        const int32_t codePoint = utf8DecodeChar(word, position);
        if (codePoint == kNoCodePoint) {
            lastError_ = {LetterError::kInvalidUtf8, HeapString(word.substr(begin))};
            return std::nullopt;
        }
        if (const std::optional<uint8_t> letter = letterIndexOf(model_, codePoint)) {
            letters.push_back(*letter);
        } else if (reportUnknownLetters) {
            lastError_ = {LetterError::kUnknownLetter, HeapString(word.substr(begin, position - begin))};
            return std::nullopt;
        }
    }
    letters.push_back(boundary);
    return letters;
}

std::optional<HeapString> pronouncer::lettersToPhones(LetterString letters, uint16_t* contextTotal) const {
    PhoneList phones = applyLetterRules(model_, letters, contextTotal);
    if (marksStress_) placeStress(model_, phones);
    if (!applyRewriteRules(model_, phones)) return std::nullopt;

    // The text opens with the boundary even if a rewrite took it away.
    const bool opensWithBoundary = !phones.empty() && phones.front() == PronunModel::kBoundaryPhone;
    HeapString text(model_.phoneName(PronunModel::kBoundaryPhone));
    for (const uint8_t phone : std::span(phones).subspan(opensWithBoundary ? 1 : 0)) {
        text.append(" ").append(model_.phoneName(phone));
    }
    return text;
}

}  // namespace zyn
