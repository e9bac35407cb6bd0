// The characters of the grammar language. All of them are ASCII, so checked UTF-8 can be scanned byte by byte.
#pragma once

#include "search/graph/status.h"

namespace zyn {

inline constexpr std::string_view kBlanks = " \t\n\r";

constexpr bool isBlank(char character) { return kBlanks.find(character) != kBlanks.npos; }

// A backslash makes the next character ordinary.
inline constexpr char kEscape = '\\';

// The text from its first character that is no blank.
inline std::string_view skipBlanks(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(kBlanks), text.size()));
}

// The place of the first unescaped character that is among the stops; the text's length when there is none.
size_t findUnescaped(std::string_view text, std::string_view stops);

// What follows a word's first '%', or "%%": its tag. Empty for a word that has none.
inline std::string_view tagIn(std::string_view word) {
    const size_t mark = word.find('%');
    if (mark == word.npos) return {};
    return word.substr(mark + (word.substr(mark).starts_with("%%") ? 2 : 1));
}

// False, with the status showing the text from the bad byte on, when it is not UTF-8.
bool checkUtf8(std::string_view text, errorStatus& status);

// These set the status and return false.
[[gnu::format(printf, 2, 3)]] bool syntaxError(errorStatus& status, const char* format, ...);
bool unexpectedCharacter(errorStatus& status, std::string_view rest);
bool missingSemicolon(errorStatus& status);

}  // namespace zyn
