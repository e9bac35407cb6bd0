/*
 * Turns a word's letters into phones by the rules of a model. applyLetterRules makes the list of
 * phones, which placeStress and applyRewriteRules then edit in place, the one by swapping phones
 * for others whose names differ in the stress mark, the other by sliding patterns over the list.
 * They index the model's tables without checking again, so hasWellFormedRules has to accept the
 * model first. Rewrite rules with references outside their pattern pass that check and are skipped
 * when the rules are applied.
 */
#include "search/pronun/letter_rules.h"

#include "search/text/runs.h"

namespace zyn {
namespace {

using Phones = std::span<const uint8_t>;

constexpr size_t kMaxPhonesPerWord = 65535;

// Letter rules.

size_t leftContextOf(const PronunModel& model, size_t rule) {
    return model.ruleWindows[rule] >> PronunModel::kLeftContextShift;
}

size_t contextLengthOf(const PronunModel& model, size_t rule) { return static_cast<uint8_t>(model.ruleWindows[rule]); }

// The context is one run of letters around the position, and may take in the boundary symbols.
// With left 1 and length 3, position 2 compares letters 1 to 3. A rule without a context matches
// everywhere, so no rule after it in its run is reached.
bool ruleMatches(const PronunModel& model, size_t rule, LetterString letters, size_t position) {
    const size_t left = leftContextOf(model, rule);
    const size_t length = contextLengthOf(model, rule);
    if (length == 0) return true;
    // The first test keeps position - left from wrapping below zero.
    if (left > position || position - left + length > letters.size()) return false;
    return std::ranges::equal(letters.subspan(position - left, length),
                              model.stringPoolSpan().subspan(model.ruleContexts[rule], length));
}

// The last compoundCount numbers below phoneCount stand for compounds. With 50 phones and 5
// compounds, symbol 44 is itself a phone, 45 is compound 0, 49 is compound 4, and 50 or more puts
// out nothing.
Phones outputOf(const PronunModel& model, size_t rule) {
    // A reference, because the span returned for a single phone points at it and must outlive this
    // call.
    const uint8_t& symbol = model.ruleOutputs[rule];
    if (symbol >= model.phoneCount) return {};
    const int compound = symbol + model.compoundCount - model.phoneCount;
    if (compound < 0) return {&symbol, 1};
    const Phones rest = model.stringPoolSpan().subspan(model.compounds[compound]);
    return rest.first(std::ranges::find(rest, PronunModel::kEndOfCompound) - rest.begin());
}

bool letterRuleIsWellFormed(const PronunModel& model, size_t rule) {
    const uint64_t length = contextLengthOf(model, rule);
    return (length == 0 || model.ruleContexts[rule] + length <= model.stringPoolSpan().size()) &&
           allBelow(outputOf(model, rule), model.phoneCount);
}

// Stress. It is the last character of a phone's name, unless a '+' stands before that.

constexpr std::string_view kPrimary = "1";
constexpr std::string_view kSecondary = "2";

// "A1" bears a primary stress, "A+1" does not. An empty name fails the first test, so the substr
// length cannot wrap.
bool hasStress(std::string_view name, std::string_view stress) {
    return name.ends_with(stress) && !name.substr(0, name.size() - 1).ends_with('+');
}

std::string_view withoutStress(std::string_view name) { return name.substr(0, name.size() - 1); }

// Changes the phone to the one named stem + stress, if there is one.
bool rename(const PronunModel& model, uint8_t& phone, std::string_view stem, std::string_view stress) {
    // The whole name must equal stem + stress. Where none does, the phone stays as it was.
    for (uint8_t other = 0; other < model.phoneCount; ++other) {
        const std::string_view name = model.phoneName(other);
        if (!name.starts_with(stem) || name.substr(stem.size()) != stress) continue;
        phone = other;
        return true;
    }
    return false;
}

// Returns whether there was a primary stress at all.
bool demoteLaterPrimaries(const PronunModel& model, PhoneList& phones) {
    bool seenPrimary = false;
    for (uint8_t& phone : phones) {
        const std::string_view name = model.phoneName(phone);
        // The exchange yields false for the first primary, which is thus left alone, and true for
        // those after it.
        if (!hasStress(name, kPrimary) || !std::exchange(seenPrimary, true)) continue;
        // A1 B1 becomes A1 B2, or A1 B where no B2 exists. If B is missing too, the second primary
        // stays.
        if (!rename(model, phone, withoutStress(name), kSecondary)) rename(model, phone, withoutStress(name), "");
    }
    return seenPrimary;
}

// Returns whether there was a secondary stress at all.
bool promoteFirstSecondary(const PronunModel& model, PhoneList& phones) {
    for (uint8_t& phone : phones) {
        const std::string_view name = model.phoneName(phone);
        if (!hasStress(name, kSecondary)) continue;
        // The result is not looked at: a secondary without a primary counterpart stays, and still
        // counts as found.
        rename(model, phone, withoutStress(name), kPrimary);
        return true;
    }
    return false;
}

void stressFirstVowel(const PronunModel& model, PhoneList& phones) {
    for (uint8_t& phone : phones) {
        const std::string_view name = model.phoneName(phone);
        // A vowel is known by there being a phone with its name plus "1". Other phones fail to be
        // renamed, and the search goes on.
        if (!name.starts_with('.') && rename(model, phone, name, kPrimary)) return;
    }
}

// Rewrite rules.

std::optional<size_t> placeNamedByMember(uint8_t member) {
    // Members above kLastClassPhone count places in the window from the top down: 255 is place 0,
    // 254 is place 1.
    return member > PronunModel::kLastClassPhone ? std::optional<size_t>(UINT8_MAX - member) : std::nullopt;
}

std::optional<size_t> placeNamedBySymbol(uint16_t symbol) {
    if (!(symbol & PronunModel::kWindowReference)) return std::nullopt;
    return symbol & ~PronunModel::kWindowReference;
}

class RewriteRule {
public:
    RewriteRule(const PronunModel& model, size_t rule) : model_(model) {
        const std::span<const uint16_t> symbols = model.rewriteSymbolSpan();
        const IndexRun whole = runAt(model.rewritePatternSpan(), rule, symbols.size());
        // A rule's symbols are its pattern followed by its replacement. Clamping keeps the split
        // within the rule's own run: for a run from 10 to 15 split at 13, the pattern is 10 to 12
        // and the replacement 13 and 14.
        const size_t split = std::clamp<size_t>(model.rewriteReplacements[rule], whole.begin, whole.end);
        pattern_ = IndexRun{whole.begin, split}.of(symbols);
        replacement_ = IndexRun{split, whole.end}.of(symbols);
    }

