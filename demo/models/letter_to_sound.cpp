/*
 * Compiles a word list and letter rules into the arrays and byte pools of a PronunModel. Alphabet
 * first gathers the letters of both and numbers them. ModelCompiler then numbers the phones,
 * stores the dictionary in buckets by the first two letters, and stores the rules grouped by
 * letter, longest context first. Words and rules refer to letters and phones by one-byte numbers,
 * so whatever does not fit raises std::runtime_error. finish() comes last, because the rules may
 * still add phones and strings.
 */
#include "demo/models/letter_to_sound.h"

#include <stdexcept>
#include <unordered_map>

#include "search/text/tokens.h"
#include "search/text/utf8.h"

namespace zyn::demo {
namespace {

using Bytes = std::vector<uint8_t>;
using Offsets = std::vector<uint32_t>;

// No phone can have this number, since addPhone stops at 254.
constexpr uint8_t kSilent = 0xFF;
constexpr size_t kBlankTrailerBytes = 12;  // zeros, which the checksum lets pass
// Multiplication binds tighter than the shift, so this is the number of offsets that a link can
// express: links of two bytes would give 1 << 16 = 65536.
constexpr size_t kMaxBytePoolSize = 1 << 8 * PronunModel::kVariantLinkBytes;
constexpr std::string_view kRuleSigns = "#[]";

void require(bool holds, std::string_view what) {
    if (!holds) throw std::runtime_error("a letter-to-sound model cannot hold " + std::string(what));
}

uint8_t byteCount(size_t count, std::string_view what) {
    require(count <= UINT8_MAX, what);
    return static_cast<uint8_t>(count);
}

// Returns the offset.
uint32_t addToPool(Bytes& pool, const auto& bytes) {
    const auto offset = static_cast<uint32_t>(pool.size());
    pool.insert(pool.end(), bytes.begin(), bytes.end());
    return offset;
}

// A letter's number is its place in the sorted code points, and the number after the last stands
// for the word boundary. The numbers hold only once the constructor is done, as every insertion
// shifts those behind it.
class Alphabet {
public:
    explicit Alphabet(const LetterToSoundSource& source) {
        for (const auto& word : source.words) addLettersOf(word.first);
        for (const LetterRule& rule : source.letterRules) addLettersOf(rule.spelling);
        // At most 255 letters, so that the boundary's number still fits a byte.
        require(codePoints_.size() <= UINT8_MAX, "so many letters");
    }

    uint8_t size() const { return static_cast<uint8_t>(codePoints_.size()); }
    uint8_t boundary() const { return size(); }

    // Brackets are left out, and '#' is the boundary.
    Bytes spell(std::string_view text) const {
        // '#' is never stored, so the search for it runs off the end and yields the boundary. With
        // the letters a, b and c, "#[b]a" becomes 3, 1, 0. Any other character outside the
        // alphabet would give the boundary too.
        Bytes letters;
        forEachCodePoint(text, [&](int32_t codePoint) {
            if (codePoint != '[' && codePoint != ']') letters.push_back(indexOf(codePoint));
        });
        return letters;
    }

    void storeIn(PronunModel& model) const {
        std::vector<uint16_t> low, high;
        for (const int32_t codePoint : codePoints_) {
            low.push_back(static_cast<uint16_t>(codePoint));
            high.push_back(static_cast<uint16_t>(codePoint >> 16));
        }
        assignArray(model.lettersLow, model.letterCount, low);
        // The upper halves are stored only if some code point lies above U+FFFF. U+1F600, for one,
        // splits into 0xF600 and 1.
        if (std::ranges::count(high, 0) < size()) assignArray(model.lettersHigh, model.highLetterCount, high);
    }

private:
    uint8_t indexOf(int32_t codePoint) const {
        return static_cast<uint8_t>(std::ranges::find(codePoints_, codePoint) - codePoints_.begin());
    }

    void addLettersOf(std::string_view text) {
        forEachCodePoint(text, [&](int32_t codePoint) {
            if (std::ranges::count(kRuleSigns, codePoint) > 0 || std::ranges::binary_search(codePoints_, codePoint))
                return;
            // Inserting in order is what keeps the binary search above valid.
            codePoints_.insert(std::ranges::upper_bound(codePoints_, codePoint), codePoint);
        });
    }

    std::vector<int32_t> codePoints_;  // ascending
};

class ModelCompiler {
public:
    explicit ModelCompiler(const LetterToSoundSource& source) : alphabet_(source) {
        // "." must come first to be phone 0. All plain phones must be numbered before the
        // dictionary and the rules, where phonesOf throws on an unknown name.
        addPhone(".");
        for (const std::string& name : source.phones) addPhone(name);
        alphabet_.storeIn(*model_);
        storeDictionary(source.words);
        storeLetterRules(source.letterRules);
    }

