/*
 * Turns a pronouncing dictionary and built-in tables into the word list, letter rules and text
 * rules of an English model. readEnglishDictionary parses line by line and merges the entries of a
 * word, then adds younger words. englishSource takes that list over, and adds the phone names and
 * the letter rules with their wildcards written out. englishNormalisation stands apart, and yields
 * a list of rules whose order matters.
 */
#include "demo/models/english.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

#include "demo/models/phone_set.h"

namespace zyn::demo {
namespace {

struct Spelled {
    const char* spelling;
    const char* phones;
};

// The phones are written with the names that phonesOf returns, not in the dictionary's notation,
// because they go into the word list unconverted.
constexpr Spelled kYoungerWords[] = {
    {"bluetooth", "b l u t u T"},   {"email", "i: m ei l"}, {"halvenmoor", "h @ l v & n m U r"},
    {"playlist", "p l ei l I s t"}, {"tv", "t i: v i:"},    {"unmute", "^ n m j u t"},
    {"wifi", "w aI f aI"},
};

// C and V stand for each consonant and each vowel. There is no rule for the apostrophe, which keeps it out of the
// alphabet: the engine then skips it, and finds "don't" under "dont", as the dictionary has it.
// clang-format off
constexpr Spelled kLetterRules[] = {
    {"[a]", "@"}, {"[a]#", "&"}, {"[a]Ce#", "ei"}, {"[a]Ces#", "ei"}, {"[a]Ced#", "ei"}, {"[a]Cing#", "ei"},
    {"[a]tion", "ei"}, {"[ai]", "ei"}, {"[ay]", "ei"}, {"[au]", ">"}, {"[aw]", ">"}, {"[a]r", "A"}, {"[a]ll#", ">"},
    {"C[a]l#", "&"}, {"C[a]n#", "&"}, {"[a]ble#", "&"},
    {"[b]", "b"}, {"[bb]", "b"}, {"m[b]#", ""},
    {"[c]", "k"}, {"[cc]", "k"}, {"[ck]", "k"}, {"[ch]", "tS"}, {"[c]e", "s"}, {"[c]i", "s"}, {"[c]y", "s"},
    {"[d]", "d"}, {"[dd]", "d"}, {"[d]ge", ""},
    {"[ee]", "i:"}, {"[ea]", "i:"}, {"[ei]", "ei"}, {"[er]", "3r"}, {"[ew]", "u"}, {"[ey]#", "i:"}, {"[e]", "E"},
    {"[e]#", ""}, {"#C[e]#", "i:"}, {"t[e]d#", "I"}, {"d[e]d#", "I"}, {"C[e]d#", ""}, {"s[e]s#", "I"},
    {"c[e]s#", "I"}, {"C[e]s#", ""}, {"C[e]n#", "&"}, {"C[e]l#", "&"}, {"[e]nt#", "&"},
    {"[f]", "f"}, {"[ff]", "f"},
    {"[g]", "g"}, {"[gg]", "g"}, {"[g]e#", "dZ"}, {"[g]y", "dZ"}, {"V[gh]", ""}, {"#[gh]", "g"},
    {"V[h]#", ""}, {"[h]", "h"},
    {"[i]", "I"}, {"[i]#", "i:"}, {"[i]Ce#", "aI"}, {"[i]Ces#", "aI"}, {"[i]Ced#", "aI"}, {"[i]gh", "aI"},
    {"[ie]", "i:"}, {"[i]a", "i:"}, {"[i]o", "i:"}, {"[ir]C", "3r"},
    {"[j]", "dZ"},
    {"[k]", "k"}, {"#[k]n", ""},
    {"[l]", "l"}, {"[ll]", "l"}, {"b[l]e#", "& l"}, {"t[l]e#", "& l"}, {"d[l]e#", "& l"}, {"p[l]e#", "& l"},
    {"[m]", "m"}, {"[mm]", "m"},
    {"[n]", "n"}, {"[nn]", "n"}, {"[ng]", "N"}, {"[n]k", "N"},
    {"[o]", "A"}, {"[o]#", "oU"}, {"[o]CV", "oU"}, {"[o]ld", "oU"}, {"[oa]", "oU"}, {"[oo]", "u"}, {"[oo]k", "U"},
    {"[oi]", ">i"}, {"[oy]", ">i"}, {"[ou]", "aU"}, {"[ou]s#", "&"}, {"[ow]", "aU"}, {"[ow]#", "oU"}, {"[o]r", ">"},
    {"[o]re#", ">"}, {"C[o]n#", "&"},
    {"[p]", "p"}, {"[pp]", "p"}, {"[ph]", "f"},
    {"[q]", "k"}, {"[qu]", "k w"},
    {"[r]", "r"}, {"[rr]", "r"},
    {"[s]", "s"}, {"[ss]", "s"}, {"[sh]", "S"}, {"[sch]", "S"}, {"[s]#", "z"}, {"[ss]#", "s"}, {"t[s]#", "s"},
    {"k[s]#", "s"}, {"p[s]#", "s"}, {"u[s]#", "s"}, {"[sio]n", "S &"},
    {"[t]", "t"}, {"[tt]", "t"}, {"[th]", "T"}, {"[t]ch", ""}, {"[tio]n", "S &"}, {"[ture]#", "tS 3r"},
    {"[u]", "^"}, {"[u]#", "u"}, {"[u]CV", "u"}, {"[ue]", "u"}, {"[ur]", "3r"},
    {"[v]", "v"},
    {"[w]", "w"}, {"[wh]", "w"}, {"#[w]r", ""},
    {"[x]", "k s"}, {"#[x]", "z"},
    {"[y]", "I"}, {"[y]#", "i:"}, {"#[y]", "j"}, {"[y]Ce#", "aI"},
    {"[z]", "z"}, {"[zz]", "z"},
};
// clang-format on

void addLetterRule(std::vector<LetterRule>& rules, std::string spelling, const char* phones) {
    // Replaces the first wildcard by each letter in turn and recurses for the next one. "[a]Ce#"
    // becomes 16 rules, and "[o]CV" becomes 16 * 5 = 80. Capital C and V are thus reserved, and C
    // does not cover j, q, w, x or y.
    const size_t wildcard = spelling.find_first_of("CV");
    if (wildcard == spelling.npos) return rules.push_back({spelling, phones});
    for (const char letter : std::string_view(spelling[wildcard] == 'C' ? "bcdfghklmnprstvz" : "aeiou")) {
        // The choice of letters was made once, before the loop, so overwriting the wildcard here
        // does not disturb it.
        spelling[wildcard] = letter;
        addLetterRule(rules, spelling, phones);
    }
}

// The next run of letters: all else in a dictionary line is punctuation and stress.
std::string_view takeToken(std::string_view& line) {
    constexpr std::string_view kSeparators = "\"() 01";
    // With nothing but separators left, the search returns npos. Clamping it to the size empties
    // the line, and the empty token tells callers that the line is used up.
    line.remove_prefix(std::min(line.find_first_not_of(kSeparators), line.size()));
    const std::string_view token = line.substr(0, line.find_first_of(kSeparators));
    line.remove_prefix(token.size());
    return token;
}

std::string phonesOf(std::string_view syllables) {
    std::string phones;
    for (auto token = takeToken(syllables); !token.empty(); token = takeToken(syllables)) {
        const Phone* phone = findArpabet(token);
        // Stopping here keeps a word from entering the list with a phone missing.
        if (!phone) throw std::runtime_error("unknown phone in the dictionary: " + std::string(token));
        phones.append(phones.empty() ? "" : " ").append(phone->name);
    }
    return phones;
}

// Commands are mostly verbs, and some searches take only a word's first pronunciation: so a verb's goes in front.
void addEntry(WordList& words, std::string_view line) {
    // Each takeToken moves the line forward, so these steps must keep the order of the fields. For
    // ("close" v (((k l ow z) 1))) they take "close", then "v", and phonesOf gets the rest.
    std::string word(takeToken(line));
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
    // hence the inner cast.
    for (char& letter : word) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const bool isVerb = takeToken(line) == "v";
    const std::string phones = phonesOf(line);
    // A word that is already known yields its existing list, so several lines add up to one entry.
    // The end is merely a hint about where to insert.
    std::vector<std::string>& known = words.try_emplace(words.end(), word)->second;
    // A pronunciation that is already listed keeps its place, even if a verb's line repeats it.
    if (std::ranges::count(known, phones) == 0) known.insert(isVerb ? known.begin() : known.end(), phones);
}

}  // namespace

WordList readEnglishDictionary(const std::string& path) {
    std::ifstream file(path);
    WordList words;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("(\"")) addEntry(words, line);
    }
    // A file that cannot be opened gives no lines and ends up here too. The test must precede the
    // younger words, which would make the list non-empty.
    if (words.empty()) throw std::runtime_error("no dictionary at " + path);
    // insert leaves an existing entry alone, so the dictionary's own pronunciations win.
    for (const auto& [spelling, phones] : kYoungerWords) words.insert({spelling, {phones}});
    // Added at the end, so that a search which takes only the first pronunciation keeps the
    // dictionary's.
    words["the"].push_back("D i:");  // before a vowel
    return words;
}

