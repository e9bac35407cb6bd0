/*
 * Runs small models through the pronouncer and compares whole phone strings, in which dots mark
 * word edges and brackets hold alternatives. A word in the dictionary takes its stored variants,
 * and others go through the letter rules. Models start from the compiler, and some helpers then
 * overwrite single arrays. phonesOf expects a well-formed model before it speaks, so broken ones
 * are only put to isWellFormed.
 */
#include "search/pronun/pronouncer.h"

#include <gtest/gtest.h>

#include "demo/models/letter_to_sound.h"
#include "demo/models/rule_compiler.h"
#include "support/files.h"
#include "support/text_tables.h"

namespace zyn {
namespace {

using test::Bytes;
using Cases = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kFailed = "(failed)";

std::string phonesOf(const PronunModel& model, std::string_view text, const PronounceOptions& options = {}) {
    EXPECT_TRUE(isWellFormed(model));
    const std::optional<HeapString> phones = pronouncer(model, nullptr, nullptr).pronouncePhrase(text, options);
    return phones ? std::string(*phones) : kFailed;
}

void expectPhones(const PronunModel& model, const Cases& cases) {
    for (const auto& [text, expected] : cases) EXPECT_EQ(phonesOf(model, text), expected) << text;
}

// The letters a, b, c ... say these phones, whose numbers are 1, 2, 3 ...
Owned<PronunModel> modelSaying(const std::vector<std::string>& phones, const demo::WordList& words = {}) {
    demo::LetterToSoundSource source{phones, words};
    char letter = 'a';
    for (const std::string& phone : phones) source.letterRules.push_back({{'[', letter++, ']'}, phone});
    return demo::compileLetterToSound(source);
}

// The dictionary's only word is "ab", and these bytes are its variants. The one compound is named "A+B".
Owned<PronunModel> modelWithVariants(const Bytes& variants) {
    auto model = modelSaying({"A", "B", "A+B"}, {{"ab", {"A"}}});
    // The compound's number follows those of the three phones, so a variant names it with 4.
    assignArray(model->compounds, model->compoundCount, std::vector{model->phoneNames[3]});
    model->ruleOutputs[2] = 0xFF;
    assignArray(model->bytePool, model->bytePoolSize, variants);
    return model;
}

TEST(Pronouncer, PhrasesAndAlternatives) {
    // Tab and carriage return do not part words, unlike the other white space here. A word of
    // unknown letters leaves a lone dot, but a phrase without words or with bad UTF-8 gives no
    // result.
    const auto model = modelSaying({"A", "B"}, {{"a", {"A A", "B A", "B B"}}, {"ab", {"B"}}, {"ab😀", {"A"}}});
    expectPhones(*model, {
                             {"ab", ". B ."},
                             {"ab😀", ". A ."},
                             {"ab\uF600", ". B ."},  // shares the low half of its code point with a letter
                             {"aba", ". A B A ."},
                             {" b\nab\vb\f  a ", ". B . . B . . B . (. A A . | . B A . | . B B .)"},
                             {"b\ta\rb", ". B A B ."},
                             {"42 ?", ". ."},
                             {" \n", kFailed},
                             {"ab a\xFF", kFailed},
                         });
    EXPECT_EQ(phonesOf(*model, "a", {.maxAlternatives = 1}), ". A A .");
    EXPECT_EQ(phonesOf(*model, "a", {.maxAlternatives = 2}), "(. A A . | . B A .)");
}

TEST(Pronouncer, RespellsByLexiconAndThenByRules) {
    const auto model = modelSaying({"A", "B"}, {{"ab", {"B"}}});
    const auto lexicon = test::lexiconOf({{0, 0, {{U"ä", U"a-"}, {U"b", U"b"}}}});
    const auto rules = demo::compileTextRules({{"\\-", " "}, {"b", "a", 0x0001}});
    pronouncer speaker(*model, rules.get(), lexicon.get());
    EXPECT_EQ(speaker.pronouncePhrase("äb", {}), ". A . . B .");
    EXPECT_EQ(speaker.wordTagClasses("äb", false), 0x10000000);
}

TEST(Pronouncer, TagsSelectVariantsAndRulesFillTheGaps) {
    // An entry has a head byte, a phone count and the phones. The head's low three bits are the
    // slot, the next four the class, and the top bit says that a link follows: three bytes, lowest
    // first, with the next entry's offset in the pool. The first link, 9, skips the three stray
    // zeros.
    const auto model = modelWithVariants({
        0x82,
        1,
        1,
        9,
        0,
        0,  // any class, slot 2
        0,
        0,
        0,  // not part of the chain
        0x80 | 1 << 3,
        2,
        2,
        4,
        16,
        0,
        0,  // a verb, with the compound
        0x80,
        1,
        2,
        22,
        0,
        0,  // any class, slot 0
        11 << 3,
        0,  // an article, without phones
    });
    // Slots 0 and 2 hold B and A, and the letter rules fill slot 1 with A B. A tag that no entry
    // has gives this same list.
    const std::string untagged = "(. B . | . A B . | . A .)";
    const Cases byTag = {
        {"", untagged}, {"verb", ". B A+B ."}, {"article", ". ."}, {"noun", untagged}, {"ar", untagged}};
    for (const auto& [tag, expected] : byTag) EXPECT_EQ(phonesOf(*model, "ab", {.tag = tag}), expected) << tag;

    pronouncer speaker(*model, nullptr, nullptr);
    // The top digit counts the classes, which follow as 0, 1 and 11; the second entry for any
    // class adds nothing.
    EXPECT_EQ(speaker.wordTagClasses("ab", false), 0x3000001B);
    EXPECT_EQ(speaker.wordTagClasses("ba", false), 0);
    EXPECT_EQ(speaker.wordTagClasses("ab?", true), -1);
}

TEST(Pronouncer, EveryTagHasItsClass) {
    const char* tags[] = {"verb",         "adjective",  "noun",        "adverb",    "preposition", "pronoun",
                          "interjection", "determiner", "conjunction", "expletive", "article",     "particle"};
    for (uint8_t wordClass = 1; const char* tag : tags) {
        // No entry is open to any class, so the untagged word falls back on the letter rules and
        // class 0 is listed last, as in 0x20000010 for a verb.
        const auto model = modelWithVariants({static_cast<uint8_t>(wordClass << 3), 1, 2});
        EXPECT_EQ(phonesOf(*model, "ab", {.tag = tag}), ". B .") << tag;
        EXPECT_EQ(phonesOf(*model, "ab"), ". A B .");
        EXPECT_EQ(pronouncer(*model, nullptr, nullptr).wordTagClasses("ab", false), 0x20000000 | wordClass++ << 4);
    }
}

TEST(Pronouncer, AtMostSevenClassesAreListed) {
    Bytes chain;
    for (uint8_t wordClass = 1; wordClass <= 8; ++wordClass) {
        // An entry without phones takes five bytes, so class 8 links to offset 40, where the zeros
        // added below end the chain. The count leaves seven digits, too few for class 8.
        chain.insert(chain.end(), {uint8_t(0x80 | wordClass << 3), 0, uint8_t(5 * wordClass), 0, 0});
    }
    chain.resize(chain.size() + 2);
    EXPECT_EQ(pronouncer(*modelWithVariants(chain), nullptr, nullptr).wordTagClasses("ab", false), 0x71234567);
}

TEST(Pronouncer, BrokenVariantChainsAreNotWellFormed) {
    // In turn: a link back to the same entry, a link to its last byte, where no whole entry fits,
    // a link one byte short, a count of 2 with one phone, and phone 5 where 4 is the highest.
    for (const Bytes& variants :
         {Bytes{0x80, 1, 1, 0, 0, 0}, {0x80, 1, 1, 5, 0, 0}, {0x80, 0, 0, 0}, {0, 2, 1}, {0, 1, 5}}) {
        EXPECT_FALSE(isWellFormed(*modelWithVariants(variants))) << testing::PrintToString(variants);
    }
}

TEST(Pronouncer, KeepsItsOwnCopyOfWhatItCouldNotRead) {
    const auto model = modelSaying({"A"});
    pronouncer speaker(*model, nullptr, nullptr);
    EXPECT_FALSE(speaker.pronouncePhrase("aéa", {.reportUnknownLetters = true}));
    EXPECT_EQ(speaker.lastError().kind, LetterError::kUnknownLetter);
    EXPECT_EQ(speaker.lastError().text, "é");
    EXPECT_FALSE(speaker.pronouncePhrase("a\xC3z a", {}));
    EXPECT_EQ(speaker.lastError().kind, LetterError::kInvalidUtf8);
    EXPECT_EQ(speaker.lastError().text, "\xC3z");
}

TEST(Pronouncer, LetterRulesGoByContext) {
    // Context decides and not the order: [a] comes before [a]#, yet a final a is silent. A letter
    // that no rule fits, like the last q of qaq, gives no phone.
    const auto model = demo::compileLetterToSound({
        .phones = {"A", "K", "S", "Z"},
        .letterRules = {{"[a]", "A"},
                        {"[a]#", ""},
                        {"aaa[s]", "K"},
                        {"[s]aaa", "K"},
                        {"#[x]", "Z"},
                        {"[x]", "K S"},
                        {"[z]", "S Z"},
                        {"a[s]a", "Z"},
                        {"[s]", "S"},
                        {"[q]a", "K"}},
    });
    expectPhones(*model, {{"xaxz", ". Z A K S S Z ."},
                          {"sasas", ". S A Z A S ."},
                          {"aaas", ". A A A K ."},
                          {"qaq", ". K A ."},
                          {"a", "."},
                          {"q", "."}});

    // The call adds to the value it finds: 2 for x at the start, 0 for the plain a, 3 for s with a
    // on both sides and 2 for the final a.
    uint16_t contextTotal = 100;
    phonesOf(*model, "xasa", {.contextTotal = &contextTotal});
    EXPECT_EQ(contextTotal, 100 + 2 + 0 + 3 + 2);
}

TEST(Pronouncer, AWordGetsOnePrimaryStress) {
    //                               a    b     c     d    e     f     g     h    i      j     k
    const auto model = modelSaying({"A", "A1", "A2", "E", "E1", "I1", "O2", "T", "X+1", ".p", ".p1"});
    // The first primary stays and later ones step down: A1 to A2, E1 to E for want of an E2, and
    // I1 not at all. With no primary, the first secondary alone is tried, so O2, which has no O1,
    // also leaves A2 as it is. With neither, the first phone that has a stressed form gets it; .p
    // is passed over, and X+1 does not count as stressed.
    expectPhones(*model, {
                             {"bbef", ". A1 A2 E I1 ."},
                             {"acc", ". A A1 A2 ."},
                             {"ce", ". A2 E1 ."},
                             {"agc", ". A O2 A2 ."},
                             {"jhida", ". .p T X+1 E1 A ."},
                             {"h", ". T ."},
                         });
    expectPhones(*modelSaying({"A", "A2"}), {{"ab", ". A A2 ."}});
}

struct Rewrite {
    std::vector<Bytes> pattern;  // the members of each class
    std::vector<uint16_t> replacement;
};

Owned<PronunModel> modelRewriting(const std::vector<Rewrite>& rewrites) {
    auto model = modelSaying({"A", "B", "C"});
    // The members go behind the strings already in the pool, whose offsets must not move.
    Bytes pool(model->stringPool, model->stringPool + model->stringPoolSize);
    std::vector<uint32_t> patterns, replacements, classes;
    std::vector<uint16_t> symbols;
    for (const auto& [pattern, replacement] : rewrites) {
        // A rule's pattern runs up to its replacement, and that up to the next rule; a class
        // likewise ends where the next begins.
        patterns.push_back(symbols.size());
        for (const Bytes& members : pattern) {
            symbols.push_back(classes.size());
            classes.push_back(pool.size());
            pool.insert(pool.end(), members.begin(), members.end());
        }
        replacements.push_back(symbols.size());
        symbols.insert(symbols.end(), replacement.begin(), replacement.end());
    }
    assignArray(model->rewritePatterns, model->rewriteCount, patterns);
    assignArray(model->rewriteReplacements, model->rewriteCount, replacements);
    assignArray(model->rewriteSymbols, model->rewriteSymbolCount, symbols);
    assignArray(model->firstClassMember, model->classCount, classes);
    assignArray(model->stringPool, model->stringPoolSize, pool);
    return model;
}

TEST(Pronouncer, RewriteRulesSlideOverThePhones) {
    // As a class member, 255 stands for the first matched phone; in a replacement, 0x8000 and
    // 0x8001 copy the first and second.
    constexpr uint8_t kA = 1, kB = 2, kC = 3, kSameAsFirst = 255;
    constexpr uint16_t kFirst = 0x8000, kSecond = 0x8001;
    // After a replacement the scan goes one position on and sees the changed phones: abc turns
    // into B A C and then into B C A. After a deletion it therefore skips a phone, so one A of aaa
    // is left. Turning A into B A would meet A forever and fails instead. Rules with an empty
    // pattern or a reference past their pattern do nothing.
    const struct {
        std::vector<Rewrite> rewrites;
        const char* word;
        const char* expected;
    } cases[] = {
        {{{{{kA, kB}, {kSameAsFirst}}, {kFirst}}}, "aabbccab", ". A B C C A B ."},
        {{{{{kA}, {kB, kC}}, {kSecond, kFirst}}}, "abc", ". B C A ."},
        {{{{{kA}}, {kB, kC}}, {{{kC}, {0}}, {0}}}, "aa", ". B C B ."},
        {{{{{kA}}, {}}}, "aaa", ". A ."},
        {{{{{0}}, {}}}, "ab", ". A B"},
        {{{{{0}}, {}}}, "?", "."},
        {{{{{0}, {kA}, {0}, {0}}, {}}}, "a", ". A ."},
        {{{{}, {kB}}, {{{kA}}, {kSecond}}, {{{kA, 254}}, {kB}}}, "a", ". A ."},
        {{{{{kA}}, {kB, kA}}}, "a", kFailed},
    };
    for (const auto& [rewrites, word, expected] : cases) expectPhones(*modelRewriting(rewrites), {{word, expected}});

    EXPECT_FALSE(isWellFormed(*modelRewriting({{{{kA}}, {kC + 1}}})));
    const auto lacksAClass = modelRewriting({{{{kA}, {kB}}, {}}});
    lacksAClass->classCount = 1;
    EXPECT_FALSE(isWellFormed(*lacksAClass));
}

}  // namespace
}  // namespace zyn
