/*
 * Checks the grammar compiler from its text to the finished word graph: expressions, names, tags,
 * error messages, size limits and attribute statements. A test compiles a text and compares the
 * paths of the graph, or the code and message in the status. One test builds random expressions
 * together with the sentences they should accept, so the compiler is measured against an
 * independent calculation. Another feeds it random pieces and only asks for either a sound graph
 * or a failure.
 */
#include "search/grammar/grammar.h"

#include <gtest/gtest.h>

#include <map>

#include "search/grammar/expression.h"
#include "support/graphs.h"

namespace zyn::test {
namespace {

// For texts that should compile. A failure is recorded with its message, and the empty graph
// returned instead lets the caller go on to its own checks.
Graph compiled(const std::string& text, const GrammarOptions& options = {}) {
    errorStatus status;
    std::optional<Graph> graph = compileGrammar(text, options, status);
    EXPECT_TRUE(graph) << text << ": " << status.message;
    return graph.value_or(Graph());
}

std::string repeated(const std::string& text, int count) {
    std::string result;
    while (count-- > 0) result += text;
    return result;
}

// A random expression over one-letter words, and its short sentences as plain set algebra gives them.
struct Expression {
    // Counts letters, which equals words here because each word has one letter. Sentences above
    // this length are left out on both sides of the comparison.
    static constexpr size_t kMaxLength = 4;

