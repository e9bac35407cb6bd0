/*
 * Turns an error status into one line of text by finding its code in a table, whose rows decide
 * whether the status's own message is shown and what closes it off.
 */
#include "search/compile/status_text.h"

namespace zyn {
namespace {

struct StatusText {
    SearchStatus code;
    const char* opening;
    const char* afterMessage = nullptr;  // null when the message is not shown
};

constexpr StatusText kStatusTexts[] = {
    {kStatusOk, "no error"},
    {kStatusBadParameter, "Code parameter error"},
    {kStatusBadUtf8, "UTF-8 decoding error ", ""},
    {kStatusSyntaxError, "expression syntax error", ""},
    {kStatusUndefinedVariable, "undefined variable \"", "\" in grammar."},
    {kStatusUndefinedToken, "undefined token: \"", "\""},
    {kStatusSizeOverflow, "size overflow when creating flat search", ""},
    {kStatusMissingModel, "required model missing in names descriptor: ", ""},
    {kStatusMismatchedBracket, "syntax error, mismatched \"", "\" in grammar."},
    {kStatusInternal1, "internal decoding error 1"},
    {kStatusInternal2, "internal decoding error 2"},
    {kStatusInternal3, "internal decoding error 3"},
    {kStatusInternal4, "internal decoding error 4"},
};

}  // namespace

HeapString grammarErrorText(const errorStatus& status) {
    const StatusText* known = std::ranges::find(kStatusTexts, status.code, &StatusText::code);
    // A code without a row, such as kStatusDuplicateWord, loses its message here even when one was
    // set.
    if (known == std::end(kStatusTexts)) return "Unknown syntax error";

    HeapString text = known->opening;
    // An empty closing text still shows the message, as only a null one hides it: a kStatusBadUtf8
    // status with the message "x" reads "UTF-8 decoding error x".
    if (known->afterMessage) text.append(status.message).append(known->afterMessage);
    return text;
}

}  // namespace zyn