LetterToSoundSource englishSource(WordList words) {
    LetterToSoundSource source{.words = std::move(words)};
    // The order of kPhones is kept, and the model compiler numbers the phones by it.
    for (const Phone& phone : kPhones) source.phones.emplace_back(phone.name);
    for (const auto& [spelling, phones] : kLetterRules) addLetterRule(source.letterRules, spelling, phones);
    return source;
}

// No rule asks for a condition: the service counts on '_' turning into a blank whichever bits are set.
std::vector<TextRule> englishNormalisation() {
    // Capitals are 32 below their small letters: 'A' is 65 and 'a' is 97. Both rules stand ahead
    // of the one for [^a-z'], which would match capitals and the curly apostrophe and blank them.
    std::vector<TextRule> rules = {{"<[A-Z]>", "\\1+32"}, {"’", "'"}};
    int digit = 0;
    for (const std::string name : {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}) {
        // The blanks keep neighbouring digits apart: "24" becomes " two  four ". The rules after
        // the loop shrink the double blank to one and strip the outer ones.
        rules.push_back({std::to_string(digit++), " " + name + " "});
    }
    rules.insert(rules.end(), {{"[^a-z']+", " "}, {"^ ", ""}, {" $", ""}});
    return rules;
}

}  // namespace zyn::demo
