/*
 * Expands small grammars into graphs of acoustic states and compares their paths or durations with
 * ones worked out by hand. makeContextNames builds a model in which each context has a state of
 * its own; nameInContext names these states, and expectedPath uses the same names to spell out
 * what a sentence should give. stateGraphOf or phoneGraphOf makes the graph, searchOf compiles it
 * and pathsOf lists its paths. Several tests change the model after it is built, to make phones of
 * two parts, to merge contexts or to provoke errors.
 */
#include "search/states/acoustic_expansion.h"
#include <iostream>

#include <gtest/gtest.h>

#include <sstream>

#include "acoustic/names/names_draft.h"
#include "search/states/state_durations.h"
#include "support/names.h"
#include "support/search_paths.h"

namespace zyn::test {
namespace {

using Strings = std::vector<std::string>;

// kList gives a phone four left states, one centre and four right states, 9 together. kTable gives
// it one array with a state for each position, left and right neighbour: 3 * 4 * 4 = 48.
enum class Form { kList, kTable };

const Strings kPhones = {"a", "b", "c", ".pau"};

// For b between a and c, position 1 in a table is "a_b_c-S:1". In a list the three positions are
// "b-L:a", "b" and "b-R:c", which name at most one neighbour.
std::string nameInContext(Form form, int position, const std::string& left, const std::string& phone,
                          const std::string& right) {
    if (form == Form::kTable) return left + "_" + phone + "_" + right + "-S:" + std::to_string(position);
    return position == 0 ? phone + "-L:" + left : position == 1 ? phone : phone + "-R:" + right;
}

// Every context has states of its own, so a path shows which contexts it was built for.
Owned<Names> makeContextNames(Form form) {
    NamesDraft draft;
    for (const std::string& name : kPhones) {
        Triphone& phone = draft.phone(draft.addPhone(name));
        // Split over three states these give 20 to 100 each, the [2-10] frames that expectedPath
        // writes.
        phone.minDuration = 60;
        phone.maxDuration = 300;
        std::vector<uint16_t> states[3];
        for (int position = 0; position < 3; ++position) {
            // In a list a neighbour matters at one outer position, so elsewhere the loop runs once
            // with an empty name. In a table states[0] gets every combination, at index 16 *
            // position + 4 * left + right; index 3 is position 0 between "a" and ".pau".
            for (const std::string& left : form == Form::kTable || position == 0 ? kPhones : Strings{""}) {
                for (const std::string& right : form == Form::kTable || position == 2 ? kPhones : Strings{""}) {
                    states[form == Form::kTable ? 0 : position].push_back(
                        static_cast<uint16_t>(draft.addState(nameInContext(form, position, left, name, right))));
                }
            }
        }
        if (form == Form::kTable) {
            phone.positionCount = 3;
            assignArray(phone.contextStates, phone.contextStateCount, states[0]);
        } else {
            assignArray(phone.leftStates, phone.leftCount, states[0]);
            phone.centreState = states[1].front();
            assignArray(phone.rightStates, phone.rightCount, states[2]);
        }
    }
    Owned<Names> names = draft.finish();
    names->silenceCategory = 3;
    names->realCount = names->stateCount;
    return names;
}

// The path of a sentence such as "a b <one> c <two>", spelled out phone by phone.
std::string expectedPath(Form form, const std::string& sentence) {
    Strings phones;
    Strings words;
    std::istringstream tokens(sentence);
    for (std::string token; tokens >> token;) {
        if (token[0] == '<') {
            words.back() = " " + token;
        } else {
            phones.push_back(token);
            words.emplace_back();
        }
    }
    std::string path;
    for (size_t i = 0; i < phones.size(); ++i) {
        const bool isFirst = i == 0;
        const bool isLast = i + 1 == phones.size();
        for (int position = isFirst ? 1 : 0; position < (isLast ? 2 : 3); ++position) {
            path += " " +
                    nameInContext(form, position, isFirst ? ".pau" : phones[i - 1], phones[i],
                                  isLast ? ".pau" : phones[i + 1]) +
                    "[2-10]";
        }
        path += " /" + phones[i] + "/" + words[i];
    }
    return path.substr(1);
}

TEST(AcousticExpansion, GivesEverySentenceTheStatesOfItsContexts) {
    const Lexicon lexicon = {{"ab", "a b"},    {"c", "c"},   {"either", "(a | c) b [a]"},
                             {"aab", "<a> b"}, {"sea", "c"}, {"later", ".pau c"}};
    const struct {
        const char* grammar;
        Strings sentences;
    } cases[] = {
        {"g = c;", {"c <c>"}},
        {"g = ab | ab c;", {"a b <ab>", "a b <ab> c <c>"}},
        {"g = ab [later];", {"a b <ab>", "a b <ab> .pau c <later>"}},  // one state both ends the path and goes on
        {"g = [c] ab [c];", {"a b <ab>", "c <c> a b <ab>", "a b <ab> c <c>", "c <c> a b <ab> c <c>"}},
        {"g = either c;", {"a b <either> c <c>", "c b <either> c <c>", "a b a <either> c <c>", "c b a <either> c <c>"}},
        {"g = (c | sea) c (c | sea);",
         {"c <c> c <c> c <c>", "c <c> c <c> c <sea>", "c <sea> c <c> c <c>", "c <sea> c <c> c <sea>"}},
        {"g = <c>;", {"c <c>", "c <c> c <c>", "c <c> c <c> c <c>", "c <c> c <c> c <c> c <c>"}},
        {"g = aab;", {"a b <aab>", "a a b <aab>", "a a a b <aab>"}},
        {"g = <ab | c>;",
         {"c <c>", "a b <ab>", "c <c> c <c>", "c <c> a b <ab>", "a b <ab> c <c>", "c <c> c <c> c <c>",
          "a b <ab> a b <ab>", "c <c> c <c> a b <ab>", "c <c> a b <ab> c <c>", "a b <ab> c <c> c <c>",
          "c <c> c <c> c <c> c <c>"}},
    };
    for (const Form form : {Form::kList, Form::kTable}) {
        const Owned<Names> names = makeContextNames(form);
        // A sentence of n phones has 3n - 2 states, because the two outer ones are missing. The
        // limit of 10 thus keeps four phones and cuts the endless repeats at five, which need 13.
        for (const auto& [grammar, sentences] : cases) {
            Paths expected;
            for (const std::string& sentence : sentences) expected.insert(expectedPath(form, sentence));
            const auto search = searchOf(stateGraphOf(grammar, lexicon, *names), *names);
            // Ten states are four phones.
            EXPECT_EQ(pathsOf(*search, {.names = names.get(), .frames = true, .phones = true, .maxStates = 10}),
                      expected)
                << grammar;
        }
    }
}

TEST(AcousticExpansion, GivesALoneTwoPartPhoneAllItsContextsButNoMaxModel) {
    const Owned<Names> names = makeContextNames(Form::kList);
    Triphone& phone = names->phones[0];
    // Without a centre the phone is just a left and a right part. Standing alone it has no
    // neighbours, so each right state gives a path; the four left contexts share one state and do
    // not multiply them. The fifth entry, the state "c", must stay out.
    phone.centreState = kNoState;
    const uint16_t left = *findState(*names, "a-L:b", names->stateCount);
    const uint16_t maxModel = *findState(*names, "c", names->stateCount);
    assignArray(phone.leftStates, phone.leftCount, std::vector{left, left, left, left, maxModel});

    EXPECT_EQ(pathsOf(*searchOf(stateGraphOf("g = a;", {{"a", "a"}}, *names), *names), {.names = names.get()}),
              (Paths{"a-L:b a-R:a <a>", "a-L:b a-R:b <a>", "a-L:b a-R:c <a>", "a-L:b a-R:.pau <a>"}));
}

TEST(AcousticExpansion, CanReportPhonesAndWordsAtTheirFirstStates) {
    const Owned<Names> names = makeContextNames(Form::kList);
    Triphone& twoParts = names->phones[2];
    twoParts.centreState = kNoState;
    std::ranges::fill(twoParts.leftSpan(), twoParts.leftStates[0]);
    std::ranges::fill(twoParts.rightSpan(), twoParts.rightStates[0]);

    Graph graph = phoneGraphOf("g = ab [ab] | c;", {{"ab", "a b"}, {"c", "c"}}, *names);
    const Names* const models[] = {names.get()};
    errorStatus status;
    // With kFirstState the labels come right after a phone's first state, so "/c/ <c>" stands
    // between the two parts of c.
    ASSERT_TRUE(applyAcousticModel(graph, models, status, LabelOn::kFirstState));
    EXPECT_EQ(pathsOf(*searchOf(graph, *names), {.names = names.get(), .phones = true}),
              (Paths{"a /a/ a-R:b b-L:a /b/ <ab> b", "c-L:a /c/ <c> c-R:a",
                     "a /a/ a-R:b b-L:a /b/ <ab> b b-R:a a-L:b /a/ a a-R:b b-L:a /b/ <ab> b"}));
}

// The states of one position keep the order in which the contexts met them: left states by predecessor, right states by
// successor. That order is the state numbering of the compiled search.
TEST(AcousticExpansion, OrdersAPhonesStatesByPositionThenByContext) {
    const Owned<Names> names = makeContextNames(Form::kList);
    const Graph states = stateGraphOf("g = (b | c) a (b | c);", {{"a", "a"}, {"b", "b"}, {"c", "c"}}, *names);
    Strings order;
    for (const Node& node : states.nodes) {
        // List names begin with their own phone, so the prefix picks out the states of "a"; nodes
        // that are no states get an empty name and drop out.
        const std::string name = node.isState() ? stateName(*names, node.label) : "";
        if (name.starts_with("a")) order.push_back(name);
    }
    EXPECT_EQ(order, (Strings{"a-L:b", "a-L:c", "a", "a-R:b", "a-R:c"}));
}

TEST(AcousticExpansion, SharesOutAPhonesDuration) {
    const Owned<Names> names = makeContextNames(Form::kList);
    // States get a rounded third: 50 to 200 becomes 17 to 67. A minimum of 10 gives 5, not 3. The
    // long pause has its maximum in the middle, 100 + 1000 + 100 = 1200, while one of 300 is split
    // evenly.
    const struct {
        const char* phone;
        std::vector<std::pair<int, int>> durations;
    } cases[] = {
        {"b,50,200", {{17, 67}, {17, 67}, {17, 67}}},
        {"b,10,12", {{5, 4}, {5, 4}, {5, 4}}},
        {".pau,600,1200", {{200, 100}, {200, 1000}, {200, 100}}},
        {".pau,60,300", {{20, 100}, {20, 100}, {20, 100}}},
    };
    for (const auto& [phone, durations] : cases) {
        const Graph states = stateGraphOf("g = w;", {{"w", std::string("a ") + phone + " a"}}, *names);
        std::vector<std::pair<int, int>> found;
        // The leading "a" has no left state and fills nodes 0 and 1, so 2 to 4 are the phone in
        // question.
        for (NodeIndex state = 2; state < 5; ++state) {
            found.emplace_back(states[state].minDuration, states[state].maxDuration);
        }
        EXPECT_EQ(found, durations) << phone;
    }
}

TEST(AcousticExpansion, KeepsTheModelsOfAHybridApart) {
    const Owned<Names> first = makeContextNames(Form::kList);
    const Owned<Names> second = makeNames({.phones = {"x", "b"}, .threeStates = false});
    second->extraCount = 0;
    const Names* const models[] = {first.get(), second.get()};
    const Vocabulary vocabularies[] = {vocabularyOf({{"one", "a a"}}), vocabularyOf({{"two", "(x | b)"}})};

    errorStatus status;
    // The grammar puts "two" on the model at index 1, so the order of models and vocabularies
    // counts.
    const auto words = parseGrammarGraph("g = one two; acousticmodel: two 1;", {}, true, status);
    auto phones = searchFromNets(*words, pointersTo(*wordPronGraphs(models, vocabularies, status)), models, {}, status);
    const auto search =
        compileSearch(*searchAddDurationModels(*phones, models, {}, status), models, {.frameMs = 10}, status);

    // The first model knows b by its name, and takes x for silence. Phone 0 of each model has a label of its own.
    const auto slot = [&](const char* name) { return std::to_string(*findState(*first, name, first->stateCount)); };
    // The first model has 4 * 9 = 36 states, so those of the second begin at 36, and its three
    // make 39 outputs. The closing right state of "one" is the one for .pau before x and the one
    // for b before b.
    const std::string opening = slot("a") + " " + slot("a-R:a") + " /a/ " + slot("a-L:a") + " " + slot("a") + " ";
    EXPECT_EQ(pathsOf(*search, {.slots = true, .phones = true}),
              (Paths{opening + slot("a-R:.pau") + " /a/ <one> 36 /x/ <two>",
                     opening + slot("a-R:b") + " /a/ <one> 37 /b/ <two>"}));
    EXPECT_EQ(search->numOutputs, 39);
}

TEST(AcousticExpansion, SaysWhatTheModelLacks) {
    // The index damaged decides which neighbour the message names: in "a b", leftStates[0] of b is
    // its state after "a", and contextStates[3] its first state between "a" and ".pau". With a
    // positionCount of 1 the opening "a", which starts at position 1, has no state left.
    const struct {
        Form form;
        void (*damage)(Names&);
        int code;
        const char* message;
        const char* pronunciation = "a b";
    } cases[] = {
        {Form::kList, [](Names& names) { names.phones[1].leftStates[0] = kNoState; }, 15,
         "Error in applyAcousticModelInPlace(): phn 'b' leftPhn 'a'\n"},
        {Form::kList, [](Names& names) { names.phones[0].rightStates[1] = kMissingState; }, 15,
         "Error in applyAcousticModelInPlace(): phn 'a' right phn 'b'\n"},
        {Form::kList, [](Names& names) { names.phones[1].centreState = kMissingState; }, 15,
         "Error in applyAcousticModelInPlace(): CI phn 'b'\n"},
        {Form::kTable, [](Names& names) { names.phones[1].contextStates[3] = kNoState; }, 15,
         "Error in applyAcousticModelInPlace(): phn 'b' from 'a' to '.pau'\n"},
        {Form::kTable, [](Names& names) { names.phones[0].positionCount = 1; }, 8, "no nodes created"},
        {Form::kList, [](Names& names) { names.phones[1].minDuration = names.phones[1].maxDuration = 0; }, 8,
         "Unable to use phoneme with attributes (minDur,maxDur) all zero: b"},
        {Form::kList, [](Names& names) { names.phones[0].centreState = names.phones[0].leftStates[2] = kNoState; }, 15,
         "Error in expandSingleNode(): phn 'a' from 'c'", "a"},
        {Form::kList, [](Names& names) { names.phones[0].centreState = names.phones[0].rightStates[1] = kNoState; }, 15,
         "Error in expandSingleNode(): phn 'a' to 'b'\n", "a"},
    };
    for (const auto& [form, damage, code, message, pronunciation] : cases) {
        const Owned<Names> names = makeContextNames(form);
        damage(*names);
        Graph graph = phoneGraphOf("g = w;", {{"w", pronunciation}}, *names);
        const Names* const models[] = {names.get()};
        errorStatus status;
        EXPECT_FALSE(applyAcousticModel(graph, models, status));
        EXPECT_EQ(status.code, code);
        EXPECT_STREQ(status.message, message);
    }
}

TEST(BoundaryPauses, LetTheOuterPhonesKeepTheirOuterStates) {
    const Owned<Names> names = makeNames();
    const Lexicon lexicon = {{"w", "a"}, {"any", ".any"}};
    // Without boundaryPauses an outer phone would start or end at its centre; here it has a state
    // for the outside as well, and so has a phone next to .any.
    const auto search = searchOf(stateGraphOf("g = w [any w];", lexicon, *names, {.boundaryPauses = true}), *names);
    EXPECT_EQ(pathsOf(*search, {.names = names.get(), .phones = true}),
              (Paths{"a-L:0 a a-R:0 /a/ <w>", "a-L:0 a a-R:0 /a/ <w> .any /.any/ <any> a-L:0 a a-R:0 /a/ <w>"}));
    EXPECT_EQ(searchOf(stateGraphOf("g = w;", lexicon, *names, {.boundaryPauses = true}), *names)->numLabels, 2);
}

TEST(StateSkips, BypassMiddleStatesAwayFromTheBoundaries) {
    for (const Form form : {Form::kList, Form::kTable}) {
        const Owned<Names> names = makeContextNames(form);
        const auto search = searchOf(stateGraphOf("g = w;", {{"w", "a b c"}}, *names, {.stateSkips = true}), *names);

        const std::string whole = expectedPath(form, "a b c <w>");
        // The blank in front keeps the search from stopping inside "a-R:b[2-10]". Just b loses its
        // middle state, since a and c touch the boundaries.
        const std::string middle = " " + nameInContext(form, 1, "a", "b", "c") + "[2-10]";
        const std::string hasty = std::string(whole).erase(whole.find(middle), middle.size());
        EXPECT_EQ(pathsOf(*search, {.names = names.get(), .frames = true, .phones = true}), (Paths{whole, hasty}));
    }
}

class StateDurations : public testing::Test {
protected:
    enum : uint16_t { kA, kB, kC, kD, kPause };

