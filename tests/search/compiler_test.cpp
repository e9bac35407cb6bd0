/*
 * Checks how a state graph becomes a flat search, and how word ids and spotting settings are
 * derived. The fixture holds a graph, a names object with seven score slots and a status; a test
 * adds paths, compiles them and reads the arrays of the result. Paths pile up in the graph until a
 * test resets it, so a later compile in the same test sees the earlier paths too. State numbers
 * run backwards from the last node added, except that loop states and states that a later path
 * runs into come first. The last two tests do without the fixture.
 */
#include "search/compile/compiler.h"

#include <gtest/gtest.h>

#include "search/compile/status_text.h"
#include "search/compile/word_ids.h"
#include "support/names.h"
#include "support/search_paths.h"

namespace zyn::test {
namespace {

// Widens the elements to int64_t, so that arrays of different integer types compare with one kind
// of list. A uint32_t of 0x80000000 stays positive this way.
template <class T>
std::vector<int64_t> valuesOf(std::span<T> values) {
    return {values.begin(), values.end()};
}
using Values = std::vector<int64_t>;

class Compiler : public testing::Test {
protected:
    // Adds a path from the start to the end. Returns its first node.
    NodeIndex addPath(std::vector<uint32_t> states, const NodeAttributes& attributes = {}, const char* word = nullptr) {
        const NodeIndex first = graph.nodeCount();
        NodeIndex last = kGraphStart;
        for (const uint32_t state : states) {
            const NodeIndex node = graph.addNode({attributes, state});
            // std::exchange hands over the previous node and makes the new one the last, so one
            // line links the path and moves on. The first arc starts at kGraphStart.
            graph.addArc(std::exchange(last, node), node);
        }
        graph.addArc(last, kGraphEnd);
        // Only a null pointer means no word. An empty string still adds a label, which the word
        // order test relies on.
        if (word) graph.addLabelArc(last, graph.addWordNode(word));
        return first;
    }

    // Overrides the caller's frame length, so durations in these tests convert at 10 ms a frame. A
    // refusal gives a null result and leaves its reason in status.
    Owned<searchfC16> compile(CompileOptions options = {}) {
        options.frameMs = 10;
        return compileSearch(graph, models, options, status);
    }

    Owned<searchfC16> compileInOrder(HeapVector<HeapString> ids) {
        // The options only point at this list, so it has to live until the call below returns.
        const widOrderList order{std::move(ids)};
        statusClear(status);
        return searchApplyWidOrder(graph, models, {.compile = {.frameMs = 10, .entryOffset = 0}, .widOrder = &order},
                                   status);
    }

    std::string failure() const { return std::to_string(status.code) + " " + status.message; }

