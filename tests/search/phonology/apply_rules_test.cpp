/*
 * Checks what phonological rules make of phone graphs, from single rewrites to random rules on
 * loops. The fixture turns short texts into a lexicon and a grammar, expands them to a phone
 * graph, binds the sketched rules to its phone names and applies them to a copy. Outcomes are
 * compared as sets of labelled paths, against written lists, against plain text replacement, or
 * against a graph built without the phones that a rule deletes. Where the placing of labels is not
 * at issue, phones and words are compared apart.
 */
#include "search/phonology/apply_rules.h"

#include <gtest/gtest.h>

#include "support/names.h"
#include "support/phon_rules.h"
#include "support/phone_graphs.h"

namespace zyn::test {
namespace {

// The phones of a path alone, or its words alone.
std::string phonesIn(const std::string& path) {
    Words phones;
    // Without a slash, find gives npos and substr keeps the whole token, so "a b/w0" becomes "a
    // b".
    for (const std::string& token : splitAt(path, ' ')) phones.push_back(token.substr(0, token.find('/')));
    return joined(phones);
}

std::string wordsIn(const std::string& path) {
    Words words;
    for (const std::string& token : splitAt(path, ' ')) {
        if (token.find('/') != token.npos) words.push_back(token.substr(token.find('/') + 1));
    }
    return joined(words);
}

Paths mapped(const Paths& paths, std::string (*view)(const std::string&)) {
    Paths result;
    // Paths that differ only in what the view leaves out become one entry in the set.
    for (const std::string& path : paths) result.insert(view(path));
    return result;
}

// Replaces the occurrences, which must not overlap: all of them, or for an optional rule any choice of them.
Paths replaced(const std::string& text, const std::string& pattern, const std::string& replacement, bool isOptional) {
    const size_t at = text.find(pattern);
    if (at == text.npos) return {text};
    Paths results;
    // The recursion goes on behind the match, so a replacement is never searched itself. Each
    // optional match doubles the results: "a c a" with "a" replaced by "x" gives "x c x", "x c a",
    // "a c x" and "a c a".
    for (const std::string& rest : replaced(text.substr(at + pattern.size()), pattern, replacement, isOptional)) {
        results.insert(text.substr(0, at) + replacement + rest);
        if (isOptional) results.insert(text.substr(0, at) + pattern + rest);
    }
    return results;
}

class Rules : public testing::Test {
protected:
    Graph applied(Graph graph, const std::vector<RuleSketch>& sketches) {
        const Owned<PhonRules> rules = makePhonRules(sketches);
        // The bound rules are a temporary that lives until the call returns, and the sketched
        // rules outlive them. After a failure the graph is still returned, but its arcs are not
        // checked, so tests of failures look at the status.
        applyPhonRules(graph, phonRulesCreateBound(rules.get(), names.get(), {}, status).get(), 0, status);
        if (!status.failed()) expectSoundArcs(graph);
        return graph;
    }

    // Each phrase is written as its words' pronunciations with '+' between them; the words are w0, w1, ... throughout.
    Graph phrases(const Words& texts) {
        Lexicon lexicon;
        std::string expression;
        for (const std::string& text : texts) {
            expression += " |";
            for (const std::string& pronunciation : splitAt(text, '+')) {
                // The lexicon's size numbers the words across all phrases: "a c + a" and "b" give
                // the grammar "g = w0 w1 | w2;".
                const std::string word = "w" + std::to_string(lexicon.size());
                lexicon[word] = pronunciation;
                expression += " " + word;
            }
        }
        return phoneGraphOf("g =" + expression.substr(2) + ";", lexicon, *names);
    }

    // The default length suits graphs without loops; tests with loops pass a limit of their own.
    Paths paths(const Graph& graph, size_t maxLength = 100) { return pathsOf(graph, maxLength, names.get()); }

