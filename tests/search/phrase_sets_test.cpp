/*
 * Checks edits of compiled phrase graphs against plain set arithmetic: a grammar is compiled,
 * turned back into a graph, and has phrases removed and added, while the same steps are applied to
 * a set of its paths. Random grammars drive that comparison, and the fixture supplies the lexicon,
 * names and rules that the edits need. Further tests cover the comparison of searches, the
 * recovery of word and phrase parameters, the marking of predecessors and the joining of grammar
 * texts.
 */
#include "search/compile/phrase_sets.h"

#include <gtest/gtest.h>

#include <random>

#include "demo/models/pronun_file.h"
#include "search/compile/decompiler.h"
#include "search/compile/joined_grammar.h"
#include "support/names.h"
#include "support/search_paths.h"
#include "zyn/phrase_graphs.h"

namespace zyn::test {
namespace {

// The right state of t and the pause are tied to other states.
Owned<Names> makeTiedNames() {
    // The last two states stop being real ones, and tiedTargets holds one target for each, so the
    // 2 and the length of the list must change together.
    Owned<Names> names = makeNames({.phones = {"a", "k", "t"}, .minDurationMs = 44});
    names->realCount -= 2;
    assignArray(names->tiedTargets, names->tiedCount, std::vector<uint16_t>{5, 0});
    return names;
}

class PhraseSets : public testing::Test {
protected:
    Owned<searchfC16> compile(const std::string& grammar, const CompileOptions& options = {}) {
        return searchOf(stateGraphOf(grammar, lexicon, *names), *names, options);
    }

    Paths paths(const searchfC16& search) { return pathsOf(search, {.slots = true, .frames = true, .maxStates = 14}); }
    // Removing every phrase leaves an empty graph, which counts as having no paths and is not
    // compiled.
    Paths paths(const Graph& graph) { return graph.empty() ? Paths() : paths(*searchOf(graph, *names)); }

    // Alternatives of up to three words, some optional and some repeated.
    std::string randomGrammar() {
        const char* const words[] = {"a", "at", "att", "ka", "rest", "nota"};
        std::string grammar = "g = ";
        // The step sees the count already lowered: with two phrases it appends "| " at 1 and ";"
        // at 0, so the separator falls between phrases and the terminator after the last.
        for (auto phrases = 1 + random() % 4; phrases-- > 0; grammar += phrases > 0 ? "| " : ";") {
            const auto length = 1 + random() % 3;
            for (size_t i = 0; i < length; ++i) {
                // Half the draws use only the first two words, so "a" and "at" each come up a
                // third of the time and the grammars often share phrases to remove.
                const std::string word = words[random() % (random() % 2 ? 2 : 6)];
                const auto form = random() % 8;
                // The first word is never optional, so no alternative can consist of optional
                // words alone.
                grammar += form == 0 ? "<" + word + "> " : form == 1 && i > 0 ? "[" + word + "] " : word + " ";
            }
        }
        return grammar;
    }