    bool isWellFormed() const {
        const auto exists = [&](uint16_t symbol) { return placeNamedBySymbol(symbol) || symbol < model_.phoneCount; };
        return allBelow(pattern_, model_.classCount) && std::ranges::all_of(replacement_, exists);
    }

    // A rule without a pattern, or with a reference beyond it, is passed over.
    bool isUsable() const {
        // Such a place would be read beyond the window in matches or replacementFor. An empty
        // pattern would match at every position.
        const auto isOutside = [&](std::optional<size_t> place) { return place && *place >= pattern_.size(); };
        const auto classLooksOutside = [&](uint16_t phoneClass) {
            return std::ranges::any_of(membersOf(phoneClass), isOutside, placeNamedByMember);
        };
        return !pattern_.empty() && std::ranges::none_of(pattern_, classLooksOutside) &&
               std::ranges::none_of(replacement_, isOutside, placeNamedBySymbol);
    }

    // The window moves on by one phone even after a match, so it sees part of the replacement again.
    bool slideOver(PhoneList& phones) const {
        for (size_t position = 0; position + pattern_.size() <= phones.size(); ++position) {
            const Phones window = Phones(phones).subspan(position, pattern_.size());
            if (!matches(window)) continue;
            // Copied out before the erase, since the window is a view of the list being changed.
            const PhoneList replacement = replacementFor(window);
            const auto gap = phones.erase(phones.begin() + position, phones.begin() + position + pattern_.size());
            phones.insert(gap, replacement.begin(), replacement.end());
            // A rule that turns A into A A matches its own output at each step, so the list grows
            // as fast as the window moves. This limit is what ends that loop. The list is left
            // overlong on failure.
            if (phones.size() > kMaxPhonesPerWord) return false;
        }
        return true;
    }

private:
    Phones membersOf(uint16_t phoneClass) const {
        return runOf(model_.firstClassMemberSpan(), phoneClass, model_.stringPoolSpan());
    }

