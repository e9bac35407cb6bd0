/*
 * Builds searches through the C API from grammars, phrase lists, word lists, ready-made
 * pronunciation graphs and edits of older searches, and checks what comes out. The fixture's
 * helpers wrap each creating call in an owning pointer, and the tests then list every path of the
 * compiled record as text or compare the session's last error. The session, a small recogniser and
 * a pronunciation model are shared by all helpers, so a test that replaces or changes one of them
 * affects each search it builds afterwards. Some tests go further and feed frames or audio to a
 * decoder, save and reload a search, or work on bare grammar graphs.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "recog/decoder/fast_search.h"
#include "recog/searches/grammar_search.h"
#include "search/graph/graph_handle.h"
#include "search/pronun/pronuns.h"
#include "support/decoding.h"
#include "support/graphs.h"
#include "support/pronun_models.h"
#include "support/recognizers.h"
#include "support/search_paths.h"
#include "support/session.h"
#include "zyn/zyn.h"

namespace zyn::test {
namespace {

using Texts = std::vector<const char*>;
using Search = HeapPtr<zynSearch>;

// An empty list becomes a null pointer, which is how the helpers tell the API that no list was
// given. The pointer reaches into the vector, so it is good only as long as the vector lives; a
// braced temporary in a call lasts until that call's full expression ends.
const char* const* listOf(const Texts& texts) { return texts.empty() ? nullptr : texts.data(); }
uint16_t countOf(const Texts& texts) { return static_cast<uint16_t>(texts.size()); }

// A fixture whose helpers return a null Search when a build fails, with the reason left in the
// session. The counts they pass come from the words alone, so a list of pronunciations must be
// empty or as long as the list of words.
class SearchBuilding : public testing::Test {
protected:
    Search fromGrammar(const char* grammar, const Texts& words, const Texts& pronunciations = {}, bool spotting = false,
                       uint16_t nbest = 1) {
        return Search(zynSearchCreateFromGrammar(session, recog.get(), pronun.get(), grammar, listOf(words),
                                                 listOf(pronunciations), countOf(words), nbest, spotting));
    }

    Search fromPhrases(const Texts& phrases, const Texts& words = {}, const Texts& pronunciations = {}) {
        return Search(zynPhrasespotCreateFromList(session, recog.get(), pronun.get(), listOf(phrases), countOf(phrases),
                                                  listOf(words), listOf(pronunciations), countOf(words), 0));
    }

    Search fromList(const Texts& words, const Texts& pronunciations = {}, uint16_t nbest = 1) {
        return Search(zynSearchCreateFromList(session, recog.get(), pronun.get(), listOf(words), listOf(pronunciations),
                                              countOf(words), nbest));
    }

    // Takes the old search as a bare pointer because its ownership depends on the case: tests pass
    // release() where the edit consumes it and get() where it stays theirs.
    Search edit(zynSearch* old, const Texts& toRemove, const Texts& toAdd, const Texts& words,
                const Texts& pronunciations = {}, uint16_t nbest = 1) {
        return Search(zynSearchCreateIncremental(session, recog.get(), old, pronun.get(), listOf(toRemove),
                                                 countOf(toRemove), listOf(toAdd), countOf(toAdd), listOf(words),
                                                 listOf(pronunciations), countOf(words), nbest));
    }

    // A failed build yields the error text as its one path, so a comparison with expected paths
    // fails with the reason in its output instead of dereferencing null.
    Paths paths(const Search& search, const PathStyle& style = {}) {
        return search ? pathsOf(*search->compiledSearch(), style) : Paths{session.lastError()};
    }
    // With the recogniser's names in the style, a path lists the phone of each state as well as
    // the labels, such as "k i t <kit>" where paths() gives "<kit>".
    Paths statePaths(const Search& search) { return paths(search, {.names = recog->model.names}); }

    // Must be called before the next API call, since the session keeps just the last error; it
    // returns a copy, which later calls cannot change.
    std::string failureOf(const Search& search) { return search ? "built" : session.lastError(); }

    // Declared first because the next two members are made from it, and members are destroyed in
    // reverse order, so it also outlives them.
    Session session;
    // One state for each phone keeps the expected paths readable: three phones give three states,
    // numbered from 0.
    HeapPtr<zynRecog> recog = makeRecognizer(session, {.names = {.threeStates = false}});
    PronunsPtr pronun = loadPronuns(
        session, pronunObjectsOf({{"on", {"o n"}}, {"out", {"a u t"}}, {"kit", {"k i t"}}, {"kiton", {"k i t o n"}}}));
};

// Each "." in the given pronunciations is used up by the phonological rules and leaves no state,
// and the tag after "%" replaces the word, so wake_up is reported as &a1.
TEST_F(SearchBuilding, CompilesAGrammarOfCommandsForSpotting) {
    const Search search = fromGrammar(
        "g0 = kit_on;\ng1 = wake_up%&a1;\ngrammar = $g0 | $g1;\n"
        "paramA: $g0 -500;\nparamB: $g0 500;\nparamA: $g1 -400;\nparamB: $g1 500;\n",
        {"kit_on", "wake_up"}, {". k i t . . o n .", ". k a ."}, true);
    ASSERT_EQ(statePaths(search), (Paths{"k i t o n <kit_on>", "k a <&a1>"}));

    const searchfC16& record = *search->compiledSearch();
    // A search has one of two decoders: spotting sets fastState and leaves nbestState null.
    EXPECT_TRUE(search->fastState && !search->nbestState);
    EXPECT_EQ(search->nota, kModelFillerScore);
    EXPECT_EQ(record.flags, 0x09);
    EXPECT_EQ(record.frameMs, recog->frontEnd.framePeriodMs);
    // The paramA values of the two phrases arrive as entry values. They are compared as a set, so
    // the order of the entries does not matter.
    EXPECT_EQ(std::set(record.entryValues, record.entryValues + record.numEntries), (std::set<int16_t>{-500, -400}));
    // The penalty is negative, so it is a gain: it is the 58 for each frame that the next test
    // adds up.
    for (const amodel2& state : record.stateRecordSpan()) EXPECT_EQ(state.penalty, -58);
    // Both phrases set paramB to the same 500 and no array of exit values is stored, whereas the
    // phrase list tested further down does store one.
    EXPECT_FALSE(record.exitValues);
}

// The service's own grammar, heard with certain scores: the spoken state's slot scores 0, every other -11789, and each
// state is held for a length within its range. A spotted phrase then scores its entry value plus the 58 that each
// frame earns, and reports its tag where it has one.
TEST_F(SearchBuilding, SpotsTheServicesGrammarWithTheScoreOfEveryFrame) {
    const Search search = fromGrammar(
        "g0 = kit_on;\ng1 = wake_up%&a1;\ngrammar = $g0 | $g1;\n"
        "paramA: $g0 -500;\nparamB: $g0 500;\nparamA: $g1 -500;\nparamB: $g1 500;\n",
        {"kit_on", "wake_up"}, {". k i t . . o n .", ". k a ."}, true);
    ASSERT_TRUE(search) << session.lastError();
    // Written with slots and frames, a path gives for each state the slot to feed and the shortest
    // and longest time to hold it, which is all the loop below needs to act the phrase out.
    const Paths paths = pathsOf(*search->compiledSearch(), {.slots = true, .frames = true});
    ASSERT_EQ(paths.size(), 2u);

    std::set<std::string> spotted;
    for (const std::string& path : paths) {
        // Each path gets a decoder of its own, so nothing heard for one phrase can help or hinder
        // the next.
        HeapPtr<FastSearch> decoder =
            initFastSearch(*search->compiledSearch(), namesListOf(*recog), {.shortPenalty = recog->model.shortpen});
        ASSERT_TRUE(decoder);
        std::optional<Alignment> spot;
        // Feeds one slot for a number of frames and asks for a spot after each of them. A later
        // find overwrites an earlier one, so the last report is the one compared.
        const auto hear = [&](uint16_t slot, unsigned frames) {
            for (unsigned frame = 0; frame < frames; ++frame) {
                advanceOn(*decoder, slot);
                if (const Alignment* found = decoder->checkSpotResult({})) spot = *found;
            }
        };
        // Five frames that match no slot come first, so a correct spot must start at frame 5 and
        // not at 0.
        hear(kNoSlot, 5);
        unsigned frames = 0;
        std::string word;
        std::istringstream tokens(path);
        for (std::string token; tokens >> token;) {
            // A label such as "<kit_on>" takes no frames; its brackets are cut off and the text
            // kept as the word to expect.
            if (token.front() == '<') {
                word = token.substr(1, token.size() - 2);
                continue;
            }
            // "slot[shortest-longest]": the middle of the range.
            unsigned slot = 0;
            unsigned shortest = 0;
            unsigned longest = 0;
            ASSERT_EQ(std::sscanf(token.c_str(), "%u[%u-%u]", &slot, &shortest, &longest), 3) << token;
            // Integer division rounds the middle down, so a range of 3 to 8 is held for 5 frames.
            // The same expression is added to the total below, and the two must stay equal for the
            // expected end and score to hold.
            hear(static_cast<uint16_t>(slot), (shortest + longest) / 2);
            frames += (shortest + longest) / 2;
        }
        // Frames after the phrase give the decoder time to report a spot that it settles on only
        // once the phrase is over.
        hear(kNoSlot, 20);
        ASSERT_TRUE(spot) << path;
        // If the states were held for 30 frames in all, the word must span 5-35 and the score must
        // be -500 + 58 * 30 = 1240.
        EXPECT_EQ(describe(spot->words), word + " 5-" + std::to_string(5 + frames));
        EXPECT_EQ(spot->words.totalScore, -500 + 58 * static_cast<int>(frames)) << path;
        spotted.insert(word);
    }
    // Shows that the two paths led to two different reports, which the checks inside the loop do
    // not compare with each other.
    EXPECT_EQ(spotted, (std::set<std::string>{"kit_on", "&a1"}));
}

// No pronunciations are passed, so the words get theirs from the fixture's pronunciation model.
TEST_F(SearchBuilding, PronouncesListedWordsAndChargesWordEndsWithoutSpotting) {
    // Must be set before the build, which copies the charge into the state records: -0.5 appears
    // there as -16, a factor of 32.
    recog->model.crossmodel = -0.5f;
    const Search search = fromGrammar("g = kit (on | out);", {"kit", "on", "out"}, {}, false, 0);
    ASSERT_EQ(statePaths(search), (Paths{"k i t <kit> o n <on>", "k i t <kit> a u t <out>"}));
    // An nbest of 0 was asked for and is raised to 1.
    EXPECT_EQ(search->nbestState->nbest(), 1);
    const searchfC16& record = *search->compiledSearch();
    // The charge falls on the state that ends a word, while the state that begins the phrase pays
    // nothing.
    EXPECT_EQ(stateRecordOf(record, record.entryStates[0]).penalty, 0);
    EXPECT_EQ(stateRecordOf(record, record.exitStates[0]).penalty, -16);
}

TEST_F(SearchBuilding, SpotsPhrasesWithSettingsForTheirLength) {
    // The repeated phrase adds no second path, and two spaces separate words just as one does.
    const Search search = fromPhrases({"kit on", "kit  out", "kit on"});
    ASSERT_EQ(paths(search), (Paths{"<kit> <on>", "<kit> <out>"}));
    // Two vowels and three: the mean rounds up.
    EXPECT_EQ(search->compiledSearch()->entryValues[0], -360);
    EXPECT_EQ(search->compiledSearch()->exitValues[0], 644);

    // A pronunciation that is passed in wins over the model's own "o n" for the same word.
    EXPECT_EQ(statePaths(fromPhrases({"on"}, {"on"}, {"a m"})), Paths{"a m <on>"});
}

TEST_F(SearchBuilding, CanMarkAllStatesButThoseOfObstruents) {
    const char* word = "kit";
    // The core function takes its options as a struct and the words as two parallel arrays with a
    // count; the null in place of the pronunciations has them computed.
    const Search search(searchCreateFromGrammarCore(session, *recog, pronun.get(), "g = kit;", {&word, nullptr, 1},
                                                    {.markObstruents = true}));
    ASSERT_EQ(statePaths(search), Paths{"k i t <kit>"});
    const searchfC16& record = *search->compiledSearch();
    for (uint32_t state = 0; state < record.numStates; ++state) {
        // States 0, 1 and 2 are k, i and t, so the vowel alone carries the mark. The mark is a bit
        // within the arcStart value, hence the mask.
        EXPECT_EQ((record.arcStart[state] & kMarkOutsideSubset) != 0, state == 1) << state;
    }
}

TEST_F(SearchBuilding, SurroundsListedWordsWithSilence) {
    // Shows four ways to end a word. A computed pronunciation takes the pause into the word; a
    // given one without a pause gets a separate silence labelled "<>"; one that ends with a pause
    // gets no second; and an optional pause gives two paths. The space in "get out" becomes an
    // underscore in the label.
    const Search search =
        fromList({"on", "get out", "kit", "dim"}, {nullptr, "a u t", "k i t . .pau .", "d [. .pau .]"});
    EXPECT_EQ(statePaths(search), (Paths{".pau <> o n .pau <on>", ".pau <> a u t <get_out> .pau <>",
                                         ".pau <> k i t .pau <kit>", ".pau <> d <dim>", ".pau <> d .pau <dim>"}));
    // statePaths copes with a null search, but the next line dereferences it.
    ASSERT_TRUE(search);
    // The five are the empty label and the four words; the nine are .pau, o, n, a, u, t, k, i and
    // d.
    EXPECT_EQ(search->compiledSearch()->numLabels, 5 + 9) << "words and phones have one label each";

    // A filler's computed pronunciation does not end with a pause, and gets none after it.
    EXPECT_EQ(statePaths(fromList({"*any"})), Paths{".pau <> .any <*any>"});
    // The filler's pronunciation is now given and not computed, so it gets the closing silence
    // that any given one without a pause does.
    EXPECT_EQ(statePaths(fromList({"*any"}, {". .any ."})), Paths{".pau <> .any <*any> .pau <>"});
}

TEST_F(SearchBuilding, BindsCachedRulesToEachRecognisersPhones) {
    // This build matters for its effect on the pronunciation model, which then has served one
    // recogniser before it meets the next.
    ASSERT_TRUE(fromList({"on"}));
    // The new recogniser lists its phones in another order, so rules still bound to the first
    // one's phone numbers would produce wrong phones or none.
    recog = makeRecognizer(session, {.names = {.phones = {"n", "o"}, .threeStates = false}});
    EXPECT_EQ(statePaths(fromList({"on"})), Paths{".pau <> o n .pau <on>"});
}

// Without rules the "." around each computed pronunciation stays, so this model has a phone of that name.
TEST_F(SearchBuilding, SkipsThePhonologicalRulesOfAPronunciationModelThatHasNone) {
    recog = makeRecognizer(session, {.names = {.phones = {"a", "o", "n", "u", "t", "."}, .threeStates = false}});
    pronun = loadPronuns(session, withoutPhonRules(pronunObjectsOf({{"on", {"o n"}}, {"out", {"a u t"}}})));
    const Texts words = {"on", "out"};
    // Each row holds the paths expected from the same two words through every way of building; an
    // edit of nothing and a build from graphs must match the grammar's paths.
    const struct {
        Texts pronunciations;
        Paths grammar;
        Paths phrase;
        // Lists add silence that is itself written with dots, so here dots remain around .pau even
        // when the words' own pronunciations have none.
        Paths list;
    } cases[] = {
        {{"o n", "a u t"},
         {"o n <on>", "a u t <out>"},
         {"o n <on> a u t <out>"},
         {". .pau . <> o n <on> . .pau . <>", ". .pau . <> a u t <out> . .pau . <>"}},
        {{},
         {". o n . <on>", ". a u t . <out>"},
         {". o n . <on> . a u t . <out>"},
         {". .pau . <> . o n . . .pau . <on>", ". .pau . <> . a u t . . .pau . <out>"}},
    };
    for (const auto& [pronunciations, grammar, phrase, list] : cases) {
        SCOPED_TRACE(pronunciations.empty() ? "computed" : "given");
        EXPECT_EQ(statePaths(fromGrammar("g = on | out;", words, pronunciations)), grammar);
        // Words go along only with pronunciations, because a phrase list refuses words that come
        // without them.
        EXPECT_EQ(statePaths(fromPhrases({"on out"}, pronunciations.empty() ? Texts{} : words, pronunciations)),
                  phrase);
        EXPECT_EQ(statePaths(fromList(words, pronunciations)), list);
        // With no old search and nothing to remove, an edit just compiles the grammar that it
        // adds.
        EXPECT_EQ(statePaths(edit(nullptr, {}, {"g = on | out;"}, words, pronunciations)), grammar);

        // These are plain pointers, and the build below does not take them over, so the loop after
        // it has to destroy each one.
        std::vector<zynPronunGraph*> graphs;
        for (size_t index = 0; index < words.size(); ++index) {
            const char* const pronunciation =
                pronunciations.empty() ? zynPronunCompute(session, pronun.get(), words[index], 1, nullptr, nullptr)
                                       : pronunciations[index];
            graphs.push_back(zynPronunToGraph(session, recog.get(), pronun.get(), "", words[index], pronunciation));
        }
        EXPECT_EQ(statePaths(Search(zynSearchCreateGrammarFromGraphs(session, recog.get(), pronun.get(),
                                                                     "g = on | out;", graphs.data(), 2, 1))),
                  grammar);
        for (zynPronunGraph* graph : graphs) zynPronunGraphDestroy(graph);
    }

    // The same words through the graph compiler beneath the searches, which takes names and rules
    // from a context instead of a recogniser.
    const zynGraphContext context{recog->model.names, pronun.get(), 10};
    zynGraph* graph =
        compileGrammarWithContext(session, &context, "g = on;", 1, &words[0], &cases[0].pronunciations[0]);
    EXPECT_TRUE(graph) << session.lastError();
    destroyGraph(graph);
}

// Graphs are only read by a build: one pair serves two grammars that use them in different orders,
// keeps its names and is then destroyed here.
TEST_F(SearchBuilding, BuildsManySearchesFromTheSameGraphs) {
    zynPronunGraph* graphs[] = {zynPronunToGraph(session, recog.get(), pronun.get(), "first", "on", ". o n ."),
                                zynPronunToGraph(session, recog.get(), pronun.get(), "second", "dim", "d i m")};
    const auto build = [&](const char* grammar) {
        return Search(zynSearchCreateGrammarFromGraphs(session, recog.get(), pronun.get(), grammar, graphs, 2, 9));
    };
    EXPECT_EQ(statePaths(build("g = on | dim;")), (Paths{"o n <on>", "d i m <dim>"}));
    EXPECT_EQ(statePaths(build("g = dim on;")), Paths{"d i m <dim> o n <on>"});
    EXPECT_STREQ(zynPronunGraphGetName(session, graphs[1]), "second");
    for (zynPronunGraph* graph : graphs) zynPronunGraphDestroy(graph);

    // A phone that the model lacks yields null and a message with both the word and the
    // pronunciation, and there is nothing to destroy.
    EXPECT_FALSE(zynPronunToGraph(session, recog.get(), pronun.get(), "", "on", "o x"));
    EXPECT_EQ(session.lastError(),
              "zynPronunToGraph failed: When compiling pronunciation for word: \"on\" from pronunciation \"o x\": "
              "undefined token: \"x\"");
}

TEST_F(SearchBuilding, TakesTheWordsThatModelsBring) {
    const Texts words = {"up", "down"};
    const Texts pronunciations = {"a b", "d a u n"};
    // The count of 1 offers "up" alone, although both vectors hold two entries; the second entry
    // is kept for the other recogniser below. The model holds pointers into the vectors, which
    // must stay unchanged while searches are built.
    recog->model.predefined = {words.data(), pronunciations.data(), 1};
    EXPECT_EQ(statePaths(fromGrammar("g = up;", {})), Paths{"a b <up>"});
    // Passing a list is refused even when it names the very word that the model brings.
    EXPECT_EQ(failureOf(fromGrammar("g = up;", {"up"})),
              "zynSearchCreateFromGrammar failed: The task-specific acoustic model uses a pre-defined word list; Do "
              "not specify a word list.");
    EXPECT_FALSE(fromList({"on"}));

    // Its phones stand in an order of its own, so the slots below show which recogniser's
    // numbering was used.
    const auto other = makeRecognizer(session, {.names = {.phones = {"n", "u", "a", "d"}, .threeStates = false}});
    other->task = {&words[1], &pronunciations[1], 1};
    recog->members.push_back(other.get());
    // The statement "acousticmodel: down 1" gives the word to member 1, whose slots begin at 13
    // here. Its phones n, u, a, d are numbers 0 to 3, so d a u n becomes 16 15 14 13.
    EXPECT_EQ(paths(fromGrammar("g = up down; acousticmodel: down 1;", {}), {.slots = true}),
              Paths{"0 5 <up> 16 15 14 13 <down>"});
    EXPECT_EQ(failureOf(fromList({"on"})),
              "zynSearchCreateFromList failed: hybrid recogs not supported; Use zynSearchCreateFromGrammar instead");
}

TEST_F(SearchBuilding, ReportsTheFirstFailure) {
    const std::string grammarCall = "zynSearchCreateFromGrammar failed: ";
    const std::string longWord(300, 'w');
    // The rows are evaluated in order, and each copies its message before the next build replaces
    // it. A bad pronunciation is reported even for a word that the grammar never uses, as with
    // "up" in the third row. The overlong token is cut so that the message has 255 characters: 18
    // before the word and 237 of its 300.
    const std::pair<std::string, std::string> cases[] = {
        {failureOf(fromGrammar("g = on;", {"on"}, {}, false, 6)), grammarCall + "Param nbest(6) exceeds MAXBEST(5)"},
        {failureOf(fromGrammar("g = $h;", {"on"})),
         grammarCall + "When compiling grammar. undefined variable \"$h\" in grammar."},
        {failureOf(fromGrammar("g = on;", {"up", "on"}, {"x", "o n"})),
         grammarCall + "When compiling: undefined token: \"x\""},
        {failureOf(fromGrammar("g = on;", {"on", "on"})), grammarCall + "When compiling: Unknown syntax error"},
        {failureOf(fromGrammar("g = on;", {"on"}, {nullptr})), grammarCall + "When compiling: Unknown syntax error"},
        {failureOf(fromGrammar("g = on;", {nullptr})), grammarCall + "When compiling: Unknown syntax error"},
        {failureOf(fromGrammar("g = on out;", {"on"})), "undefined token: \"out\""},
        {failureOf(fromGrammar(("g = " + longWord + ";").c_str(), {"on"})),
         ("undefined token: \"" + longWord).substr(0, 255)},
        {failureOf(fromGrammar("g = on; acousticmodel: on 1;", {"on"})), "Unknown syntax error"},
        {failureOf(fromPhrases({})),
         "zynPhrasespotCreateFromList failed: must provide phrases. phraseCount cannot be zero"},
        {failureOf(fromPhrases({"on"}, {"on"})), "zynPhrasespotCreateFromList failed: word/pronun mismatch"},
        {failureOf(fromList({})), "Unknown syntax error"},
        {failureOf(fromList({"on", nullptr})), "zynSearchCreateFromList failed:  getting pronunciation for \"\""},
        {failureOf(fromList({"get up", nullptr}, {"x", nullptr})),
         "zynSearchCreateFromList failed: When compiling pronunciation for word: \"get up\" from pronunciation \"x\": "
         "undefined token: \"x\""},
        {failureOf(edit(nullptr, {}, {"g = on;"}, {"on", "up"}, {"o n", ""})),
         "zynSearchCreateIncremental failed:  empty pronunciation for word \"up\" at index=1"},
        {failureOf(edit(fromList({"on"}).release(), {"g = on;"}, {}, {"on"}, {nullptr})),
         "zynSearchCreateIncremental failed:  empty pronunciation for word \"on\" at index=0"},
        {failureOf(edit(fromList({"on"}).release(), {"g = up;"}, {}, {"on"})),
         "zynSearchCreateIncremental failed: When removing grammar"},
        {failureOf(edit(nullptr, {}, {"g = up;"}, {"on"})),
         "zynSearchCreateIncremental failed: When adding grammar; up"},
    };
    // The messages were gathered while the array was filled, so one mismatch does not keep the
    // others from being compared.
    for (const auto& [reported, expected] : cases) EXPECT_EQ(reported, expected);

    // The duration model is made for other state names than the recogniser's. It is a local that
    // the recogniser only points to, so the pointer has to be cleared before this test ends.
    const Owned<durmodel> foreign = durmodelCreate(*makeStateNames({"x"}));
    recog->model.durations = foreign.get();
    EXPECT_EQ(failureOf(fromGrammar("g = on;", {"on"})), "Unknown syntax error");

    // Cleared also so that the failures below come from the missing pronunciation model and not
    // from the durations.
    recog->model.durations = nullptr;
    pronun = nullptr;
    // Without a pronunciation model there are no rules to use up the dots, so they reach the phone
    // lookup and fail there.
    EXPECT_EQ(failureOf(fromGrammar("g = on;", {"on"}, {". o n ."})),
              "required model missing in names descriptor: Unresolved temporary phoneme \".\"");
    EXPECT_EQ(failureOf(fromList({"on"})), "zynSearchCreateFromList failed: pronun object not found");
    // A list needs the pronunciation model even if each word brings its pronunciation.
    EXPECT_EQ(failureOf(fromList({"on"}, {"o n"})), "zynSearchCreateFromList failed: pronun object not found");
}

TEST_F(SearchBuilding, RefusesMoreStatesThanTheSpotterCanTellApart) {
    // This recogniser is made without turning off threeStates, and the count below depends on
    // that.
    recog = makeRecognizer(session);
    // A real word of so many phones has a long name, which makes the grammar long enough to describe them.
    std::string grammar = "g =";
    // The word has 20 phones, so 1100 of them make 22,000 phones. At three states each that is
    // 66,000, just over the limit of 65535; with one state each they would fit.
    for (int i = 0; i < 1100; ++i) grammar += " woodpecker";
    grammar += ";";
    EXPECT_EQ(
        failureOf(fromGrammar(grammar.c_str(), {"woodpecker"}, {"a b e d i k o m u n a s e t i b o d u k"}, true)),
        "size overflow when creating flat search65535");
}

// A few lines that describe thousands of phones are refused before their graphs are built; the same phrase written
// out is not.
TEST_F(SearchBuilding, RefusesShortGrammarsThatDescribeHugeGraphs) {
    const Texts words = {"kit", "on"};
    std::string doubled = "w0 = kit on;";  // a phrase of 8,192 words
    // Each level is the one below it twice: w0 has 2 words, w1 has 4, and w12 has 2 * 4096 = 8192,
    // so the text grows by a line while the phrase doubles.
    for (int level = 1; level <= 12; ++level) {
        const std::string half = "$w" + std::to_string(level - 1);
        doubled += " w" + std::to_string(level) + " = " + half + " " + half + ";";
    }
    const std::string tooLarge = "size overflow when creating flat search: the grammar is too large";
    const struct {
        std::string grammar;
        std::string failure;
    } cases[] = {
        {doubled, tooLarge},
        // Determinised, it must remember the last fifteen words: 2^15 nodes.
        {"g = {kit | on} kit " + joined(Words(14, "(kit | on)")) + ";",
         "zynSearchCreateFromGrammar failed: When compiling grammar. " + tooLarge},
    };
    for (const auto& [grammar, failure] : cases) {
        EXPECT_EQ(failureOf(fromGrammar(grammar.c_str(), words)), failure) << grammar.substr(0, 30);
        // An edit refuses the same grammars, but words the reason in its own way. The old search
        // handed to it is valid, so the added grammar is the sole cause.
        EXPECT_EQ(failureOf(edit(fromList({"on"}).release(), {}, {grammar.c_str()}, words)),
                  "zynSearchCreateIncremental failed: When adding grammar; : the grammar is too large")
            << grammar.substr(0, 30);
    }
    // These are the same 8,192 words as in the doubled grammar. The text is now as long as what it
    // describes, so size alone is not what gets a grammar refused.
    const Search writtenOut = fromGrammar(("g = " + joined(Words(4096, "kit on")) + ";").c_str(), words);
    ASSERT_TRUE(writtenOut) << session.lastError();
    // Each "kit on" has five phones, which makes at least 20,480 states.
    EXPECT_GE(writtenOut->compiledSearch()->numStates, 4096u * 5);  // a state for each phone
}

TEST_F(SearchBuilding, MakesSearchesThatRecognise) {
    recog = makeRecognizer(session, {.frontEnd = FeatureKind::kFbank});
    // Runs audio through a search and returns the text, an empty string if there is none, or the
    // error.
    const auto hear = [&](const Search& search, const char* phones) {
        Samples audio = silence(20);
        for (const Samples& more : {spoken(phones), silence(40)}) audio.insert(audio.end(), more.begin(), more.end());
        zynRecogStatus_t status;
        float score;
        const char* text = nullptr;
        // The chain stops at the first call that fails, so the error returned below belongs to
        // that call; status, score and text are not read unless all three succeeded.
        const bool ran =
            zynRecogInit(session, recog.get(), search.get(), 0) &&
            zynRecogPipe(session, recog.get(), static_cast<uint32_t>(audio.size()), audio.data(), RECOG_PIPE_DECODE,
                         &status) &&
            zynRecogResult(session, recog.get(), &score, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return !ran ? session.lastError() : text ? text : "";
    };
    const Search list = fromList({"on", "out", "kit"});
    EXPECT_EQ(hear(list, "a u t"), "out");
    const Search spotter = fromPhrases({"kit on", "kit out"});
    EXPECT_EQ(hear(spotter, "k i t o n"), "kit on");
}

TEST_F(SearchBuilding, SavesWhatLoadsAgain) {
    const TempFolder folder;
    const std::string path = folder.file("search");
    // One search of each kind, bound by reference because the elements of a braced list are const
    // and an owning pointer cannot be copied.
    for (const Search& search : {fromPhrases({"kit on", "out"}), fromList({"on", "out"})}) {
        ASSERT_TRUE(zynSearchSaveToFile(session, search.get(), path.c_str())) << session.lastError();
        const Search loaded(zynSearchCreateFromFile(session, recog.get(), path.c_str(), 1));
        ASSERT_TRUE(loaded) << session.lastError();
        // Comparing the stored bytes covers the whole record, not just its paths.
        EXPECT_EQ(storedBytes(*loaded->compiledSearch()), storedBytes(*search->compiledSearch()));
        // The folder "no" does not exist, so the file cannot be opened.
        EXPECT_FALSE(zynSearchSaveToFile(session, search.get(), folder.file("no/folder").c_str()));
    }
    // The path is one that was just written to, so the refusal can only come from the search that
    // has no record.
    const zynSearch empty;
    EXPECT_FALSE(zynSearchSaveToFile(session, &empty, path.c_str()));
    EXPECT_EQ(session.lastError(), "zynSearchSaveToFile failed: no search data found");
}

TEST_F(SearchBuilding, EditsAnNbestSearch) {
    const Texts words = {"kit", "on", "out"};
    Search search = fromGrammar("g = kit | kit on | out;", words);
    // Of the two removals just "kit" is in the search; "on out" is not, and asking for it does no
    // harm. Each grammar stands alone, which is why both additions may be called x.
    search = edit(search.release(), {"a = kit;", "w = on; $a = $w out;"}, {"x = on;", "x = out kit;"}, words);
    EXPECT_EQ(paths(search), (Paths{"<kit> <on>", "<out>", "<on>", "<out> <kit>"}));

    // Removing every path leaves no search, and that is not an error. The null result is told from
    // a failure by the empty message, so an older message must be cleared first.
    zynResetLastError(session);
    EXPECT_EQ(failureOf(edit(search.release(), {"g = [kit] on | out [kit];"}, {}, words)), "");

    const Texts withSilence = {"*sil", "on"};
    // A list stores its silence as a separate unit with an empty label. Written as "*sil%%" with
    // .pau, the removal matches that unit too, and "on" goes while "out" stays.
    search = edit(fromList({"on", "out"}).release(), {"x = *sil%% on;"}, {}, withSilence, {".pau", "o n .pau"});
    EXPECT_EQ(paths(search), Paths{"<> <out>"});
}

TEST_F(SearchBuilding, DestroysOnlyWhatAnEditOwns) {
    // A spotter is neither extended nor freed by an edit: the result has the new phrase alone, and
    // the spotter still has its own, so get() is right here.
    const Search spotter = fromPhrases({"on"});
    EXPECT_EQ(paths(edit(spotter.get(), {}, {"g = out;"}, {"out"})), Paths{"<out>"});
    EXPECT_EQ(paths(spotter), Paths{"<on>"});

    Search old = fromGrammar("g = on;", {"on"});
    // An nbest over the limit of 5 is refused before the old search is touched, so it remains
    // usable and still belongs to the test.
    EXPECT_FALSE(edit(old.get(), {}, {"g = out;"}, {"out"}, {}, 6));
    // With its ownership taken away, the record stands for one that the search merely refers to.
    // The edit below may consume the search but has to leave this record intact, as the last line
    // checks.
    const Owned<searchfC16> staticRecord = std::move(old->ownedSearch);
    EXPECT_EQ(paths(edit(old.release(), {}, {"g = out;"}, {"out"})), (Paths{"<on>", "<out>"}));
    EXPECT_EQ(pathsOf(*staticRecord), Paths{"<on>"});
}

TEST_F(SearchBuilding, EditsGraphsPhraseByPhrase) {
    const zynGraphContext context{recog->model.names, pronun.get(), 10};
    // A graph has no path listing of its own, so it is compiled into a temporary search for this.
    const auto pathsOfGraph = [&](const zynGraph* graph) { return pathsOf(*searchOf(*graph, *context.names)); };
    const char* word = "on";
    const char* pronunciation = ". o n .";
    zynGraph* graph = compileGrammarWithContext(session, &context, "g = on [on];", 1, &word, &pronunciation);
    ASSERT_TRUE(graph) << session.lastError();

    EXPECT_TRUE(addPhraseToGraph(session, &context, &graph, "dim", "d i m"));
    // The phrase goes although its pronunciation is written without the dots it was compiled with,
    // since the rules make both the same phones. The longer "on on" is another phrase and stays.
    EXPECT_TRUE(removePhraseFromGraph(session, &context, &graph, "on", "o n"));
    // A failed addition leaves the graph as it was, as the paths below show.
    EXPECT_FALSE(addPhraseToGraph(session, &context, &graph, "up", "x"));
    EXPECT_EQ(session.lastError(), "addPhraseToGraph failed: undefined token: \"x\"");
    EXPECT_EQ(pathsOfGraph(graph), (Paths{"<on> <on>", "<dim>"}));
    // The pointer has to become null here, because the next call reads it and would otherwise work
    // on a destroyed graph.
    destroyGraph(std::exchange(graph, nullptr));

    // Adding to a null graph creates one, and removing its last phrase destroys it and sets the
    // pointer back to null, so nothing is left to free.
    EXPECT_TRUE(addPhraseToGraph(session, &context, &graph, "dim", "d i m"));
    EXPECT_TRUE(removePhraseFromGraph(session, &context, &graph, "dim", "d i m"));
    EXPECT_FALSE(graph);
}

}  // namespace
}  // namespace zyn::test