    // Slots: a 0, b 1, k 2, .pau 3, then the three fillers.
    Owned<Names> names = makeNames({.phones = {"a", "b", "k"}, .threeStates = false});
    // Holds plain pointers, so a names object put in here must outlive its use by compile(). The
    // initializer also needs names to be declared before it.
    std::vector<const Names*> models{names.get()};
    Graph graph;
    errorStatus status;
};

TEST_F(Compiler, StoresAChainWithoutArcs) {
    addPath({0, 1, 0});
    const auto search = compile();
    EXPECT_EQ(search->numArcs, 0u);
    // 0xFFFF stands in place of a count and means that the one neighbour is the adjacent state.
    // The path runs 2, 1, 0, so the entry state 2 has no predecessor and the exit state 0 no
    // successor.
    EXPECT_EQ(valuesOf(search->predCountSpan()), (Values{0xFFFF, 0xFFFF, 0}));
    EXPECT_EQ(valuesOf(search->succCountSpan()), (Values{0, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(valuesOf(search->arcStartSpan()), (Values{0, 0x80000000, 0})) << "the parity alternates";
    // Both ends of the path use slot 0 with equal attributes, so they share record 0.
    EXPECT_EQ(valuesOf(search->stateRecordIndexSpan()), (Values{0, 1, 0}));
    EXPECT_EQ(valuesOf(search->entryStateSpan()), Values{2});
    EXPECT_EQ(valuesOf(search->exitStateSpan()), Values{0});
    EXPECT_EQ(search->namesCrcs[0], namesCrc(*names));
    EXPECT_EQ(std::tuple(search->numOutputs, search->flags, search->svMode), std::tuple(7, 0x08, -1024));
    EXPECT_FALSE(search->entryValues || search->exitValues || search->notaMap);
}

// The looping state gets number 0. The others count from the last node down: "one" is state 1 and
// "two" runs from state 3 to state 2.
TEST_F(Compiler, NumbersLoopStatesFirstAndListsEntriesDownwards) {
    const NodeIndex loop = addPath({0}, {.paramA = -1}, "loop");
    graph.addArc(loop, loop);
    addPath({1, 2}, {.paramA = -2, .paramC = 7}, "two");
    addPath({2}, {.paramA = -3}, "one");

    const auto search = compile({.entryOffset = 100});
    EXPECT_EQ(search->numLoopStates, 1u);
    EXPECT_EQ(valuesOf(search->entryStateSpan()), (Values{3, 1, 0}));
    // Each value is the entry offset plus paramA of the entry's node, in the order of the entry
    // states: 100 - 2, 100 - 3 and 100 - 1.
    EXPECT_EQ(valuesOf(search->entryValueSpan()), (Values{98, 97, 99}));
    EXPECT_EQ(valuesOf(search->exitStateSpan()), (Values{0, 2, 1}));
    EXPECT_EQ(valuesOf(search->exitValueSpan()), (Values{0, 7, 0}));
    // The limit of two states per path keeps the loop from giving endlessly many paths.
    EXPECT_EQ(pathsOf(*search, {.slots = true, .maxStates = 2}),
              (Paths{"0 <loop>", "0 <loop> 0 <loop>", "1 2 <two>", "2 <one>"}));
}

TEST_F(Compiler, AlternatesParityAsFarAsTheFirstEntryIsConnected) {
    const NodeIndex first = addPath({0, 1});
    addPath({0, 1});
    const NodeIndex joining = addPath({2, 1});
    // Joins the end of the third path to the end of the first, while the second path stays apart.
    graph.addArc(joining + 1, first + 1);

    const auto search = compile();
    Values odd(search->numStates);
    for (uint32_t state = 0; state < search->numStates; ++state) odd[state] = search->arcStart[state] >> 31;
    // The state that the last path runs into comes before it, which makes it state 0.
    EXPECT_EQ(odd, (Values{1, 0, 1, 0, 0, 0}));
}

TEST_F(Compiler, ConvertsDurationsAndPenalties) {
    const CompileOptions spotting{.entryOffset = 0};
    // Durations become frames from 1 to 255: 25 ms gives 3, 3000 ms stops at 255, and a maximum
    // below the minimum is raised to it. Scores and the word end penalty count 32 times: -20 and
    // 0.5 give -640 + 16 = -624. A score of -2000 stops at -32767, but -30001 becomes -30000.
    // Slots end at 6, so speaker slots start at 7.
    const struct {
        NodeAttributes state;
        CompileOptions options;
        amodel2 record;
    } cases[] = {
        {{.minDuration = 4, .maxDuration = 25}, {}, {1, 3, 1, 1, 0}},
        {{.minDuration = 3000, .maxDuration = 4000}, {}, {255, 255, 1, 1, 0}},
        {{.minDuration = 55, .maxDuration = 20}, {}, {6, 6, 1, 1, 0}},
        {{.score = -20}, {.wordEndPenalty = 0.5f}, {1, 1, 1, 1, -624}},
        {{.score = -30001}, {}, {1, 1, 1, 1, -30000}},
        {{.score = -2000}, {}, {1, 1, 1, 1, -32767}},
        {{.score = -20, .paramB = 100}, spotting, {1, 1, 1, 1, -12}},
        {{.paramB = 500}, spotting, {1, 1, 1, 1, -58}},
        {{.paramB = 500, .paramA = -9}, {.entryOffset = 0, .flags = kSearchJoinedGraph}, {1, 1, 1, 1, -9}},
        {{}, {.flags = kSearchSpeakerNets}, {1, 1, 1, 8, 0}},
        {{}, {.flags = kSearchSpeakerNets, .speakerMode = 0}, {1, 1, 1, 7, 0}},
    };
    // The reference matters: the row number in the failure text is the distance of this very
    // element from the start of the array.
    for (const auto& row : cases) {
        graph = {};
        addPath({1}, row.state, "word");
        EXPECT_EQ(compile(row.options)->stateRecords[0], row.record) << "row " << &row - cases;
    }
}

// States of one slot share a record only where their frames and penalties agree, whichever record the slot had last.
TEST_F(Compiler, SharesARecordOnlyBetweenStatesThatAgree) {
    const NodeAttributes shorter{.minDuration = 40, .maxDuration = 40};
    const NodeAttributes longer{.minDuration = 80, .maxDuration = 80};
    // Node by node the records are 0, 1, 0, 2, 0. The third node comes right after record 1 and
    // the fifth right after record 2, yet both must find record 0 again.
    addPath({0, 0}, shorter, "word");  // the second ends a word, which adds its penalty
    addPath({0}, shorter);
    addPath({0}, longer);
    addPath({0}, shorter);

    const auto search = compile({.wordEndPenalty = 0.5f});
    EXPECT_EQ(search->stateRecordSpan().size(), 3u);
    EXPECT_EQ(search->stateRecords[0], (amodel2{4, 4, 0, 0, 0}));
    // The word end adds 0.5 * 32 = 16 to a score of 0.
    EXPECT_EQ(search->stateRecords[1], (amodel2{4, 4, 0, 0, 16}));
    EXPECT_EQ(search->stateRecords[2], (amodel2{8, 8, 0, 0, 0}));
    // The states are numbered from the last node down.
    EXPECT_EQ(valuesOf(search->stateRecordIndexSpan()), (Values{0, 2, 0, 1, 0}));
}

TEST_F(Compiler, ScoresTiedStatesByTheirTargetsAndFillersBehindAllModels) {
    const Owned<Names> tied = cloneRecord(*names);
    // With three real slots, slot 3 is the first tied one, and the list below sends it to slot 1.
    tied->realCount = 3;
    assignArray(tied->tiedTargets, tied->tiedCount, std::vector<uint16_t>{1});
    models = {tied.get(), tied.get()};
    addPath({2, 3, 5});
    const NodeIndex second = addPath({2, 3, 6});
    // addPath() leaves the model index at 0, so the second path is moved to the second model by
    // hand.
    for (NodeIndex index = second; index < graph.nodeCount(); ++index) graph[index].modelIndex = 1;

    const auto search = compile();
    // Each model takes three score slots, and the three fillers follow at 6 to 8. In the second
    // model slot 2 becomes 3 + 2 = 5 and tied slot 3 becomes 3 + 1 = 4. Filler 6, the third one,
    // becomes 6 + 2 = 8.
    EXPECT_EQ(pathsOf(*search, {.slots = true}), (Paths{"2 1 7", "5 4 8"}));
    EXPECT_EQ(search->numOutputs, 9);
    EXPECT_EQ(findNamesIndex(search->namesOffsetSpan(), 2), 0);
    EXPECT_EQ(findNamesIndex(search->namesOffsetSpan(), 3), 1);
    // A filler lies behind the slots of both models and is found under the last of them.
    EXPECT_EQ(findNamesIndex(search->namesOffsetSpan(), 8), 1);
}

TEST_F(Compiler, MarksStatesOutsideAPhoneSubset) {
    addPath({0, 2, 3, 6});
    // The double blank and the unknown name do no harm. Naming the filler .nota has no effect
    // either: its state is still marked as outside.
    const auto search = compile({.phoneSubset = "k  unknown .pau .nota"});
    Values outside;
    // Inserting at the front turns the state order back into the order of the path. Bit 30 marks a
    // state outside the subset.
    for (const uint32_t start : search->arcStartSpan()) outside.insert(outside.begin(), (start >> 30) & 1);
    EXPECT_EQ(outside, (Values{1, 0, 0, 1}));
    EXPECT_EQ(search->flags, 0x0A);
}

// A table holds one row of contexts per position. What follows the rows belongs to no position of the phone.
TEST_F(Compiler, MarksOnlyTheStatesOfATablesPositions) {
    Triphone& k = names->phones[2];
    std::vector<uint16_t> table(size_t{names->phoneCount} * names->phoneCount, 2);
    // This extra entry names slot 0, the state of "a". If it were read as a context of k, that
    // state would count as inside the subset.
    table.push_back(0);
    k.positionCount = 1;
    assignArray(k.contextStates, k.contextStateCount, table);

    addPath({0, 2});
    const auto search = compile({.phoneSubset = "k"});
    Values outside;
    for (const uint32_t start : search->arcStartSpan()) outside.insert(outside.begin(), (start >> 30) & 1);
    EXPECT_EQ(outside, (Values{1, 0}));
}

TEST_F(Compiler, TakesAttributesFromASecondWordGraph) {
    const Lexicon lexicon = {{"ab", "a b"}, {"ak", "a k"}};
    // The search graph below has no attributes of its own. The penalties come from this graph,
    // which has the same words but knows no phones.
    const auto words = parseGrammarGraph("g = ab | ak; paramA: ab -3; paramA: ak -4;", {}, true, status);
    const auto search = searchApplyWidOrder(
        stateGraphOf("g = ab | ak;", lexicon, *names), models,
        {.compile = {.frameMs = 10, .entryOffset = 0, .prior = 0.5f}, .attributeWords = &*words}, status);

    EXPECT_EQ(search->flags, 0x99);
    EXPECT_EQ(valuesOf(search->entryValueSpan()), (Values{0, 0}));
    for (const uint32_t exit : search->exitStateSpan()) {
        // Slot 1 is b, so its record ends "ab" with -3. The other exit is k, which ends "ak" with
        // -4.
        const amodel2& record = stateRecordOf(*search, exit);
        EXPECT_EQ(record.penalty, record.model == 1 ? -3 : -4);
        EXPECT_TRUE(search->arcStart[exit] & 1u << 29);
    }
    EXPECT_FALSE(search->arcStart[search->entryStates[0]] & 1u << 29);
}

TEST_F(Compiler, RefusesWhatContradictsItself) {
    // The graph is still empty here. The paths added below stay in it, so each step has to fail
    // before the compiler objects to anything else.
    EXPECT_FALSE(compile());
    EXPECT_EQ(failure(), "11 ");

    addPath({0}, {.paramB = 1}, "yes");
    EXPECT_FALSE(compile({.confidenceStats = {1, 0, 1}}));
    EXPECT_EQ(failure(), "1 Confidence statistics partially supplied");

    // "nota#yes" belongs to "yes", but their paramB values, 2 and 1, differ.
    addPath({1}, {.paramB = 2}, "nota#yes");
    EXPECT_FALSE(compile({.entryOffset = 0, .flags = kSearchJoinedGraph}));
    EXPECT_EQ(failure(), "34 ");

    // No path carries the word "maybe" that this one refers to.
    addPath({2}, {}, "nota#maybe");
    EXPECT_FALSE(compile({.entryOffset = 0}));
    EXPECT_EQ(failure(), "31 nota#maybe");

    const Owned<Names> plain = makeStateNames({"x"});
    models.push_back(plain.get());
    EXPECT_FALSE(compile());
    EXPECT_EQ(failure(), "17 1");

    models.pop_back();
    // The names object has slots 0 to 6, so 7 is the first one beyond it.
    addPath({7});
    EXPECT_FALSE(compile()) << "a state without a slot would be read behind the score vector";
    EXPECT_EQ(status.code, kStatusMissingModel);
}

TEST_F(Compiler, RefusesWhatItsCountsCannotHold) {
    for (int i = 0; i < 65535; ++i) addPath({0});
    // 65535 is the largest number of entries that is accepted, and one more path must be refused.
    EXPECT_EQ(compile()->numEntries, 65535);
    addPath({0});
    EXPECT_FALSE(compile());
    EXPECT_EQ(grammarErrorText(status), "size overflow when creating flat search65535");

    // 65535 arcs would read as the marker of a chain.
    graph[0].successors.clear();
    // Makes node 0 the only predecessor of the 65535 others. Replacing their predecessors also
    // drops their arcs from the start, so the number of entries is no longer what stops the
    // compiler.
    for (NodeIndex next = 1; next < graph.nodeCount(); ++next) {
        graph[0].successors.push_back(next);
        graph[next].predecessors = {0};
    }
    EXPECT_FALSE(compile());
    EXPECT_EQ(status.code, kStatusTooManyArcs);
}

TEST_F(Compiler, NumbersWordsAsTheOrderSays) {
    addPath({0}, {}, "yes");
    addPath({1}, {}, "nota#yes");
    addPath({2}, {}, "no");
    addPath({3}, {}, "");

    // The empty word takes number 0 and needs no place in the list. The listed words follow from 1
    // on: "no" 1, "nota#yes" 2, "yes" 3.
    const auto search = compileInOrder({"no", "nota#yes", "yes"});
    EXPECT_EQ(pathsOf(*search, {.slots = true}), (Paths{"0 <yes>", "1 <nota#yes>", "2 <no>", "3 <>"}));
    EXPECT_STREQ(labelText(*search, 0), "");
    EXPECT_STREQ(labelText(*search, 1), "no");
    // Word 2, "nota#yes", maps to word 3, "yes". The others map to themselves.
    EXPECT_EQ(valuesOf(search->notaMapSpan()), (Values{0, 1, 3, 3}));

    EXPECT_FALSE(compileInOrder({"no", "yes"}));
    EXPECT_EQ(failure(), "36 widorder must have one entry for each wid");
    // Three ids for three words pass the count, so this reaches the check of each word.
    EXPECT_FALSE(compileInOrder({"maybe", "nota#yes", "yes"}));
    EXPECT_EQ(failure(), "36 Phrase 'no' is not in widorder list");
}

TEST(WordIds, MapRightSidesToTheirPlaces) {
    // The right side is what follows the percent signs, whether one or two, or the whole word if
    // it has none: 1, 2, 3 and 1.
    const HeapVector<HeapString> words = {"on%1", "off%%2", "3", "up%1"};
    const auto mapTo = [&](HeapVector<HeapString> ids, errorStatus& status) {
        const widOrderList order{std::move(ids)};
        return mapRightSideWordIds(&words, &order, status);
    };
    errorStatus status;
    const auto map = mapTo({"3", "1", "2"}, status);
    // One place for each word: "1" is at place 1 of the order, "2" at 2 and "3" at 0. Both words
    // with right side 1 share a place.
    EXPECT_EQ(valuesOf(map->widIndexSpan()), (Values{1, 2, 0, 1}));
    EXPECT_STREQ(map->widIds + map->widOffsets[2], "2");

    EXPECT_FALSE(mapTo({"3", "1"}, status));
    EXPECT_STREQ(status.message, "Right side word id '2' is not specified in widorder");
    EXPECT_FALSE(mapTo({"3", "1", "4", "2"}, status));
    EXPECT_STREQ(status.message, "Right side word id '4' is not used in grammar");
}

// The lexicon's vowels are a and a1, while a12 does not count, so "none" has no vowel at all and
// still gets the settings called one.
TEST(SpotSettings, FollowTheMeanVowelCountOfEachGroup) {
    const Owned<Names> names = makeNames({.phones = {"a", "a1", "a12", "k"}});
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += " a";
    // The branches of "fork" have 1 + 1 and 3 + 1 vowels, which makes a mean of 3. "two | three"
    // has a mean of 2.5 and also gets the settings for three.
    const Lexicon lexicon = {
        {"none", "k a12"}, {"two", "a k a1"}, {"three", "a1 a a k"}, {"forty", forty}, {"fork", "(a1 | a a a) a"}};
    using Settings = std::set<std::tuple<int, int, int>>;
    const std::tuple one{-520, 500, 66}, two{-860, 600, 553}, three{-360, 500, 644};
    const struct {
        const char* grammar;
        Settings settings;
    } cases[] = {
        {"g = none; paramA: $g 25; paramB: $g -1;", {one}},
        {"g = two; paramA: $g -15; paramB: $g -1;", {two}},
        {"g = forty; paramA: $g 25; paramB: $g -1;", {{-220, 500, 86}}},
        {"g = two | three; paramA: $g 25; paramB: $g -1;", {three}},
        {"g = fork; paramA: $g 25; paramB: $g -1;", {three}},
        {"g = none | three; paramA: $g 5; paramB: none -1; paramB: three -2;", {one, three}},
        {"g = none | three; paramA: none 25; paramA: three 20; paramB: $g -1;", {{25, -1, 0}, {20, -1, 0}}},
        {"g = none <none> three; paramA: $g 25; paramB: $g -1;", {three}},
    };
    // Words with different paramB form separate groups with settings of their own. Where words of
    // one group disagree on paramA, as with 25 and 20, their values stay as written.
    for (const auto& [grammar, settings] : cases) {
        Settings found;
        for (const Node& node : phoneGraphOf(grammar, lexicon, *names).nodes) {
            if (node.isPhone()) found.emplace(node.paramA, node.paramB, node.paramC);
        }
        EXPECT_EQ(found, settings) << grammar;
    }
}

}  // namespace
}  // namespace zyn::test