    // Each phone must be a member of the class at its place, or equal the phone at a place that
    // the class refers to. A class with the single member 255, second in a pattern, matches only a
    // repeat of the first phone.
    bool matches(Phones window) const {
        return std::ranges::equal(pattern_, window, [&](uint16_t phoneClass, uint8_t phone) {
            return std::ranges::any_of(membersOf(phoneClass), [&](uint8_t member) {
                const std::optional<size_t> place = placeNamedByMember(member);
                return phone == (place ? window[*place] : member);
            });
        });
    }

    PhoneList replacementFor(Phones window) const {
        PhoneList phones;
        for (const uint16_t symbol : replacement_) {
            const std::optional<size_t> place = placeNamedBySymbol(symbol);
            phones.push_back(place ? window[*place] : static_cast<uint8_t>(symbol));
        }
        return phones;
    }

    const PronunModel& model_;
    std::span<const uint16_t> pattern_;  // class numbers
    std::span<const uint16_t> replacement_;
};

}  // namespace

bool hasWellFormedRules(const PronunModel& model) {
    // The runs are checked first, because the checks of single rules below read through them.
    if (!runsFit(model.firstRuleSpan(), model.ruleCount) ||
        !runsFit(model.rewritePatternSpan(), model.rewriteSymbolCount) ||
        !runsFit(model.rewriteReplacementSpan(), model.rewriteSymbolCount) ||
        !runsFit(model.firstClassMemberSpan(), model.stringPoolSize)) {
        return false;
    }
    for (int32_t rule = 0; rule < model.ruleCount; ++rule) {
        if (!letterRuleIsWellFormed(model, rule)) return false;
    }
    for (size_t rule = 0; rule < model.rewriteCount; ++rule) {
        if (!RewriteRule(model, rule).isWellFormed()) return false;
    }
    return true;
}

PhoneList applyLetterRules(const PronunModel& model, LetterString letters, uint16_t* contextTotal) {
    PhoneList phones{PronunModel::kBoundaryPhone};
    // Moves on by one letter whatever the length of the context that matched. A letter that no
    // rule matches adds no phone.
    for (size_t position = 1; position + 1 < letters.size(); ++position) {
        const IndexRun rules = runAt(model.firstRuleSpan(), letters[position], model.ruleCount);
        for (size_t rule = rules.begin; rule < rules.end; ++rule) {
            if (!ruleMatches(model, rule, letters, position)) continue;
            std::ranges::copy(outputOf(model, rule), std::back_inserter(phones));
            // Added to what the caller's variable holds already, so it needs a starting value.
            if (contextTotal) *contextTotal += static_cast<uint16_t>(contextLengthOf(model, rule));
            break;
        }
    }
    // Without any output the result is the opening boundary alone.
    if (phones.size() > 1) phones.push_back(PronunModel::kBoundaryPhone);
    return phones;
}

bool marksStress(const PronunModel& model) {
    return std::ranges::any_of(model.phoneNameSpan(),
                               [&](uint32_t name) { return model.textAt(name).ends_with(kPrimary); });
}

void placeStress(const PronunModel& model, PhoneList& phones) {
    // Each step runs only if the one before found no stress of its kind, so a word with a primary
    // stress keeps its secondary ones as they are.
    if (!demoteLaterPrimaries(model, phones) && !promoteFirstSecondary(model, phones)) stressFirstVowel(model, phones);
}

bool applyRewriteRules(const PronunModel& model, PhoneList& phones) {
    for (size_t index = 0; index < model.rewriteCount; ++index) {
        const RewriteRule rule(model, index);
        // Every rule works on what the rules before it left. The first one to make the word too
        // long stops the rest.
        if (rule.isUsable() && !rule.slideOver(phones)) return false;
    }
    return true;
}

}  // namespace zyn
