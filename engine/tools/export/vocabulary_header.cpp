#include "tools/export/vocabulary_header.h"

#include "runtime/base/formatted.h"
#include "runtime/base/heap_map.h"

namespace zyn {
namespace {

// The C library's tests follow the locale.
bool isLowerCase(char character) { return character >= 'a' && character <= 'z'; }
bool isIdentifierCharacter(char character) {
    return isLowerCase(character) || (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') ||
           character == '_';
}

// Compilers take the letters of other scripts.
HeapString spellingOf(std::string_view word) {
    HeapString spelling(word);
    for (char& character : spelling) {
        if (static_cast<uint8_t>(character) < 0x80 && !isIdentifierCharacter(character)) character = 'X';
    }
    return spelling;
}

// A different name for each word. Those that are usable as they stand choose first; in a clash a name gains its id.
HeapVector<HeapString> constantNames(std::span<const std::string_view> words) {
    HeapVector<HeapString> names(words.size());
    HeapSet<HeapString> taken = {"SILENCE", "nota"};
    HeapVector<size_t> unnamed;
    for (size_t i = 0; i < words.size(); ++i) {
        names[i] = spellingOf(words[i]);
        if (names[i] != words[i] || !taken.insert(names[i]).second) unnamed.push_back(i);
    }
    for (const size_t i : unnamed) {
        while (!taken.insert(names[i]).second) names[i] += formatted("_%zu", i + 1);
    }
    return names;
}

}  // namespace

HeapString makeCIdentifier(std::string_view text, LetterCase letterCase) {
    HeapString identifier(text);
    for (char& character : identifier) {
        if (!isIdentifierCharacter(character) && character != '-') character = 'X';
        if (letterCase == LetterCase::kUpper && isLowerCase(character)) character += 'A' - 'a';
    }
    return identifier;
}

void writeVocabularyHeader(OutputFile& header, const char* banner, const char* grammarArrayName,
                           const char* netArrayName, std::span<const std::string_view> words) {
    header.print("/* Speech Recognition HMM Grammar Vocabulary Description file */\n/* %s */\n", banner);

    // The arrays are not of u32, and a multi-layer net's is called dnn_netLabel. Applications expect these lines.
    const HeapString netGuard = makeCIdentifier(netArrayName, LetterCase::kUpper);
    header.print("extern u32 gs_%s;\n", makeCIdentifier(grammarArrayName, LetterCase::kKeep).c_str());
    header.print("#ifndef %s\n#define %s\n", netGuard.c_str(), netGuard.c_str());
    header.print("extern u32 nn_%s;\n#endif\n", makeCIdentifier(netArrayName, LetterCase::kKeep).c_str());

    int id = 0;
    const auto define = [&](const char* name) {
        header.print("#define G_%s_%-25s (%i)\n", grammarArrayName, name, id++);
    };
    define("SILENCE");
    for (const HeapString& name : constantNames(words)) define(name.c_str());
    define("nota");
}

}  // namespace zyn
