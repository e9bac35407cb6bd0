// Grammar text, for both kinds of search. After a form feed follows the pronunciation of the grammar's first word.
#include <set>

#include "fuzz/targets/tone_world.h"

namespace zyn::test {
namespace {

constexpr const char* kTokens[] = {
    " | ",     " (a b) ",   " [a] ",       " <a> ",       " {a} ",         " $w ",
    "%t",      "%%u",       "w = a;",      "\\",          " *sil ",        " *nota ",
    " *any ",  "nota#a",    " *garbage ",  "\f",          ".pau",          "prior: a 1;",
    "$g/$w/a", "widorder:", "paramA: $g ", "paramC: $w ", "phonology: r0", "acousticmodel: a 1;"};

// Everything that might be a word, since the word list must cover the grammar.
std::set<std::string> wordsIn(const std::string& grammar) {
    // Names of rules and settings count as words too: "g = cat | kit;" gives cat, g and kit. A
    // percent sign splits, so "a%x" gives a and x, while "nota#a" stays whole. The set drops
    // duplicates and sorts by bytes. For a word that ends the text, end becomes npos, and the next
    // search then finds nothing and stops the loop.
    constexpr const char* kSeparators = " \t\r\n=;|()[]<>{}$%";
    std::set<std::string> words;
    for (size_t end = 0, start; (start = grammar.find_first_not_of(kSeparators, end)) != std::string::npos;) {
        end = grammar.find_first_of(kSeparators, start);
        words.insert(grammar.substr(start, end - start));
    }
    return words;
}

void run(Input input) {
    const std::string text = textIn(input);
    const size_t split = text.find('\f');
    const std::string grammar = text.substr(0, split);

    const std::set<std::string> wordSet = wordsIn(grammar);
    // Both lists hold bare pointers, into wordSet and text, so these two must stay alive and
    // unchanged through the calls below.
    Texts words, pronunciations;
    for (const std::string& word : wordSet) words.push_back(word.c_str());
    // The words are sorted, so the text after the form feed goes to the first in byte order: in "g
    // = a <b a>;" that is a. The others get a filler, since the two lists run in parallel. If the
    // form feed ends the text, the pointer meets the terminating NUL and the pronunciation is
    // empty.
    if (split != std::string::npos && !words.empty()) {
        pronunciations.assign(words.size(), ". m u .");
        pronunciations.front() = &text[split + 1];
    }

    Rig rig;
    rig.loadPronuns();
    // The length picks the way: 9 bytes compile a spotter and listen, 8 bytes compile an n-best
    // search and do not listen.
    const bool spotting = input.size() & 1;
    const Search search = rig.compile(grammar.c_str(), words, pronunciations, spotting);
    if (input.size() % 3 == 0) rig.listen(search.get(), 3);
    // The edit starts from a fresh word list, not from the search just compiled, and adds the
    // whole grammar to it. release() hands that word list over, so nothing here frees it.
    if (search && !spotting) {
        const char* added = grammar.c_str();
        const Search edited(zynSearchCreateIncremental(rig.session, rig.recog.get(), rig.compileWordList().release(),
                                                       rig.pronuns.get(), nullptr, 0, &added, 1, words.data(),
                                                       pronunciations.data(), static_cast<uint16_t>(words.size()), 1));
    }
}

std::vector<Bytes> makeSeeds() {
    return seedsOf({
        "g0 = cat;\ng1 = kit_on%&a1;\ngrammar = $g0 | $g1;\nparamA: $g0 -500;\nparamB: $g0 500;\nparamC: $g1 600;\n",
        "w = cat | moose; g = *sil [kit] <$w%t> {a b} (*nota | *any) *sil;",
        "w = a%x; v = $w b; g = $v%%t | $w; prior: $v/$w/a .5; garbage: b -7.9; durW: $v 9;",
        "g = a%1 | b%2 | nota#a; widorder: 2 1; phonology: r0 rewrite; phonology: r1 ignore; acousticmodel: a 0;",
        "g = a\\ b | s\xC3\xBC\xC3\x9F;",
        "g = a <b a>;\f. k (a | e [t]) t . [. .pau .]",
        "g = a [a];\f(. d . | .any <m> {u})",
    });
}

}  // namespace

const FuzzTarget kGrammarTarget = {"grammar", run, makeSeeds, false, kTokens};

}  // namespace zyn::test
