/*
 * Runs the rules of a set over one text in order, each working on what the earlier ones left
 * behind. The rewriter holds the text and the condition bits together, so an order in one rule can
 * switch later rules on or off. Within a rule the groups take their turns, and each searches the
 * text from its start. A text that grows too long ends the whole run at once.
 */
#include "search/text/regexp_rules.h"

#include "search/text/regexp_template.h"
#include "search/text/runs.h"
#include "search/text/text_limit.h"
#include "search/text/utf8.h"

namespace zyn {
namespace {

constexpr uint16_t kConditionBits = 0x7FFF;
constexpr int kMaxRescansPerGroup = 65535;  // a replacement may match its own pattern for ever

enum class Outcome { kNoEffect, kTookEffect, kTextTooLong };

void blankInvalidBytes(HeapString& text) {
    for (size_t position = 0; position < text.size();) {
        // Decoding steps over a valid character by itself, so only a bad byte needs the increment.
        // Each one becomes a single blank, which keeps the length that was checked before.
        if (utf8DecodeChar(text, position) == kNoCodePoint) text[position++] = ' ';
    }
}

// A text and the condition bits on their way through a rule set.
class Rewriter {
public:
    Rewriter(HeapString& text, regexpMatcher& matcher, uint16_t condition)
        : text_(text), matcher_(matcher), rules_(matcher.rules()), condition_(condition & kConditionBits) {}

    Outcome applyRule(size_t rule) {
        if (!isEnabled(rules_.masks[rule])) return Outcome::kNoEffect;
        const RegexpTemplate action(textOf(rules_.literalPoolSpan().subspan(rules_.templates[rule])));
        const IndexRun groups = runAt(rules_.firstGroupSpan(), rule, rules_.groupCount);
        bool matched = false;
        for (size_t group = groups.begin; group < groups.end; ++group) {
            const Outcome outcome = applyGroup(rule, group, action);
            if (outcome == Outcome::kTextTooLong) return outcome;
            matched |= outcome == Outcome::kTookEffect;
        }
        // The order for a rule without a match changes the condition bits, so it must stay behind
        // the || and run only when no group matched.
        return matched || action.actOnNoMatch(condition_) ? Outcome::kTookEffect : Outcome::kNoEffect;
    }

private:
    // The rescan flag stays in the comparison, so condition bit 15 switches off the conditional rules that rescan.
    bool isEnabled(uint16_t mask) const {
        // A mask of 0x0005 needs bits 0 and 2 both set, and a mask without condition bits lets the
        // rule run regardless.
        const uint16_t required = mask & kConditionBits;
        return required == 0 || (mask & condition_) == required;
    }

    Outcome applyGroup(size_t rule, size_t group, const RegexpTemplate& action) {
        Outcome outcome = Outcome::kNoEffect;
        rescansLeft_ = rules_.masks[rule] & RegexpRules::kRescan ? kMaxRescansPerGroup : 0;
        size_t position = 0;
        while (const std::optional<TextRange> match = matcher_.findMatch(rule, group, text_, position)) {
            outcome = Outcome::kTookEffect;
            if (action.replacesText()) {
                // The room left counts the match as already removed. If the limit were 100, a text
                // of 90 with a match of 5 would allow a replacement of 15. The text never exceeds
                // the limit, so the subtraction cannot wrap.
                const auto replacement = action.expand(matcher_, text_, kMaxTextLength - text_.size() + match->size());
                if (!replacement) return Outcome::kTextTooLong;
                position = replace(*match, *replacement);
            } else {
                action.actOnMatch(condition_);
                position = positionBeyond(*match);
            }
        }
        return outcome;
    }

    // Returns where the search goes on.
    size_t replace(TextRange match, std::string_view replacement) {
        // A replacement equal to its match changes nothing, so the search moves on without using
        // up a rescan.
        if (text_.compare(match.begin, match.size(), replacement) == 0) return positionBeyond(match);
        text_.replace(match.begin, match.size(), replacement);
        if (rescansLeft_ == 0) return match.begin + replacement.size();
        --rescansLeft_;
        // Rescanning resumes at the match, not at the start of the text. Turning "ab" into "b"
        // makes "aab" into "ab", and the search from 1 then finds nothing more.
        return match.begin;
    }

    // After a match that left the text alone. An empty one would be found again at its own end.
    size_t positionBeyond(TextRange match) const {
        return match.size() > 0 ? match.end : nextCharPosition(text_, match.end);
    }

    HeapString& text_;
    regexpMatcher& matcher_;
    const RegexpRules& rules_;
    uint16_t condition_;
    int rescansLeft_ = 0;
};

}  // namespace

std::optional<HeapString> applyRegexpRules(std::string_view text, regexpMatcher& matcher, uint16_t condition,
                                           uint16_t onlyRule, HeapVector<uint16_t>* trace) {
    if (text.size() > kMaxTextLength) return std::nullopt;
    HeapString result(text);
    blankInvalidBytes(result);

    Rewriter rewriter(result, matcher, condition);
    for (uint16_t rule = 0; rule < matcher.rules().ruleCount; ++rule) {
        if (onlyRule != kAllRules && rule != onlyRule) continue;
        const Outcome outcome = rewriter.applyRule(rule);
        if (outcome == Outcome::kTextTooLong) return std::nullopt;
        if (outcome == Outcome::kTookEffect && trace) trace->push_back(rule);
    }
    return result;
}

}  // namespace zyn
