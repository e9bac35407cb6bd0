/*
 * Scans grammar text for stops and malformed UTF-8, and turns each fault into a status text and a
 * false result, so a caller can report and fail in one return statement.
 */
#include "search/grammar/syntax.h"

#include "runtime/base/formatted.h"
#include "search/text/utf8.h"

namespace zyn {

size_t findUnescaped(std::string_view text, std::string_view stops) {
    size_t position = 0;
    while (position < text.size() && stops.find(text[position]) == stops.npos) {
        // With ";" as the stop, "a\;b;" goes 0, 1, 3, 4 and gives 4.
        position += text[position] == kEscape ? 2 : 1;
    }
    // A backslash as the last character carries the position one past the end.
    return std::min(position, text.size());
}

bool checkUtf8(std::string_view text, errorStatus& status) {
    size_t position = 0;
    while (utf8DecodeChar(text, position) != kNoCodePoint) continue;
    // The loop ends alike at the text's end and at a bad byte; only the position tells them apart.
    return position == text.size() || statusSetText(status, kStatusBadUtf8, text.substr(position));
}

bool syntaxError(errorStatus& status, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const HeapString message = formattedV(format, arguments);
    va_end(arguments);
    return statusSetText(status, kStatusSyntaxError, message);
}

// The rest must not be empty, as its first character is read.
bool unexpectedCharacter(errorStatus& status, std::string_view rest) {
    return syntaxError(status, "Did not expect \"%c\" at \"%s\"", rest.front(), HeapString(rest).c_str());
}

bool missingSemicolon(errorStatus& status) { return syntaxError(status, "No ending \";\""); }

}  // namespace zyn
