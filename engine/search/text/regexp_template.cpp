/*
 * Carries out the template of a rule, either by building a replacement from the captures of the
 * last match or by changing the condition bits. The replacement is read from left to right by
 * small helpers that each cut what they used from the front of the rest. Orders are told apart by
 * their length and a trailing mark, and both kinds end in the same change of bits.
 */
#include "search/text/regexp_template.h"

#include <charconv>

#include "runtime/base/fixed_point.h"
#include "search/text/utf8.h"

namespace zyn {
namespace {

// Places in "COND|hhhh!".
constexpr size_t kOperatorAt = 4;
constexpr size_t kBitsAt = 5;
constexpr size_t kOrderLength = 9;

constexpr uint16_t kBitThatStaysSet = 0x8000;
constexpr std::string_view kDigits = "0123456789";

bool takePrefix(std::string_view& rest, std::string_view prefix) {
    if (!rest.starts_with(prefix)) return false;
    rest.remove_prefix(prefix.size());
    return true;
}

std::string_view takeDigits(std::string_view& rest) {
    const std::string_view digits = rest.substr(0, rest.find_first_not_of(kDigits));
    rest.remove_prefix(digits.size());
    return digits;
}

// Modulo 256.
uint8_t takeCaptureNumber(std::string_view& rest) {
    uint8_t number = 0;
    for (const char digit : takeDigits(rest)) number = static_cast<uint8_t>(number * 10 + (digit - '0'));
    return number;
}

// The sign is consumed even if no digits follow, which gives a shift of 0.
int32_t takeShift(std::string_view& rest) {
    const bool lowers = takePrefix(rest, "-");
    if (!lowers && !takePrefix(rest, "+")) return 0;
    int32_t distance = 0;
    for (const char digit : takeDigits(rest)) distance = saturate32(int64_t{distance} * 10 + (digit - '0'));
    return lowers ? -distance : distance;
}

void appendShifted(HeapString& replacement, std::string_view captured, int32_t shift) {
    if (shift == 0) {
        replacement += captured;
        return;
    }
    for (size_t position = 0; position < captured.size();) {
        const int32_t codePoint = utf8DecodeChar(captured, position);
        if (codePoint == kNoCodePoint) ++position;
        // A shift of -32 turns a, which is 97, into A, which is 65. Results of 0 or less become
        // blanks, and saturating keeps a huge shift from wrapping round.
        const int32_t shifted = saturate32(int64_t{codePoint} + shift);
        appendUtf8(replacement, codePoint != kNoCodePoint && shifted > 0 ? shifted : ' ');
    }
}

}  // namespace

std::optional<HeapString> RegexpTemplate::expand(const regexpMatcher& matcher, std::string_view text,
                                                 size_t maxLength) const {
    HeapString replacement;
    for (std::string_view rest = source_; !rest.empty();) {
        // The digits are read greedily, so \15 means capture 15, while \1\.5 inserts capture 1 and
        // then a 5.
        if (rest.size() > 1 && rest[0] == '\\' && kDigits.find(rest[1]) != kDigits.npos) {
            rest.remove_prefix(1);
            const TextRange captured = matcher.capture(takeCaptureNumber(rest));
            appendShifted(replacement, text.substr(captured.begin, captured.size()), takeShift(rest));
        } else if (!takePrefix(rest, "\\.")) {
            replacement += rest.front();
            rest.remove_prefix(1);
        }
        if (replacement.size() > maxLength) return std::nullopt;
    }
    return replacement;
}

bool RegexpTemplate::actOnMatch(uint16_t& condition) const {
    // The length is tested first because changeCondition reads fixed places in the template.
    return source_.size() == kOrderLength && changeCondition(condition);
}

bool RegexpTemplate::actOnNoMatch(uint16_t& condition) const {
    return source_.size() > kOrderLength && source_[kOrderLength] == '!' && changeCondition(condition);
}

bool RegexpTemplate::changeCondition(uint16_t& condition) const {
    const std::string_view digits = source_.substr(kBitsAt, kOrderLength - kBitsAt);
    // Lower-case digits are refused here, although from_chars would take them. Four checked digits
    // always fit into 16 bits.
    if (replacesText() || digits.find_first_not_of("0123456789ABCDEF") != digits.npos) return false;
    uint16_t bits = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
    // From 0x8007, an order with | and 0010 gives 0x8017, and one with & and 0005 gives 0x8005, as
    // bit 15 survives.
    condition = source_[kOperatorAt] == '|' ? condition | bits : condition & (bits | kBitThatStaysSet);
    return true;
}

}  // namespace zyn