    std::string randomPhones(size_t least, size_t most, const std::string& alphabet) {
        // With a least of 0 the result can be an empty string, which the random rules use to leave
        // out a part.
        Words phones(least + random() % (most - least + 1));
        for (std::string& phone : phones) phone = alphabet[random() % alphabet.size()];
        return joined(phones);
    }

    // Each test gets a fixture of its own, so the random sequence starts afresh and does not
    // depend on which other tests run.
    Owned<Names> names = makeNames({.phones = {"a", "b", "c", "d", "s", "x", "y", "z"}});
    errorStatus status;
    std::mt19937 random{7};
};

TEST_F(Rules, RewriteAsWritten) {
    constexpr uint8_t kOptional = kRuleOptional;
    // A comma lists alternatives, and a backslash with a number stands for a matched phone,
    // counted from 0. "a b -> \1 \0" thus swaps the two, while "\3" has nothing to refer to and
    // the rule leaves the graph as it was. When a deleted phone carries a label, the label moves
    // to the phone before it, as in "a/w0 c d/w1". If that one ends another word, it moves to the
    // phone after, as in "a/w0 c/w1 d/w2", and if that one is taken too, the label is lost, as w1
    // is in "a/w0 c/w2".
    const struct {
        RuleSketch rule;
        Words input;
        Paths output;
    } cases[] = {
        {{"s,z -> z"}, {"a z", "s a"}, {"a z/w0", "z a/w1"}},
        {{"a -> a b"}, {"a c + a"}, {"a b c/w0 a/w1 b"}},
        {{"a -> b a", {kOptional}}, {"a c"}, {"a c/w0", "b a c/w0"}},
        {{"a,b \\0 -> \\0"}, {"a a b b a b"}, {"a b a b/w0"}},
        {{"a b -> \\1 \\0"}, {"c a + b c"}, {"c b a/w0 c/w1"}},
        {{"# a -> # x"}, {"a a", "b a"}, {"x a/w0", "b a/w1"}},
        {{"# a -> # x a"}, {"a a"}, {"x a a/w0"}},
        {{"a # -> x #"}, {"a + a"}, {"a/w0 x/w1"}},
        {{"a # -> a x #", {kOptional}}, {"a"}, {"a/w0", "a/w0 x"}},
        {{"# a # -> # x #"}, {"a"}, {"a/w0"}},
        // These would need something beyond a boundary, or a boundary as a phone.
        {{"# a -> x"}, {"a b"}, {"a b/w0"}},
        {{"b # -> b"}, {"a b"}, {"a b/w0"}},
        {{"a -> # x"}, {"a b"}, {"a b/w0"}},
        {{"a -> \\3"}, {"a b"}, {"a b/w0"}},
        {{"-> x"}, {"a b"}, {"a b/w0"}},
        // The replacement has too few phones for the words that end in it.
        {{"b ->"}, {"a b + c d"}, {"a/w0 c d/w1"}},
        {{"b ->", {kOptional}}, {"a b + c d"}, {"a/w0 c d/w1", "a b/w0 c d/w1"}},
        {{"b ->"}, {"a + b + c d"}, {"a/w0 c/w1 d/w2"}},
        {{"b ->", {kOptional}}, {"a + b + c d"}, {"a/w0 c/w1 d/w2", "a/w0 b/w1 c d/w2"}},
        {{"b ->"}, {"a + b + c"}, {"a/w0 c/w2"}},
        {{"b c -> x"}, {"a b + c + d d"}, {"a/w0 x/w1 d d/w2"}},
        {{"b c s -> x"}, {"a b + c + s + d d"}, {"a/w0 x/w1 d/w2 d/w3"}},
        {{"b c ->", {kOptional}}, {"a b + c + d d"}, {"a/w0 d/w1 d/w2", "a/w0 b c d/w1 d/w2"}},
        {{"b ->"}, {"a + [c] b + [d] s"}, {"a/w0 c/w1 d s/w2", "a/w0 c/w1 s/w2", "a/w0 d/w1 s/w2", "a/w0 s/w2"}},
    };
    for (const auto& [rule, input, output] : cases) {
        EXPECT_EQ(paths(applied(phrases(input), {rule})), output) << rule.text << " on " << input[0];
    }
}

TEST_F(Rules, RunInOrderAndOnlyWhenActive) {
    // The first rule finds no b, as the b's come only with the second, and the rule with mode 0
    // does nothing. Mode 3 makes the second rule optional: each a becomes "b b" and then "c c", or
    // stays and becomes x in the end. Three a's thus give eight paths, and a "d" or an "s" would
    // betray a wrong order or an inactive rule at work.
    const Graph graph =
        applied(phrases({"a a a"}), {{"b -> d"}, {"a -> b b", {3}}, {"a -> s", {0}}, {"b -> c"}, {"a -> x"}});
    EXPECT_EQ(mapped(paths(graph), phonesIn), replaced("x x x", "x", "c c", true));
}

TEST_F(Rules, OnSinglePhrasesEqualStringReplacement) {
    for (int round = 0; round < 400; ++round) {
        // No pattern can overlap itself, as its letters all differ, and the replacements use
        // letters outside the input. This meets what the text replacement requires and keeps a
        // rule from matching its own output.
        const std::string pattern = Words{"a", "a b", "b a c"}[random() % 3];
        const std::string replacement = Words{"x", "x y"}[random() % 2];
        const bool isOptional = random() % 2;
        const std::string input = randomPhones(2, 4, "abc") + " + " + randomPhones(3, 4, "abc");
        SCOPED_TRACE(pattern + " -> " + replacement + " on " + input);

        const Graph graph = phrases({input});
        const Paths output =
            paths(applied(graph, {{pattern + " -> " + replacement, {isOptional ? kRuleOptional : kRuleRewrites}}}));
        // A single phrase without variants has one path, so the first is all there is.
        ASSERT_EQ(mapped(output, phonesIn),
                  replaced(phonesIn(*paths(graph).begin()), pattern, replacement, isOptional));
        // A match may span the border between the words, and both labels must still come out once
        // and in order.
        ASSERT_EQ(mapped(output, wordsIn), Paths{"w0 w1"});
    }
}

TEST_F(Rules, OnBranchingGraphsLoseNoPhraseAndInventNoPath) {
    for (int round = 0; round < 150; ++round) {
        Lexicon lexicon;
        for (const char* word : {"u", "v", "w"}) {
            const std::string variant = randomPhones(3, 3, "abc");
            lexicon[word] = variant + " | " + randomPhones(3, 4, "abc");
        }
        const std::string pattern = Words{"a", "a b", "b a c"}[random() % 3];
        const std::string replacement = Words{"x", "x y"}[random() % 2];
        const Graph graph = phoneGraphOf("g = (u | v) (v | w) | w [u];", lexicon, *names);
        const Paths output =
            paths(applied(graph, {{pattern + " -> " + replacement, {round % 2 ? kRuleOptional : kRuleRewrites}}}));

        // No sequence of words may vanish or appear, whichever mode the rule has.
        ASSERT_EQ(mapped(output, wordsIn), mapped(paths(graph), wordsIn)) << round;
        std::set<std::pair<std::string, std::string>> allowed;
        for (const std::string& path : paths(graph)) {
            // Every match counts as optional here, even for a rule that must rewrite, so a match
            // left as it was passes. The check only rules out paths that no choice of replacements
            // explains.
            for (const auto& phones : replaced(phonesIn(path), pattern, replacement, true))
                allowed.emplace(phones, wordsIn(path));
        }
        for (const std::string& path : output)
            ASSERT_TRUE(allowed.contains({phonesIn(path), wordsIn(path)})) << round << path;
    }
}

TEST_F(Rules, DeletingWordFramesIsExactEvenInLoops) {
    for (int round = 0; round < 120; ++round) {
        Lexicon bare;
        Lexicon framed;
        for (const char* word : {"u", "v", "w"}) {
            const std::string variant = randomPhones(1, 2, "abc");
            // The brackets keep both variants inside the frame once the dots are put around them.
            bare[word] = "(" + variant + " | " + randomPhones(1, 3, "abc") + ")";
            framed[word] = ". " + bare[word] + " .";
        }
        const std::string grammar =
            Words{"g = (u | v) [v | w];", "g = <u>;", "g = <u | v> w;", "g = u {v w};"}[round % 4];
        // Deleting the dots must give just the paths of the lexicon that never had them. The loops
        // have no longest path, so both sides are cut at five phones.
        ASSERT_EQ(paths(applied(phoneGraphOf(grammar, framed, *names), {{". ->"}}), 5),
                  paths(phoneGraphOf(grammar, bare, *names), 5))
            << grammar << bare["u"] << bare["v"] << bare["w"];
    }
}

TEST_F(Rules, AnyRuleLeavesALoopingGraphSoundWithOneWordPerPhone) {
    // Stops at the first round that fails, so that its trace is not buried under later ones.
    for (int round = 0; round < 600 && !HasFailure(); ++round) {
        Lexicon lexicon;
        for (const char* word : {"u", "v", "w"}) {
            const std::string variant = randomPhones(1, 1, "ab");
            lexicon[word] = variant + " | " + randomPhones(1, 2, "ab");
        }
        const std::string grammar = Words{"g = <u | v> w;", "g = u {v w};", "g = <u>;", "g = <u v [w]>;"}[round % 4];
        const std::string before = randomPhones(0, 1, "a#");
        const std::string changed = randomPhones(0, 3, "ab#");
        const std::string after = randomPhones(0, 1, "b#");
        // The context stands on both sides of the arrow, so only the middle changes. Any part may
        // be empty, and "#" may land where a rule cannot use it; the graph has to stay sound in
        // those cases too.
        const std::string rule = joined({before, changed, after, "->", before, randomPhones(0, 2, "xxy#"), after});
        const uint8_t mode = random() % 2 ? kRuleOptional : kRuleRewrites;
        SCOPED_TRACE(joined({std::to_string(round), grammar, lexicon["u"], ";", lexicon["v"], ";", lexicon["w"], ";",
                             rule, std::to_string(mode)}));

        const Graph graph = applied(phoneGraphOf(grammar, lexicon, *names), {{rule, {mode}}});
        for (const Node& node : graph.nodes) {
            const auto isWord = [&](NodeIndex successor) { return graph.isWord(successor); };
            // At most one word may follow a phone, since a second would make its label ambiguous.
            EXPECT_LE(std::count_if(node.successors.begin(), node.successors.end(), isWord), 1);
        }
    }
}

// An optional rule adds paths beside those of the graph: each is a path of the graph with some of the matches left out,
// and has the same words, so it carries each word's label once.
TEST_F(Rules, LeavingOutWordFramesOptionallyKeepsEachWordOnceEvenInLoops) {
    constexpr size_t kLength = 4;
    for (int round = 0; round < 100 && !HasFailure(); ++round) {
        Lexicon bare;
        Lexicon framed;
        for (const char* word : {"u", "v", "w"}) {
            bare[word] = "(" + randomPhones(1, 2, "abc") + " | " + randomPhones(1, 2, "abc") + ")";
            framed[word] = ". " + bare[word] + " .";
        }
        const std::string grammar =
            Words{"g = (u | v) [v | w];", "g = <u>;", "g = <u | v> w;", "g = u {v w};", "g = <u v [w]>;"}[round % 5];
        SCOPED_TRACE(joined({std::to_string(round), grammar, bare["u"], bare["v"], bare["w"]}));

        const Graph graph = phoneGraphOf(grammar, framed, *names);
        const Paths output = paths(applied(graph, {{". ->", {kRuleOptional}}}), kLength);
        std::set<std::pair<std::string, std::string>> allowed;
        // Each word has at least one phone that stays and two dots, so four phones that remain
        // come from at most twelve. Three times the length therefore covers the source of every
        // output path that is checked.
        for (const std::string& path : paths(graph, 3 * kLength)) {
            for (const std::string& phones : replaced(phonesIn(path), ".", "", true))
                allowed.emplace(joined(splitAt(phones, ' ')), wordsIn(path));
        }
        for (const std::string& path : output) ASSERT_TRUE(allowed.contains({phonesIn(path), wordsIn(path)})) << path;
        // The two extremes must be there in full: the paths with no dot deleted, and those with
        // all of them deleted.
        for (const Graph& kept : {graph, phoneGraphOf(grammar, bare, *names)}) {
            for (const std::string& path : paths(kept, kLength)) ASSERT_TRUE(output.contains(path)) << path;
        }
    }
    // Up to three phones, u is "a" or "a b" on each pass of its own: two paths of one word, three
    // of two words and one of three.
    EXPECT_EQ(paths(applied(phoneGraphOf("g = <u>;", {{"u", "a b"}}, *names), {{"b ->", {kRuleOptional}}}), 3),
              (Paths{"a/u", "a b/u", "a/u a/u", "a/u a b/u", "a b/u a/u", "a/u a/u a/u"}));
}

TEST_F(Rules, ALoopThroughTheMatchIsKept) {
    const Lexicon lexicon = {{"u", "a b"}, {"v", "c"}};
    EXPECT_EQ(paths(applied(phoneGraphOf("g = <u>;", lexicon, *names), {{"a b -> x"}}), 2), (Paths{"x/u", "x/u x/u"}));
    // The match spans two passes of the loop, from the b that ends one u to the a that begins the
    // next. One pass alone has no match and stays "a b/u"; with two, the first label moves to the
    // y.
    EXPECT_EQ(paths(applied(phoneGraphOf("g = <u>;", lexicon, *names), {{"b a -> x y"}}), 4),
              (Paths{"a b/u", "a x y/u b/u"}));
    // The "a" that precedes the deleted phone also follows it.
    const Paths optional = paths(applied(phoneGraphOf("g = <u> v;", lexicon, *names), {{"b ->", {kRuleOptional}}}), 5);
    // The choice is made anew on each pass: one path keeps both b's, the other drops only the
    // first.
    EXPECT_TRUE(optional.contains("a b/u a b/u c/v"));
    EXPECT_TRUE(mapped(optional, phonesIn).contains("a a b c"));
}

// Deleting u's "c" moves u's label onto w's "c", which is first copied for the path from v. Only the copy takes the
// match's mark, so the "c" that now ends u is deleted in its turn, and its label is lost at the phrase start.
TEST_F(Rules, ASplitNeighbourIsStillRewritten) {
    const Lexicon lexicon = {{"u", "c"}, {"v", "a"}, {"w", "c d"}};
    EXPECT_EQ(paths(applied(phoneGraphOf("g = (u | v) w;", lexicon, *names), {{"c ->"}})), (Paths{"d/w", "a/v c d/w"}));
}

TEST_F(Rules, NewPhonesTakeTheirWordsValuesAndTheirOwnDurations) {
    const Lexicon lexicon = {{"u", "c a,7,70"}, {"v", "b"}};
    const Graph graph = applied(phoneGraphOf("g = u v; prior: u 1; durW: v 2;", lexicon, *names), {{"a b -> x \\0 y"}});
    ASSERT_EQ(paths(graph), Paths{"c x a/u y/v"});
    // Node 1 is the new x, with u's paramA and the default durations. Node 2 is the matched a put
    // back by "\0", which keeps the 7 and 70 written for it. Node 3 is the new y, which takes over
    // v's paramC in place of b.
    EXPECT_EQ(graph[1].attributes(), (NodeAttributes{.minDuration = 45, .maxDuration = 300, .paramA = 1}));
    EXPECT_EQ(graph[2].attributes(), (NodeAttributes{.minDuration = 7, .maxDuration = 70, .paramA = 1}));
    EXPECT_EQ(graph[3].attributes(), (NodeAttributes{.minDuration = 45, .maxDuration = 300, .paramC = 2}));
}

TEST_F(Rules, PhonesOfAnotherModelAreBoundaries) {
    Graph graph = phrases({"a + a a"});
    graph[0].modelIndex = 1;
    // The first a belongs to model 1 and matches "#", so "\0" puts back that boundary and x
    // replaces the second a. The third now follows x, which is no boundary, and stays.
    EXPECT_EQ(paths(applied(graph, {{"# a -> \\0 x"}})), Paths{"a/w0 x a/w1"});
}

TEST_F(Rules, FailWithoutRulesOrPhones) {
    Graph graph = phrases({"a"});
    applyPhonRules(graph, nullptr, 0, status);
    EXPECT_STREQ(status.message, "No rules exists");
    const Owned<PhonRules> rules = makePhonRules({{"a ->"}});
    // These rules were made without phone names, so there is no table to find their phones in.
    applyPhonRules(graph, phonRulesCreateForDialect(rules.get(), 0, status).get(), 0, status);
    EXPECT_STREQ(status.message, "No rules->phLut exists");
    // Deleting the only phone would leave an empty graph, which is reported as a failure.
    applied(graph, {{"a ->"}});
    EXPECT_EQ(status.code, kStatusNoPhonesLeft);
}

TEST_F(Rules, ARuleThatFeedsItselfFails) {
    // The rule puts its match back and adds "b a", both of which match again, so it would go on
    // for ever. The message counts rules from 0: the unrelated first rule is there to make the
    // failing one r1.
    applied(phrases({"a b"}), {{"c -> d"}, {"a,b -> \\0 b a"}});
    EXPECT_EQ(status.code, kStatusSizeOverflow);
    EXPECT_STREQ(status.message, ": no end to phonological rule r1");
}

TEST_F(Rules, AThousandPhrasesKeepTheirPathsAndValues) {
    constexpr int kPhraseCount = 1000;
    Lexicon lexicon;
    Paths expected;
    std::string definitions;
    std::string root = "g = $p0";
    std::string statements;
    for (int i = 0; i < kPhraseCount; ++i) {
        const std::string number = std::to_string(i);
        // The phrases are random, but each ends in a word named by its number, which is also the
        // paramA set for that word in that phrase. A value that strayed to another phrase can thus
        // be told from the label.
        const std::string phones = randomPhones(5, 9, "abcdsxyz");
        lexicon[number] = ". " + phones + " .";
        expected.insert("a b/go " + phones + "/" + number);
        definitions += "p" + number + " = go " + number + ";\n";
        if (i > 0) root += " | $p" + number;
        statements += "paramA: $p" + number + " " + number + ";\n";
    }
    lexicon["go"] = ". a b .";

    const Graph graph = applied(phoneGraphOf(definitions + root + ";" + statements, lexicon, *names), {{". ->"}});
    EXPECT_EQ(paths(graph), expected);
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (graph[index].isExit()) {
            // The exits are the last phones of the numbered words, and each must still carry its
            // own phrase's number after the dots behind it are gone.
            ASSERT_EQ(graph.wordText(graph.wordSuccessor(index)), std::to_string(graph[index].paramA));
        }
    }
    // All phrases begin with the same "a b" of go, yet each must keep an entry of its own.
    EXPECT_EQ(entryNodes(graph).size(), size_t{kPhraseCount});
}

}  // namespace
}  // namespace zyn::test
