/*
 * Splits a phrase from the front: each part up to a ';' is applied as an option, and what is left
 * is the body, from which a braced pronunciation is cut. Nothing is copied, so the phrase must
 * outlive the result.
 */
#include "jni/phrases/phrase_syntax.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace halvenmoor {
namespace {

constexpr std::pair<char, int32_t PhraseAttributes::*> kAttributeOptions[] = {
    {'a', &PhraseAttributes::paramA},
    {'b', &PhraseAttributes::paramB},
    {'c', &PhraseAttributes::paramC},
    {'d', &PhraseAttributes::delay},
};

std::string_view skipBlanks(std::string_view text) {
    // A text of nothing but blanks gives an empty view, because npos is cut down to the size.
    return text.substr(std::min(text.find_first_not_of(kWhiteSpace), text.size()));
}

void addToAttribute(int32_t& attribute, std::string_view number) {
    // from_chars accepts a minus sign but no plus.
    if (number.starts_with('+')) number.remove_prefix(1);
    int32_t value = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc()) return;
    const int64_t sum = int64_t{value} + (attribute == kUnset ? 0 : attribute);
    // A default of -300 and "a:-200" give -500. The sum is made in 64 bits and kept above kUnset,
    // so no total can pass for an unset attribute.
    attribute = static_cast<int32_t>(std::clamp<int64_t>(sum, kUnset + 1, INT32_MAX));
}

void applyOption(std::string_view option, ParsedPhrase& phrase) {
    const size_t colon = option.find(':');
    if (colon == option.npos) return;
    // front() is safe to call, as the colon found above is not a blank.
    const int letter = std::tolower(static_cast<unsigned char>(skipBlanks(option).front()));
    const std::string_view value = skipBlanks(option.substr(colon + 1));

    if (letter == 's') phrase.substitution = value;
    for (const auto& [attributeLetter, attribute] : kAttributeOptions) {
        if (letter == attributeLetter) addToAttribute(phrase.attributes.*attribute, value);
    }
}

}  // namespace

ParsedPhrase parsePhrase(std::string_view phrase, const PhraseAttributes& defaults) {
    ParsedPhrase parsed{.attributes = defaults};
    for (size_t end = phrase.find(';'); end != phrase.npos; end = phrase.find(';')) {
        applyOption(phrase.substr(0, end), parsed);
        phrase.remove_prefix(end + 1);
    }
    parsed.text = skipBlanks(phrase);

    if (const size_t brace = parsed.text.find('{'); brace != parsed.text.npos && !parsed.isSpecial()) {
        const std::string_view braced = parsed.text.substr(brace + 1);
        // Without a closing brace, the pronunciation runs to the end.
        parsed.pronunciation = braced.substr(0, braced.find('}'));
        parsed.text = parsed.text.substr(0, brace);
    }
    return parsed;
}

}  // namespace halvenmoor