    const Lexicon lexicon = {{"a", "a"},          {"at", "a t"},    {"att", "a t"},
                             {"ka", "(k | t) a"}, {"rest", ".pau"}, {"nota", ".nota"}};
    std::mt19937 random{1};
    errorStatus status;
    // Members are built in order of declaration: the instance is bound to the rules and names, and
    // the context refers to both, so these must come first.
    Owned<Names> names = makeTiedNames();
    Owned<PhonRules> rules = demo::boundaryDeletionRules();
    HeapPtr<phonRulesInstance> instance = phonRulesCreateBound(rules.get(), names.get(), {}, status);
    const EditContext context{*names, instance.get(), 10};
};

TEST_F(PhraseSets, ObeyUnionAndDifference) {
    for (int round = 0; round < 60; ++round) {
        const std::string old = randomGrammar(), removed = randomGrammar(), added = randomGrammar();
        SCOPED_TRACE(old + " less " + removed + " plus " + added);
        const Owned<searchfC16> search = compile(old);
        Graph graph = phrasesOfSearch(*search, names.get()).value();
        Paths expected = paths(*search);
        ASSERT_EQ(paths(graph), expected);

        ASSERT_TRUE(removeGrammarFromGraph(graph, context, removed, vocabularyOf(lexicon), status));
        // Erasing a path that the old grammar lacks does nothing, just as removing an unknown
        // phrase must leave the graph's paths alone.
        for (const std::string& path : paths(*compile(removed))) expected.erase(path);
        ASSERT_EQ(paths(graph), expected);

        ASSERT_TRUE(addGrammarToGraph(graph, context, added, vocabularyOf(lexicon), status));
        expected.merge(paths(*compile(added)));
        ASSERT_EQ(paths(graph), expected);
    }
}

TEST_F(PhraseSets, CompareSearchesByWhatTheyAccept) {
    const auto search = compile("g = at [ka];");
    EXPECT_TRUE(::searchesEqual(search.get(), compile("g = at ka | at;").get(), nullptr));
    // "att" sounds the same as "at", so its case shows that the words count as well as the phones.
    for (const char* other : {"g = at;", "g = at [ka] | a;", "g = att [ka];", "g = at {ka};"}) {
        EXPECT_FALSE(::searchesEqual(search.get(), compile(other).get(), nullptr)) << other;
    }
    EXPECT_FALSE(::searchesEqual(search.get(), nullptr, nullptr));
}

TEST_F(PhraseSets, RecoverASpottersSettings) {
    const auto search = compile("g = at | ka; paramA: at -100; paramA: ka -200; paramB: $g 500;", {.entryOffset = 0});
    const Graph graph = searchToGraph(*search, "graph", names.get());
    for (NodeIndex index = 0; index < search->numStates; ++index) {
        EXPECT_EQ(graph[index].paramB, 504);
        if (!graph[index].isExit()) continue;
        EXPECT_EQ(graph[index].paramA, graph.wordText(graph.wordSuccessor(index)) == std::string("at") ? -100 : -200);
    }
}

TEST(PredecessorMarks, SpreadRoundLoopsAndStopAtEarlierMarks) {
    Graph graph;
    graph.nodes.resize(6);
    const std::pair<NodeIndex, NodeIndex> arcs[] = {{0, 1}, {1, 3}, {kGraphStart, 2}, {2, 3}, {3, 4}, {4, 3}, {4, 5}};
    for (const auto& [from, to] : arcs) graph.addArc(from, to);
    graph[1].scratch = 7;

    // Going back from 4 reaches 3, then 1, 2 and 4 again. Node 1 keeps its 7 and ends that branch,
    // so 0 stays unmarked; the loop between 3 and 4 ends at the marks already set, and 5 is only a
    // successor.
    markPredecessorsOnce(graph, 4);
    std::vector<uint32_t> marks;
    for (const Node& node : graph.nodes) marks.push_back(node.scratch);
    EXPECT_EQ(marks, (std::vector<uint32_t>{0, 7, 1, 1, 1, 0}));
}

TEST(JoinedGrammar, KeepsTheNamesOfSeveralGrammarsApart) {
    // A lone grammar keeps its names; with several, each name gets the prefix of its grammar's
    // position. A null entry still takes up a position, hence gram1__ in the last case, where the
    // escaped \$ and \; are left as they are. The total refers to the last rule of each grammar.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"start = x;"}, "start = x;\ngramTot__ = $start;\n"},
        {{"w = x; g=$w;", "\tw = y;"},
         "gram0__w = x;\n gram0__g=$gram0__w;\n\tgram1__w = y;\ngramTot__ = $gram0__g | $gram1__w;\n"},
        {{nullptr, "$g = \\$x\\;y;"}, "$gram1__g = \\$x\\;y;\ngramTot__ = $gram1__g;\n"},
    };
    for (const auto& [grammars, joined] : cases) EXPECT_STREQ(buildIncrementalGrammarText(grammars).c_str(), joined);
}

}  // namespace
}  // namespace zyn::test