    // A chain starts with the state itself and goes outwards: on the right {kA, kB, kC} is a
    // before b before c, on the left {kB, kA} is b after a.
    void learn(Neighbours side, std::vector<uint16_t> chain, int16_t shortest, int16_t longest) {
        ASSERT_TRUE(durmodelInsert(side, chain, shortest, longest, *durations));
    }

    // Looks at the first node with that state, which must occur in the pronunciation, as the
    // result of find is dereferenced.
    std::pair<int, int> durationsOf(uint16_t state, const std::string& pronunciation) {
        const durmodel* const models[] = {durations.get()};
        const Graph states = stateGraphOf("g = w;", {{"w", pronunciation}}, *names, {.durations = models});
        const Node& node = *std::ranges::find(states.nodes, state, &Node::label);
        return {node.minDuration, node.maxDuration};
    }

    // Must stand before durations, whose initializer reads it.
    Owned<Names> names = makeNames({.phones = {"a", "b", "c", "d"}, .threeStates = false});
    Owned<durmodel> durations = durmodelCreate(*names);
};

TEST_F(StateDurations, ComeFromTheLongestKnownChainsOnBothSides) {
    learn(Neighbours::kLeft, {kA}, 10, 100);
    learn(Neighbours::kRight, {kA}, 20, 200);
    learn(Neighbours::kRight, {kA, kB}, 30, 300);
    learn(Neighbours::kRight, {kA, kB, kC}, 50, 500);
    learn(Neighbours::kRight, {kA, kD}, 90, 900);
    learn(Neighbours::kLeft, {kB, kA}, 70, 700);
    learn(Neighbours::kLeft, {kPause}, 1, 2);

    // Each side takes its longest known chain and the two are averaged. Before c the right side
    // has just {kA}: (10 + 20) / 2 = 15. Before b d it has {kA, kB}: (10 + 30) / 2 = 20.
    EXPECT_EQ(durationsOf(kA, "a c"), std::pair(15, 150));
    EXPECT_EQ(durationsOf(kA, "a b d"), std::pair(20, 200));
    EXPECT_EQ(durationsOf(kA, "a b c"), std::pair(30, 300));
    // The branches with longer chains average to (50 + 90) / 2 = 70, and with 10 from the left
    // this makes 40; the 20 of the bare chain, which is left for c, does not enter.
    EXPECT_EQ(durationsOf(kA, "a (b c | d | c)"), std::pair(40, 400));
    EXPECT_EQ(durationsOf(kB, "a b"), std::pair(70, 700)) << "only one side is known";
    EXPECT_EQ(durationsOf(kC, "a c"), std::pair(45, 300)) << "neither is";
    // The learned 1 to 2 is not used for a pause.
    EXPECT_EQ(durationsOf(kPause, "a .pau"), std::pair(15, 3000));
}

TEST_F(StateDurations, AverageWithoutWrappingOrCountingUnknowns) {
    // Three maxima of 30000 add up to 90000, beyond int16_t, so the sum needs a wider type. The
    // pause has an entry without a duration, which must not change the mean.
    for (const uint16_t next : {kA, kB, kC}) learn(Neighbours::kRight, {kD, next}, 30, 30000);
    learn(Neighbours::kRight, {kD, kPause}, kNoDuration, kNoDuration);
    EXPECT_EQ(durationsOf(kD, "d (a | b | c | .pau)"), std::pair(30, 30000));
}

}  // namespace
}  // namespace zyn::test