    std::string text;
    Paths sentences;  // without blanks
};

Paths concatenated(const Paths& heads, const Paths& tails) {
    Paths result;
    for (const std::string& head : heads) {
        for (const std::string& tail : tails) {
            // Dropping a long sentence at once is sound, since appending more can never make it
            // short again.
            if (head.size() + tail.size() <= Expression::kMaxLength) result.insert(head + tail);
        }
    }
    return result;
}

// Needed before randomToken(), because the two call each other. Only a group inside a token lowers
// the depth, and at depth 0 a token is a word or a reference, so the recursion ends.
Expression randomAlternatives(std::mt19937& random, int depth, const Expression* reference);

Expression randomToken(std::mt19937& random, int depth, const Expression* reference) {
    if (reference && random() % 5 == 0) return {"$r", reference->sentences};
    if (depth == 0 || random() % 2 == 0) {
        const std::string word(1, "abc"[random() % 3]);
        return {word, {word}};
    }
    Expression group = random() % 10 == 0 ? Expression{"", {""}} : randomAlternatives(random, depth - 1, reference);
    // The kinds are ( ) for a plain group, [ ] for an optional one, < > for one or more rounds and
    // { } for none or more. Kinds 2 and 3 repeat, and the odd ones may be skipped.
    const size_t kind = random() % 4;
    group.text = "([<{"[kind] + group.text + ")]>}"[kind];
    // The first pass gives one or two rounds, the second up to four. That is enough, as each round
    // that adds anything adds at least one of the four letters.
    for (int i = 0; kind >= 2 && i < 2; ++i) group.sentences.merge(concatenated(group.sentences, group.sentences));
    if (kind % 2 == 1) group.sentences.insert("");
    return group;
}

Expression randomAlternatives(std::mt19937& random, int depth, const Expression* reference) {
    Expression whole;
    for (size_t alternatives = 1 + random() % 2; alternatives > 0; --alternatives) {
        // Starts with the empty sentence, the neutral element when sentences are joined. An empty
        // set would stay empty.
        Paths chain = {""};
        for (size_t tokens = 1 + random() % 2; tokens > 0; --tokens) {
            const Expression token = randomToken(random, depth, reference);
            // A blank goes between two tokens but not behind the last, so a bar or a closing
            // bracket may follow directly.
            whole.text += token.text + (tokens > 1 ? std::string(1, " \t\n"[random() % 3]) : "");
            chain = concatenated(chain, token.sentences);
        }
        whole.sentences.merge(chain);
        if (alternatives > 1) whole.text += random() % 2 ? "|" : " | ";
    }
    return whole;
}

TEST(Grammar, RandomExpressionsAcceptExactlyTheirSentences) {
    // The fixed seed gives the same expressions in every run, so a failure can be repeated.
    std::mt19937 random(1);
    for (int round = 0; round < 400; ++round) {
        const Expression inner = randomAlternatives(random, 1, nullptr);
        const Expression root = randomAlternatives(random, 2, &inner);
        const std::string text = "r = " + inner.text + "; g = " + root.text + ";";
        SCOPED_TRACE(text);

        errorStatus status;
        const std::optional<Graph> graph = compileGrammar(text, {}, status);
        // A definition that accepts the empty sentence is refused, even if the root never refers
        // to it. Such rounds check the message instead of the paths.
        if (inner.sentences.contains("") || root.sentences.contains("")) {
            ASSERT_STREQ(status.message, "Empty statement");
            continue;
        }
        ASSERT_TRUE(graph) << status.message;
        expectSoundArcs(*graph);
        Paths sentences;
        for (std::string path : pathsOf(*graph, Expression::kMaxLength)) {
            // pathsOf() puts blanks between words, while the expected sentences have none.
            std::erase(path, ' ');
            sentences.insert(path);
        }
        ASSERT_EQ(sentences, root.sentences);
    }
}

TEST(Grammar, ReadsOddTokensNamesAndTags) {
    // Brackets that cover only part of a token belong to the word, even with a blank inside, as in
    // "x(y z)". A reference takes the longest name, so "$ww" is not "$w" followed by a w. A tag on
    // a reference replaces the one the word already has.
    const std::pair<const char*, Paths> cases[] = {
        {"g = | a | (|b);", {"a", "b"}},
        {"g = (a)b x(y z);", {"(a)b x(y z)"}},
        {R"(g = a\ b\|c \(d e\;;)", {R"(a\ b\|c \(d e\;)"}},
        {R"(g = (a \)) (b\\) c;)", {R"(a \) b\\ c)"}},
        {"g = s\xC3\xBC\xC3\x9F \xE2\x82\xAC;", {"s\xC3\xBC\xC3\x9F \xE2\x82\xAC"}},
        {"$w=hi;\n\\x\\=y = no; g = $w | $\\x=y;", {"hi", "no"}},
        {"w = hi; ww = ho; g = $ww%t $w%%u $w% $w%%;", {"ho%t hi%u hi%% hi%%"}},
        {"w = hi%x; v = $w; g = $v $v%t;", {"hi%x hi%t"}},
    };
    for (const auto& [text, paths] : cases) EXPECT_EQ(pathsOf(compiled(text)), paths) << text;

    // The path lists the definitions from the inside out. The tag on "$v%t" replaces "%x" together
    // with the w behind it, and only then is v added.
    EXPECT_EQ(pathsOf(compiled("w = hi; v = $w%x; g = $v $v%t no;", {.keepPaths = true})), Paths{"hi%x,w,v hi%t,v no"});
}

// Only a token that is one bracket pair as a whole is a group, and its content splits at every kind of blank.
TEST(Grammar, GroupsSplitAtEveryBlankAndEmptyOnesVanish) {
    const std::pair<const char*, Paths> cases[] = {
        {"g = a () b;", {"a b"}},
        {"g = a ([]) b | c;", {"a b", "c"}},
        {"g = x <[a b]> y;", {"x y", "x a b y"}},
        {"g = (a\nb) | (c\td) | (e\rf);", {"a b", "c d", "e f"}},
        {"g = (a|(b c) d);", {"a", "b c d"}},
        {"g = (a)(b) [c]d;", {"(a)(b) [c]d"}},
    };
    for (const auto& [text, paths] : cases) {
        const Graph graph = compiled(text);
        expectSoundArcs(graph);
        // The limit of four words ends the loops: "x a b y" just fits, and a second round would
        // need six.
        EXPECT_EQ(pathsOf(graph, 4), paths) << text;
    }
}

TEST(Grammar, NamesTheRootAndGivesEqualWordsOneLabel) {
    // The last definition is the root. The first and third words are both "yes", one of them
    // reached through a variable, and must share a label.
    const Graph graph = compiled("w = yes; root = $w no yes;");
    EXPECT_EQ(graph.name, "root");
    EXPECT_EQ(graph[0].label, graph[2].label);
}

TEST(Grammar, ReportsEachFailure) {
    // The later rows are about attribute statements. A path names the outer definition first, so
    // "$w/$v" matches nothing where v contains w. prior and paramA set the same field, so the
    // second statement for $w finds nothing left to set and is reported.
    const struct {
        std::string text;
        int code;
        std::string message;
    } cases[] = {
        {"", 3, "Failed to compile grammar"},
        {"paramA: a 1;", 3, "Failed to compile grammar"},
        {"g = a,b;", 3, "Commas are not allowed in grammar definitions"},
        {"g = (a \xC3z);", 2, "\xC3z);"},
        {"g h = a;", 3, "Did not expect \"h\" at \"h = a;\""},
        {"g = a", 3, "No ending \";\""},
        {"=", 3, "No ending \";\""},
        {"g = (a [b) c;", 3, "No matching \"]\" in: b) c"},
        {"g = (a |) (b;", 3, "No matching \")\" in: b"},
        {"g = a | ;", 12, "Internal error 1"},
        {"g = a||bcd;", 3, "Empty statement"},
        {"g = ;", 3, "Empty statement"},
        {"opt = [please]; g = $opt go;", 3, "Empty statement"},
        {"g = $a%t; a = yes;", 4, "$a%t"},
        {"g = x $g;", 4, "$g"},
        {"a = x; a = y;", 3, "Redefinition of variable \"a\" at a = y;"},
        {"g = a; Delay: a 1;", 3, "Invalid attribute name at \"Delay: a 1;\""},
        {"g = a; prior a 1;", 3, "Did not expect \"a\" at \"a 1;\""},
        {"g = a; prior", 3, "utf8_getNextAttribute state 1 prior"},
        {"g = a; prior: ", 3, "utf8_getNextAttribute state 2 prior: "},
        {"g = a; prior: a;", 3, "utf8_getNextAttribute state 3 prior: a;"},
        {"g = a; prior: a ", 3, "utf8_getNextAttribute state 4 prior: a "},
        {"g = a; prior: a 1", 3, "No ending \";\""},
        {"g = a; prior: a 25 ;", 3, "Invalid attribute value at \"25 ;\""},
        {"g = a; prior: a 2147483648;", 3, "Invalid attribute value at \"2147483648;\""},
        {"g = a; acousticmodel: a -1;", 3, "Invalid attribute value at \"-1;\""},
        {"g = a; phonology: r rewrites;", 3, "Invalid attribute value at \"rewrites;\""},
        {"g = a; widorder: " + repeated("a ", 32768) + ";", 3, ("Invalid attribute value at \"" + repeated("a ", 600))},
        {"g = a; phonology: r o; widorder: a; widorder: a;", 3, "widorder can only be specified once in a grammar"},
        {"w = a; g = $w; prior: $w 1; paramA: $w 2;", 3, "Instance spec '$w' doesn't match anything"},
        {"g = a; prior: $g 1; prior: a 2;", 3, "Instance spec 'a' doesn't match anything"},
        {"w = a; v = $w; g = $v; prior: $w/$v 1;", 3, "Instance spec '$w/$v' doesn't match anything"},
        {"g = a; prior: $a 1;", 3, "Instance spec '$a' doesn't match anything"},
        {"g = a; prior: a/a 1;", 3, "Instance spec 'a/a' doesn't match anything"},
    };
    for (const auto& [text, code, message] : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        errorStatus status;
        // These start empty and must stay so. One row fails at its second widorder, after a
        // phonology and a first word order have been read, so results may be handed over only when
        // the whole text has compiled.
        std::optional<widOrderList> widOrder;
        phonologyList phonology;
        EXPECT_FALSE(compileGrammar(text, {.widOrder = &widOrder, .phonology = &phonology}, status));
        EXPECT_EQ(status.code, code);
        // The status holds a limited message, so a long expected text is cut to the same length.
        EXPECT_EQ(status.message, message.substr(0, sizeof status.message - 1));
        EXPECT_TRUE(!widOrder && phonology.empty());
    }
}

// A ';' separates tokens, but opens no group that would hold a '|'. A level's own brackets are matched before any of
// its groups is read.
TEST(Grammar, PronunciationsSplitAtABarBehindASemicolon) {
    const struct {
        const char* text;
        Paths paths;
        const char* failure;
    } cases[] = {
        {"a ; (b|c)", {"a b", "a c"}, ""},
        {"a;(b c)", {"a b c"}, ""},
        {"a ;(b|c)", {}, "No matching \")\" in: b|c)"},
        {"(a|) x;(b|c)", {}, "No matching \")\" in: b|c)"},
    };
    for (const auto& [text, paths, failure] : cases) {
        errorStatus status;
        const std::optional<Graph> graph = parseExpression(text, "", ExpressionMode::kPronunciation, status);
        EXPECT_EQ(graph ? pathsOf(*graph) : Paths{}, paths) << text;
        EXPECT_STREQ(status.message, failure) << text;
        // An empty failure text stands for success, and its first character is then the
        // terminating zero.
        EXPECT_EQ(status.code, *failure ? kStatusSyntaxError : kStatusOk) << text;
    }
}

TEST(Grammar, RefusesWhatWouldExhaustTheStackOrTheMemory) {
    const auto nested = [](int depth) { return "g = " + repeated("(", depth) + "a" + repeated(")", depth) + ";"; };
    // Each level refers twice to the one before, so a short text asks for a huge graph: 20 levels
    // would be 2^20 words, about a million.
    const auto doubled = [](int levels, const std::string& last = "") {  // a phrase of 2^levels words
        std::string text = "w0 = a;";
        for (int level = 1; level <= levels; ++level) {
            const std::string half = "$w" + std::to_string(level - 1);
            text += " w" + std::to_string(level) + " = " + half + " " + half + (level == levels ? last : "") + ";";
        }
        return text;
    };
    // Searches for the smallest level that is refused, so the test need not know the limit. The
    // bound of 32 ends the search even if nothing is refused.
    int firstTooLarge = 1;
    for (errorStatus status; firstTooLarge < 32 && compileGrammar(doubled(firstTooLarge), {}, status);) ++firstTooLarge;
    // Alternatives in a loop link each end with each start: 4001 words would need about 16 million
    // arcs. In the row with the long tag, 3 * 3000 words would each carry 30000 letters, some 270
    // million in all.
    const std::pair<std::string, int> cases[] = {
        {doubled(firstTooLarge), kStatusSizeOverflow},
        // Every reference is looked up before any size.
        {doubled(firstTooLarge, " $nowhere"), kStatusUndefinedVariable},
        {nested(kMaxBracketDepth), kStatusOk},
        {nested(5000), kStatusSyntaxError},
        {"g = " + repeated("(", 100000) + ";", kStatusSyntaxError},
        {"g = <" + repeated("a|", 4000) + "a>;", kStatusSizeOverflow},
        {"w = a; v = " + repeated("$w ", 3000) + "; g = " + repeated("$v%" + std::string(30000, 't') + " ", 3) + ";",
         kStatusSizeOverflow},
    };
    for (const auto& [text, code] : cases) {
        errorStatus status;
        compileGrammar(text, {}, status);
        EXPECT_EQ(status.code, code) << text.substr(0, 40);
    }
}

TEST(Grammar, AnyTextGivesAGraphOrAStatus) {
    // "\xC3" is the first byte of a two-byte UTF-8 character, so without a fitting byte behind it
    // the text is broken.
    const char* const pieces[] = {"g=", "a", " ", "(", ")",  "[", "]", "<", ">", "{",      "}",    "|",
                                  ";",  "$", "g", "%", "\\", ":", "/", "1", "=", "prior:", "\xC3", "widorder:"};
    std::mt19937 random(2);
    for (int round = 0; round < 5000; ++round) {
        // Odd rounds leave a definition open for the pieces to continue. Even rounds begin with a
        // finished one, so the pieces start a new statement. Every third round gets no final
        // semicolon.
        std::string text = round % 2 ? "h=a " : "g=a;";
        for (size_t length = random() % 10; length > 0; --length) text += pieces[random() % std::size(pieces)];
        if (round % 3) text += ';';
        errorStatus status;
        const std::optional<Graph> graph = compileGrammar(text, {}, status);
        // Exactly one of the two must hold: a graph without a failure, or a failure without a
        // graph.
        ASSERT_NE(graph.has_value(), status.failed()) << text;
        if (graph) expectSoundArcs(*graph);
    }
}

TEST(GrammarAttributes, TheMostSpecificStatementWinsInAnyOrder) {
    const std::string definitions = "in = a b; out = $in%t c; g = $out | $in%u | d;";
    // For "b%t" three statements apply. "$out/b" names the word itself and wins with 3 over the
    // longer "$g/$out/$in", which in turn beats "$out" for "a%t". Only "$out" reaches c.
    Words statements = {"prior: $out 1;", "paramA : $g/$out/$in 2;", "prior: $out/b 3;", "prior: d 4;"};
    const auto paramAOf = [&](const Words& order) {
        std::map<std::string, int> values;
        // Compiles afresh for each order, so no value is left over from an earlier run.
        const Graph graph = compiled(definitions + joined(order));
        for (const Node& node : graph.nodes) values[graph.pool.text(node.label)] = node.paramA;
        return values;
    };
    // A tag replaces the path behind an inner tag only, so "a%t" is still known to come from both definitions.
    const std::map<std::string, int> expected = {{"a%t", 2}, {"b%t", 3}, {"c", 1}, {"a%u", 0}, {"b%u", 0}, {"d", 4}};
    EXPECT_EQ(paramAOf(statements), expected);
    std::reverse(statements.begin(), statements.end());
    EXPECT_EQ(paramAOf(statements), expected);
}

TEST(GrammarAttributes, ValuesAreTruncatedAndReachTheirFields) {
    const Graph graph = compiled(
        "g = a b c; acousticmodel: a 2; garbage: a -7.9; durW: a 65537; prior: a .5; paramB: b 8; paramC: $g/b 9-1;"
        "prior: c 1.99999999999999999999; garbage: c 32767.99999999999999; durW: c 1.9999999999999998;");
    EXPECT_EQ(graph[0].modelIndex, 2);
    // -7.9 loses its fraction toward zero, .5 becomes 0, and 65537 keeps only its low 16 bits,
    // which are 1.
    EXPECT_EQ(graph[0].attributes(), (NodeAttributes{.paramB = -7, .paramC = 1}));
    // "9-1" is read up to the minus sign and gives 9.
    EXPECT_EQ(graph[1].attributes(), (NodeAttributes{.paramB = 8, .paramC = 9}));
    // The nearest doubles are 2, 32768 and 2 - 2^-52.
    EXPECT_EQ(graph[2].attributes(), (NodeAttributes{.paramB = -32768, .paramA = 2, .paramC = 1}));
}

TEST(GrammarAttributes, HandsOutTheWordOrderAndThePhonology) {
    const std::string text = "g = a; widorder:  b\\c  \\d e; phonology: x/y rew; phonology: z ; phonology: z optional;";
    std::optional<widOrderList> widOrder;
    phonologyList phonology;
    compiled(text, {.widOrder = &widOrder, .phonology = &phonology});

    ASSERT_TRUE(widOrder);
    // A backslash at the start of an id is dropped, but one inside stays.
    EXPECT_EQ(widOrder->ids, (HeapVector<HeapString>{"b\\c", "d", "e"}));
    Words settings;
    for (const auto& [name, mode] : phonology) settings.push_back(name.c_str() + ("=" + std::to_string(mode)));
    // A phonology statement without a mode gives 0. Both statements for z are kept, in the order
    // of the text.
    EXPECT_EQ(settings, (Words{"x/y=1", "z=0", "z=3"}));

    compiled(text + "widorder: a;");  // a second list matters only to a caller who wants one
}

}  // namespace
}  // namespace zyn::test
