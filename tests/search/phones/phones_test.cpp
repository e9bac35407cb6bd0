/*
 * Checks how pronunciations become phone graphs and how the words of a grammar are replaced by
 * them. The fixture holds the phone names and the status that a failing call fills in. Results are
 * compared as sets of paths, in which a phone is followed by a slash and the label it carries, and
 * node counts show which phones are shared.
 */
#include <gtest/gtest.h>

#include "support/names.h"
#include "support/phone_graphs.h"

namespace zyn::test {
namespace {

class Phones : public testing::Test {
protected:
    // The 3 is the model index that the first test expects to find in each node.
    std::optional<Graph> pronounced(const std::string& pronunciation, const std::string& word = "w") {
        return pronunToPhoneGraph(pronunciation, word, *names, 3, status);
    }

    // The paths of a pronunciation's graph, which end at its word rather than at the graph's end.
    Paths variantsOf(Graph graph, size_t maxLength) {
        // The graph is a copy, so the added end arcs do not show in the caller's node counts.
        for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
            if (isNode(graph.wordSuccessor(index))) graph.addArc(index, kGraphEnd);
        }
        return pathsOf(graph, maxLength, names.get());
    }

    // The last three names hold characters that also group or repeat phones in a pronunciation, to
    // show that they can still be read as phones.
    Owned<Names> names = makeNames({.phones = {"a", "b", "c", "d", "x", "y", "<a", "{", "t_("}});
    errorStatus status;
};

TEST_F(Phones, PronunciationsKeepTheirVariantsAndShareNodes) {
    const struct {
        const char* pronunciation;
        Paths variants;
        NodeIndex phoneCount;
    } cases[] = {
        {". .pau .", {". .pau ./w"}, 3},
        {"a b c | a d c", {"a b c/w", "a d c/w"}, 4},
        {"a [b]", {"a/w", "a b/w"}, 3},
        {"[a]", {"a/w"}, 1},
        {"<a { t_( \\b", {"<a { t_( b/w"}, 4},
        {"<b>", {"b/w", "b b/w", "b b b/w", "b b b b/w"}, 2},
        {"x a <b> c | y a <b> c", {"x a b c/w", "y a b c/w"}, 5},
        {"x <b> c | y b (a|c)", {"x b c/w", "x b b c/w", "y b a/w", "y b c/w"}, 6},
        {"", {}, 0},
    };
    // Paths are cut at four phones, which ends the list for the loop in "<b>". That loop takes two
    // nodes, since only the last b carries the word. In "[a]" the empty variant is dropped.
    for (const auto& [pronunciation, variants, phoneCount] : cases) {
        SCOPED_TRACE(pronunciation);
        const std::optional<Graph> graph = pronounced(pronunciation);
        ASSERT_TRUE(graph) << status.message;
        expectSoundArcs(*graph);
        EXPECT_EQ(variantsOf(*graph, 4), variants);
        // The one node more is the word, which comes after the phones and so has phoneCount as its
        // index.
        ASSERT_EQ(graph->nodeCount(), phoneCount + 1);
        EXPECT_STREQ(graph->wordText(phoneCount), "w");
        for (const Node& node : graph->nodes) EXPECT_EQ(node.modelIndex, 3);
    }
}

TEST_F(Phones, DurationsComeFromTheSuffixOrTheModel) {
    const std::tuple<const char*, int, int> cases[] = {
        {"a", 45, 300}, {".", 0, 0}, {"a,3,12", 3, 12}, {"a,0,12", 0, 12}, {".,-1,12", -1, 12}};
    // The node is copied, as its graph is gone at the end of the statement. A least duration of -1
    // is accepted for "." but not for "a", and 0 with a most of 12 the other way round.
    for (const auto& [token, least, most] : cases) {
        const Node phone = pronounced(token).value()[0];
        EXPECT_EQ(std::pair(+phone.minDuration, +phone.maxDuration), std::pair(least, most)) << token;
    }
    for (const char* token : {"q", "a,3", "a,3,0", "a,3,65536", "a,-1,12", "a,40000,12", ".,0,12"}) {
        // The valid "b" in front shows that the message names the failing token alone.
        EXPECT_FALSE(pronounced(std::string("b ") + token));
        EXPECT_EQ(status.code, kStatusUndefinedToken);
        EXPECT_STREQ(status.message, token);
    }
    EXPECT_FALSE(pronounced("a [b"));
    EXPECT_EQ(status.code, kStatusSyntaxError);
    EXPECT_FALSE(pronounced("a", "[w]"));
}

TEST_F(Phones, ExpansionEqualsSubstitutingThePronunciations) {
    const std::map<std::string, Words> variants = {
        {"u", {"a b", "a"}}, {"v", {"a b", "c b d"}}, {"w", {"b"}}, {"z", {"a b c", "d"}}};
    Lexicon lexicon;
    // A word with one variant gets it twice, as in "b | b", which must not show in the paths.
    for (const auto& [word, list] : variants) lexicon[word] = list.front() + " | " + list.back();

    constexpr size_t kMaxPhones = 6;
    for (const bool labelFirst : {false, true}) {
        for (const std::string expression : {"u | v | u v", "w (u | v | z) w", "<v>", "<w> u", "z <u | v> [w]",
                                             "(u | v) (u | v) (z | w)", "w (u z | u w | v z)", "u {w v} u"}) {
            SCOPED_TRACE(expression);
            const std::string grammar = "g = " + expression + ";";
            Paths expected;
            // Builds the expected paths as text, word by word. For "u v" with the label last, the
            // heads go from the empty one to "a b/u" and "a/u", and then each is joined to both
            // variants of v. Limiting sentences to kMaxPhones words loses nothing, since each word
            // has at least one phone.
            for (const std::string& sentence : pathsOf(*compileGrammar(grammar, {}, status), kMaxPhones)) {
                Paths heads = {""};
                for (const std::string& word : splitAt(sentence, ' ')) {
                    for (const std::string& head : std::exchange(heads, {})) {
                        for (std::string variant : variants.at(word)) {
                            // Position 1 is just behind the first phone, because these phones are
                            // single letters.
                            variant.insert(labelFirst ? 1 : variant.size(), "/" + word);
                            const std::string path = joined({head, variant});
                            // A head that is too long can be dropped at once, as further words
                            // only lengthen it.
                            if (splitAt(path, ' ').size() <= kMaxPhones) heads.insert(path);
                        }
                    }
                }
                expected.merge(heads);
            }
            const Graph graph = phoneGraphOf(grammar, lexicon, *names, {.labelOnFirstPhone = labelFirst});
            EXPECT_EQ(pathsOf(graph, kMaxPhones, names.get()), expected);
        }
    }
}

TEST_F(Phones, WordsShareBeginningsButPhrasesKeepTheirOwn) {
    const Lexicon lexicon = {{"u", "a b c"}, {"v", "a b d"}, {"w", "x"}};
    // The phones x, a, b, c and d, with a and b shared by u and v, and three words.
    EXPECT_EQ(phoneGraphOf("g = w (u | v);", lexicon, *names).nodeCount(), 5u + 3);

    const Graph graph = phoneGraphOf("p = u; q = v; g = $p | $q | u; prior: $p 1; prior: $q 2;", lexicon, *names);
    ASSERT_EQ(graph.nodeCount(), 9u + 2);
    // Three phrases of three phones each: the values are 1 for $p, 2 for $q and 0 for the plain u,
    // so none can share nodes. The two words are shared.
    for (NodeIndex index = 0; index < 9; ++index) EXPECT_EQ(graph[index].paramA, (index / 3 + 1) % 3);
}

TEST_F(Phones, TagsBecomeLabels) {
    const Lexicon lexicon = {{"*sil", ".pau"}, {"u", "a"}};
    const std::string grammar = "g = *sil%% u%&a1 u%%t;";
    // The label is what follows the tag's marks, which leaves an empty one for "*sil%%". Without
    // tagsAsLabels it is the whole word as written.
    EXPECT_EQ(pathsOf(phoneGraphOf(grammar, lexicon, *names), 9, names.get()), Paths{".pau/ a/&a1 a/t"});
    EXPECT_EQ(pathsOf(phoneGraphOf(grammar, lexicon, *names, {.tagsAsLabels = false}), 9, names.get()),
              Paths{".pau/*sil%% a/u%&a1 a/u%%t"});
}

TEST_F(Phones, AWordNeedsPhonesOfItsOwnModel) {
    const Lexicon lexicon = {{"u", "a"}, {"mute", ""}};
    const std::pair<const char*, const char*> cases[] = {
        {"g = u uu%t;", "uu%t"}, {"g = u mute;", "mute"}, {"g = u; acousticmodel: u 1;", "u"}};
    for (const auto& [grammar, word] : cases) {
        EXPECT_FALSE(expandGrammar(grammar, lexicon, *names, status));
        EXPECT_EQ(status.code, kStatusUndefinedToken);
        EXPECT_STREQ(status.message, word);
    }
}

TEST_F(Phones, EveryTimeAWordOccursItTakesThePhonesOfItsModel) {
    const Graph byModel[] = {pronunToPhoneGraph("a", "u", *names, 0, status).value(),
                             pronunToPhoneGraph("b c", "u", *names, 1, status).value()};
    const Graph* const phoneGraphs[] = {&byModel[0], &byModel[1]};
    // The plain u has model 0 and becomes "a"; the u within $p has model 1 and becomes "b c".
    const Graph words = compileGrammar("p = u; g = u $p u $p; acousticmodel: $p 1;", {}, status).value();
    const std::optional<Graph> phones = expandWordsToPhones(words, phoneGraphs, status);
    ASSERT_TRUE(phones) << status.message;
    EXPECT_EQ(pathsOf(*phones, 9, names.get()), Paths{"a/u b c/u a/u b c/u"});
}

}  // namespace
}  // namespace zyn::test