    Owned<PronunModel> finish() {
        // These arrays wait until now because storeLetterRules can add compounds, which extend all
        // three.
        assignArray(model_->phoneNames, model_->phoneCount, phoneNames_);
        assignArray(model_->compounds, model_->compoundCount, compounds_);
        assignArray(model_->stringPool, model_->stringPoolSize, stringPool_);
        return std::move(model_);
    }

private:
    // The first two letters are implied by the bucket, so only those after them are kept. The
    // pronunciations are borrowed from the source.
    struct Entry {
        Bytes tail;
        const std::vector<std::string>* pronunciations;
    };

    // What one letter says in one context.
    struct ContextRule {
        Bytes context;
        size_t leftLength;
        uint8_t output;
    };

    uint8_t addPhone(std::string_view name) {
        // The new count must fit a byte, so the highest number is 254 and 255 stays free for
        // kSilent.
        const uint8_t phone = byteCount(phoneNames_.size() + 1, "so many phones") - 1;
        phoneNames_.push_back(addToPool(stringPool_, name));
        stringPool_.push_back('\0');
        phoneNumbers_.emplace(name, phone);
        return phone;
    }

    Bytes phonesOf(std::string_view names) const {
        Bytes phones;
        for (const std::string_view name : splitAt(names, ' ')) {
            const auto phone = phoneNumbers_.find(name);
            if (phone == phoneNumbers_.end()) throw std::runtime_error("unknown phone " + std::string(name));
            phones.push_back(phone->second);
        }
        return phones;
    }

    std::vector<std::vector<Entry>> sortIntoBuckets(const WordList& words) const {
        // The extra column is for words of one letter, whose second letter is the boundary. With
        // just a to z there are 26 * 27 buckets: "a" goes to 0 * 27 + 26 = 26, and "be" to 1 * 27
        // + 4 = 31 with an empty tail.
        const size_t rowLength = alphabet_.size() + 1;
        std::vector<std::vector<Entry>> buckets(alphabet_.size() * rowLength);
        for (const auto& [word, pronunciations] : words) {
            // Rule signs are refused in words, since spell would drop the brackets and take '#'
            // for a boundary.
            require(!word.empty() && word.find_first_of(kRuleSigns) == word.npos, word);
            require(!pronunciations.empty() && pronunciations.size() <= PronunModel::kSlotCount, word);
            Bytes letters = alphabet_.spell(word);
            if (letters.size() == 1) letters.push_back(alphabet_.boundary());
            buckets[letters[0] * rowLength + letters[1]].push_back(
                {{letters.begin() + 2, letters.end()}, &pronunciations});
        }
        return buckets;
    }

    void storeDictionary(const WordList& words) {
        Offsets firstEntry, tails, variants;
        Bytes tailLengths, pool;
        for (const std::vector<Entry>& bucket : sortIntoBuckets(words)) {
            // Noted before the bucket's entries are added, so an empty bucket has the same start
            // as the next one.
            firstEntry.push_back(static_cast<uint32_t>(tails.size()));
            for (const Entry& entry : bucket) {
                tailLengths.push_back(byteCount(entry.tail.size(), "so long a word"));
                // Tails and pronunciations share one pool, and each entry keeps an offset to both.
                tails.push_back(addToPool(pool, entry.tail));
                variants.push_back(addVariants(pool, *entry.pronunciations));
            }
        }
        pool.resize(pool.size() + kBlankTrailerBytes);
        // Links are cut to their byte width as they are written, so a larger pool would hold wrong
        // ones. This throws before any of it is stored.
        require(pool.size() <= kMaxBytePoolSize, "so many words");

        assignArray(model_->firstEntry, model_->bucketCount, firstEntry);
        assignArray(model_->tailLengths, model_->entryCount, tailLengths);
        assignArray(model_->tails, model_->entryCount, tails);
        assignArray(model_->variants, model_->entryCount, variants);
        assignArray(model_->bytePool, model_->bytePoolSize, pool);
    }

    // Returns the offset of the first. Each links to the one right behind it.
    uint32_t addVariants(Bytes& pool, const std::vector<std::string>& pronunciations) const {
        const auto first = static_cast<uint32_t>(pool.size());
        for (uint8_t slot = 0; slot < pronunciations.size(); ++slot) {
            const bool isLast = slot + 1u == pronunciations.size();
            const Bytes phones = phonesOf(pronunciations[slot]);
            // A record is the slot with its flag, the number of phones, the phones, and a link
            // unless it is the last. sortIntoBuckets has already limited the number of slots.
            pool.push_back(isLast ? slot : slot | PronunModel::kVariantFollows);
            pool.push_back(byteCount(phones.size(), "so long a pronunciation"));
            addToPool(pool, phones);
            if (isLast) break;
            // The next record starts right after the link itself. If the link had two bytes and
            // began at 15, it would hold 17. The low byte goes first.
            const size_t next = pool.size() + PronunModel::kVariantLinkBytes;
            for (int byte = 0; byte < PronunModel::kVariantLinkBytes; ++byte) {
                pool.push_back(static_cast<uint8_t>(next >> 8 * byte));
            }
        }
        return first;
    }

