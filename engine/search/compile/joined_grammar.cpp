/*
 * Copies each grammar into one text and puts a prefix on its definition names and `$` references,
 * so that equal names from different grammars don't clash. The last name defined in a grammar is
 * taken as its root, and a closing definition joins the roots as alternatives. Grammars `a = yes;`
 * and `b = no;` end with `gramTot__ = $gram0__a | $gram1__b;`.
 */
#include "search/compile/joined_grammar.h"

#include <string_view>

#include "runtime/base/formatted.h"

namespace zyn {
namespace {

constexpr std::string_view kBlanks = " \t\n\r";
constexpr std::string_view kNameEnders = " \t\n\r=";

// Appends the definitions with their names prefixed, and answers the name of the last.
HeapString appendDefinitions(HeapString& text, std::string_view grammar, const HeapString& prefix) {
    HeapString root;
    bool atStatementStart = true;
    for (size_t at = 0; at < grammar.size(); ++at) {
        const char character = grammar[at];
        if (character == ';') {
            text += ";\n";
            atStatementStart = true;
            continue;
        }
        // Blanks before a name are copied but leave the statement start pending, so text after the
        // last semicolon that is only blanks doesn't replace the root.
        if (atStatementStart && kBlanks.find(character) == kBlanks.npos) {
            atStatementStart = false;
            const bool isMarked = character == '$';  // a definition may spell its name like a reference
            const std::string_view rest = grammar.substr(at + isMarked);
            root.assign(prefix).append(rest.substr(0, rest.find_first_of(kNameEnders)));
            // A marked name gets its prefix below, after its `$` is copied; adding it here too
            // would double it.
            if (!isMarked) text += prefix;
        }
        text += character;
        if (character == '$') text += prefix;
        // The escaped character is copied along with its backslash, so an escaped semicolon ends
        // no statement and an escaped `$` gets no prefix.
        if (character == '\\' && at + 1 < grammar.size()) text += grammar[++at];
    }
    return root;
}

}  // namespace

HeapString buildIncrementalGrammarText(std::span<const char* const> grammars) {
    HeapString text;
    HeapString roots;
    for (unsigned index = 0; index < grammars.size(); ++index) {
        const HeapString prefix = grammars.size() > 1 ? formatted("gram%u__", index) : HeapString();
        const HeapString root = appendDefinitions(text, grammars[index] ? grammars[index] : "", prefix);
        if (!root.empty()) roots.append(roots.empty() ? "$" : " | $").append(root);
    }
    return text + "gramTot__ = " + roots + ";\n";
}

}  // namespace zyn