    // A rule's output is one symbol. Several phones need a compound, which takes up one of the last phone numbers.
    uint8_t outputSymbolOf(const std::string& names) {
        const Bytes phones = phonesOf(names);
        if (phones.empty()) return kSilent;
        if (phones.size() == 1) return phones.front();
        // A sequence that was seen before reuses its number: "[tio]n" and "[sio]n" both say "S &"
        // and share one compound.
        if (const auto known = phoneNumbers_.find(names); known != phoneNumbers_.end()) return known->second;
        compounds_.push_back(addToPool(stringPool_, phones));
        stringPool_.push_back(PronunModel::kEndOfCompound);
        // The compound is registered under its whole sequence, which is how the lookup above finds
        // it again.
        return addPhone(names);
    }

    // The first of the letters in brackets says the phones, and the others are silent.
    std::vector<std::vector<ContextRule>> sortByLetter(const std::vector<LetterRule>& rules) {
        std::vector<std::vector<ContextRule>> byLetter(alphabet_.size());
        for (const auto& [spelling, phones] : rules) {
            const Bytes context = alphabet_.spell(spelling);
            // Spelling the text before each bracket counts letters rather than bytes, so letters
            // of several UTF-8 bytes are counted right. Without brackets both counts cover the
            // whole text, and the check below refuses the rule.
            const size_t begin = alphabet_.spell(spelling.substr(0, spelling.find('['))).size();
            const size_t end = alphabet_.spell(spelling.substr(0, spelling.find(']'))).size();
            require(begin < end && context.size() <= UINT8_MAX, spelling);
            for (size_t place = begin; place < end; ++place) {
                // The boundary has no list of its own, and would index past the end of byLetter.
                require(context[place] != alphabet_.boundary(), spelling);
                // "[tio]n" gives three rules with the context "tion": t says "S &" with nothing to
                // its left, while i and o are silent with one and two letters to their left.
                byLetter[context[place]].push_back({context, place, place == begin ? outputSymbolOf(phones) : kSilent});
            }
        }
        for (std::vector<ContextRule>& list : byLetter) {
            // Longer contexts go first, so a lone letter, which always fits, ends up behind the
            // special cases. Ties keep the source's order: "c[e]s#" stays ahead of the same
            // spelling made from "C[e]s#".
            std::ranges::stable_sort(list, std::greater(), [](const ContextRule& rule) { return rule.context.size(); });
        }
        return byLetter;
    }

    void storeLetterRules(const std::vector<LetterRule>& rules) {
        Offsets firstRule, contexts;
        std::vector<uint16_t> windows;
        Bytes outputs;
        for (const std::vector<ContextRule>& list : sortByLetter(rules)) {
            // One start per letter, in the alphabet's order, even for a letter without rules.
            firstRule.push_back(static_cast<uint32_t>(outputs.size()));
            for (const ContextRule& rule : list) {
                const size_t length = rule.context.size() > 1 ? rule.context.size() : 0;  // a lone letter always fits
                // Packs two numbers, the letters to the left above and the whole length below. For
                // the o of "[tio]n" these are 2 and 4.
                windows.push_back(static_cast<uint16_t>(rule.leftLength << PronunModel::kLeftContextShift | length));
                contexts.push_back(addToPool(stringPool_, rule.context));
                outputs.push_back(rule.output);
            }
        }
        assignArray(model_->firstRule, model_->letterCount, firstRule);
        // Windows, outputs and contexts run parallel under one ruleCount, so each rule must add to
        // all three.
        assignArray(model_->ruleWindows, model_->ruleCount, windows);
        assignArray(model_->ruleOutputs, model_->ruleCount, outputs);
        assignArray(model_->ruleContexts, model_->ruleCount, contexts);
    }

    Owned<PronunModel> model_ = makeRecord<PronunModel>();
    Alphabet alphabet_;
    std::unordered_map<std::string_view, uint8_t> phoneNumbers_;  // the names stay in the source
    Offsets phoneNames_, compounds_;
    Bytes stringPool_;
};

}  // namespace

Owned<PronunModel> compileLetterToSound(const LetterToSoundSource& source) { return ModelCompiler(source).finish(); }

}  // namespace zyn::demo
