/*
 * Checks the tools that make new models out of old ones: pruning names to what searches use,
 * building and combining names, mapping labels to words, and giving each state of a search its own
 * net output. The inputs are small names objects, nets with random weights and searches sketched
 * from a list of slots, so each expected table can be derived by hand. Slots tie the objects
 * together: a search state, a net output and a state name that belong to each other have the same
 * number, and whatever renumbers one has to renumber the others. Several functions are called
 * through their public C form as well, where the caller takes over the results.
 */
#include <gtest/gtest.h>

#include "acoustic/names/names_draft.h"
#include "acoustic/netedit/outputs.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/names.h"
#include "support/nets.h"
#include "support/search_sketch.h"
#include "tools/derive/label_mapping.h"
#include "tools/derive/names_building.h"
#include "tools/derive/pruning.h"
#include "tools/derive/task_model.h"
#include "zyn/derive.h"
#include "zyn/memory.h"

namespace zyn {
namespace {

using namespace test;
using Texts = std::vector<std::string>;
using States = std::vector<uint16_t>;

// Copies the span into a vector, which can be compared with == and is printed when a check fails.
States listed(std::span<const uint16_t> states) { return {states.begin(), states.end()}; }

std::tuple<int, int, int, int> countsOf(const Names& names) {
    return {names.stateCount, names.realCount, names.tiedCount, names.extraCount};
}

// Makes a search of one phrase whose states use the given slots. Repeated slots are allowed, and
// NewModel depends on them.
Owned<searchfC16> searchOver(const States& slots) {
    SearchSketch sketch;
    sketch.addPhrase("word", slots);
    return sketch.build();
}

TEST(Pruning, KeepsWhatASearchUsesAndItsScores) {
    const Owned<Names> names = makeVariedNames();
    // The search uses aL2, aR and b. Besides these, the silence state pau survives unused, aR2
    // because it is tied to aR, and the three extra states. The rest goes, which leaves eight
    // states.
    const Owned<Names> pruned = pruneNames(*names, *searchOver({1, 3, 4}));
    ASSERT_TRUE(pruned && isSound(*pruned));
    EXPECT_EQ(stateNamesOf(*pruned), (Texts{"aL2", "aR", "b", "pau", "aR2", "garbage", "any", "nota"}));
    EXPECT_EQ(countsOf(*pruned), std::tuple(8, 4, 1, 3));
    // The tied state's target is renumbered too: aR was slot 3 and is now slot 1.
    EXPECT_EQ(listed(pruned->tiedTargetSpan()), States{1});
    EXPECT_EQ(phoneNamesOf(*pruned), (Texts{"a", "b", ".pau", "A", "c", "C"}));
    EXPECT_EQ(std::tuple(pruned->phoneCount, pruned->silenceCategory), std::tuple(3, 2));
    EXPECT_EQ(std::tuple(pruned->maps[0].maxDuration, pruned->maps[2].maxDuration, pruned->maps[2].phone),
              std::tuple(90, 0, 0));

    const Triphone& a = pruned->phones[0];
    // Tables are rewritten in the new numbers, so aL2 changes from 1 to 0 and aR from 3 to 1. An
    // entry whose state is gone becomes kNoState, as does the centre state below.
    EXPECT_EQ(listed(a.leftSpan()), (States{kNoState, 0, kNoState, kNoState}));
    EXPECT_EQ(listed(a.rightSpan()), (States{1, 1, 1, kNoState}));
    EXPECT_EQ(std::tuple(a.centreState, a.minDuration, a.maxDuration), std::tuple(kNoState, 20, 200));

    // The net has one output for each of the seven real states. After remapping, the scores must
    // equal the old outputs 1, 3, 4 and 6 exactly, the last being silence.
    const Owned<cnnC> net = randomTwoLayerNet(9, 6, 7);
    const auto scores = scoresOf(*net, randomFeatures(8));
    EXPECT_EQ(scoresOf(*cnnRemapOutputs(*net, *names, *pruned), randomFeatures(8)),
              (std::vector{scores[1], scores[3], scores[4], scores[6]}));

    const LogCapture log;
    // Slot 8 lies beyond the pruned names, so a search made for the old names gets a null result
    // and a line in the log.
    EXPECT_FALSE(pruneNames(*pruned, *searchOver({8})));
    EXPECT_EQ(log.text(), "damaged names structure (already pruned?)\n");
}

TEST(Pruning, ChangesNothingWhenAllIsUsed) {
    const Owned<Names> names = makeNames({.phones = {"a", "b"}});
    // Equality of the stored bytes covers names, tables and counts at once.
    EXPECT_EQ(storedBytes(*pruneNames(*names, *searchOver({0, 1, 2, 3, 4, 5}))), storedBytes(*names));
}

TEST(Pruning, ShrinksTablesAndKeepsASilenceState) {
    NamesDraft draft;
    for (const char* state : {"x", "y", "z", "pau"}) draft.addState(state);
    // With three phones each table has 3 x 3 entries, one for each pair of neighbours. The search
    // uses state 1 alone, so "gone", which refers to nothing but state 0, drops out together with
    // its row and column in the other tables.
    const std::pair<const char*, States> tables[] = {{"gone", States(9, 0)},
                                                     {"kept", {kNoState, 2, 2, 2, 1, kMissingState, 2, 2, 1}},
                                                     {".pau", {kMissingState, 3, 3, 3, 2, 2, 3, 2, 2}}};
    for (const auto& [name, table] : tables) {
        Triphone& phone = draft.phone(draft.addPhone(name));
        phone.positionCount = 1;
        assignArray(phone.contextStates, phone.contextStateCount, table);
    }
    const Owned<Names> names = draft.finish();
    // All four states are real ones, and phone 2, ".pau", is the silence.
    names->realCount = 4;
    names->silenceCategory = 2;

    const Owned<Names> pruned = pruneNames(*names, *searchOver({1}));
    // Without its first row and column the old table reads 1, missing, 2, 1. State 1 is now 0, and
    // the missing one and the dropped state 2 both become kNoState.
    EXPECT_EQ(listed(pruned->phones[0].contextSpan()), (States{0, kNoState, kNoState, 0}));
    // What remains of this table is all state 2, which is dropped. The silence would be left
    // without a state, so its first entry is given pau, now slot 1.
    EXPECT_EQ(listed(pruned->phones[1].contextSpan()), (States{1, kNoState, kNoState, kNoState}));

    // A left table turns the phone into a triphone while the others still have context tables, and
    // this mixture is refused.
    assignArray(names->phones[0].leftStates, names->phones[0].leftCount, States(4));
    const LogCapture log;
    EXPECT_FALSE(pruneNames(*names, *searchOver({1})));
    EXPECT_EQ(log.text(), "maxmodels not implemented with triphone names!\nERROR!\n");
}

TEST(Pruning, KeepsTheContextsWhereTwoModelsMeet) {
    const Owned<Names> first = makeNames({.phones = {"a", "b", "c"}, .threeStates = false});
    const Owned<Names> second = makeNames({.phones = {"c", "x", "a"}, .threeStates = false}),
                       mute = makeStateNames({"s"});
    const Owned<searchfC16> search = searchOver({0, 4});  // a of the first, then c of the second
    uint16_t modelCount = 0;
    // The first model has the slots 0 to 3, its silence included, so slot 4 is the first slot of
    // the second model.
    assignArray(search->namesOffset, modelCount, States{0, 4});
    // The checksums go by model as well, so their array has to grow along with the offsets.
    resizeArray(search->namesCrcs, search->numModels, modelCount);

    const Names* const objects[] = {first.get(), second.get(), mute.get()};
    const searchfC16* const searches[] = {search.get()};
    // The public form takes one array and count for each kind of search; the unused kinds are null
    // with a count of 0. It returns an array with one entry for each names object, and an entry
    // may be null.
    Names** result = ::pruneNames(objects, 3, nullptr, 0, nullptr, 0, searches, 1, nullptr, 0, nullptr, 0);
    const Owned<Names> pruned[] = {Owned<Names>(result[0]), Owned<Names>(result[1]), Owned<Names>(result[2])};
    // The entries have owners by now, so what is freed here is the array that held them.
    zynFree(result);
    // The phone c is not used in the first model, but it follows a across the border between the
    // models and so stays as a context. The same holds for a in the second model, while b and x
    // go.
    EXPECT_TRUE(findPhoneRecord(*pruned[0], "c") && !findPhoneRecord(*pruned[0], "b"));
    EXPECT_TRUE(findPhoneRecord(*pruned[1], "a") && !findPhoneRecord(*pruned[1], "x"));
    EXPECT_FALSE(pruned[2]) << "it has no silence";
    // The search spans two models. With the names of just one of them there is no result at all,
    // not even an array.
    EXPECT_EQ(::pruneNames(objects, 1, nullptr, 0, nullptr, 0, searches, 1, nullptr, 0, nullptr, 0), nullptr);
}

// A search of a kind that has no struct, filled in by field index.
class OlderSearch {
public:
    explicit OlderSearch(const char* typeName) : object_(objNew(nullptr, registeredType(typeName), nullptr)) {}

    // Count must have the width of the count field, because the address is cast to it unchecked.
    // The count is given apart from the values since one record may take several of them: two
    // records of three numbers are a count of 2 with six values.
    template <class Count, class T>
    void set(uint32_t countField, size_t count, uint32_t arrayField, const std::vector<T>& values) {
        const FieldWalk walk(nullptr, *object_->type, object_->data);
        *static_cast<Count*>(walk.addressOf(walk.field(countField))) = static_cast<Count>(count);
        // The former array is freed first, so the same field can be set again later in a test.
        heapFree(walk.pointerIn(walk.field(arrayField)));
        walk.setPointer(walk.field(arrayField), newArrayFrom(values));
    }

    // Returns a reference into the object itself, so a test can assign to the field or decrement
    // it in place.
    int32_t& number(uint32_t field) {
        return *static_cast<int32_t*>(objFieldAddress(*object_->type, field, object_->data));
    }

    // The real states but silence that survive, or {"failed"}.
    template <class Search>
    Texts keptBy(std::span<const Search* const> OlderSearches::*kind) const {
        // One state for each phone makes slot n the state "s" + n, so a kept name tells its slot.
        // With 300 of them some slots need more than one byte.
        Texts phones;
        for (int phone = 0; phone < 300; ++phone) phones.push_back("s" + std::to_string(phone));
        const Owned<Names> names = makeNames({.phones = phones, .threeStates = false});
        const Names* const objects[] = {names.get()};
        const Search* const searches[] = {static_cast<const Search*>(object_->data)};
        OlderSearches older;
        // The member pointer selects the list for this kind of search; the other lists stay empty.
        older.*kind = searches;
        const auto pruned = pruneNames(objects, {}, older);
        if (pruned.empty()) return {"failed"};
        Texts kept = stateNamesOf(*pruned[0]);
        // Silence is the last of the real states and is kept in any case. Cutting the list in
        // front of it also removes the extra states that follow.
        kept.resize(pruned[0]->realCount - 1);
        return kept;
    }

private:
    ObjectPtr object_;
};

TEST(Pruning, ReadsTheOlderKindsOfSearch) {
    const LogCapture quiet;
    OlderSearch plain("usearch/searchC");
    // Two records of three numbers, with the slot in the middle: 7 and 9.
    plain.set<int16_t>(0, 2, 2, States{1, 7, 2, 3, 9, 4});
    EXPECT_EQ(plain.keptBy(&OlderSearches::plain), (Texts{"s7", "s9"}));
    // Slot 304 does not exist in these names, and a single bad slot fails the whole call.
    plain.set<int16_t>(0, 1, 2, States{1, 304, 2});
    EXPECT_EQ(plain.keptBy(&OlderSearches::plain), Texts{"failed"});

    OlderSearch layered("usearch/lsearchC16.2");
    // The same six numbers, but in this kind the slot is the last of the three: 2 and 4.
    layered.set<int16_t>(2, 2, 20, States{1, 7, 2, 3, 9, 4});
    EXPECT_EQ(layered.keptBy(&OlderSearches::layered), (Texts{"s2", "s4"}));

    OlderSearch runs("usearch/searchcfC2");
    // Two runs with the lengths 2 and 1 start at 0 and 3 in the list 5, 6, 7, 8. They cover 5, 6
    // and 8, while 7 belongs to no run and is dropped.
    runs.set<int32_t>(7, 2, 21, Bytes{2, 1});
    runs.set<int32_t>(7, 2, 24, std::vector<int32_t>{0, 3});
    runs.set<int32_t>(10, 4, 25, States{5, 6, 7, 8});
    EXPECT_EQ(runs.keptBy(&OlderSearches::runs), (Texts{"s5", "s6", "s8"}));
    // A run that starts before the list must be refused, not read.
    runs.set<int32_t>(7, 2, 24, std::vector<int32_t>{-1, 3});
    EXPECT_EQ(runs.keptBy(&OlderSearches::runs), Texts{"failed"});

    OlderSearch coded("usearch/csearchC");
    coded.number(5) = 2;
    coded.set<int32_t>(6, 6, 8, Bytes{0, 0, 0, 0, 0, 4});
    const Bytes stream = {0x00, 0x11, 0x83, 0x04, /* second entry */ 0x80, 0x11, 0x85, 0x06, 0xC1, 0x02, 0x41, 0x10};
    coded.set<int32_t>(7, stream.size(), 9, stream);
    EXPECT_EQ(coded.keptBy(&OlderSearches::coded), (Texts{"s3", "s4", "s258", "s272"}));
    // Field 7 is the length of the stream. One byte less cuts the second entry short, and reading
    // it must end in failure instead of going past the end.
    --coded.number(7);
    EXPECT_EQ(coded.keptBy(&OlderSearches::coded), Texts{"failed"});
}

TEST(NamesBuilding, GivesEachListedPhoneAState) {
    const Owned<PhonRules> rules = makeRecord<PhonRules>();
    // The pool holds the texts one after another, each with its zero, so "a" starts at 0 and "b"
    // at 2.
    assignArray(rules->pool, rules->poolSize, "a\0b");
    assignArray(rules->symbolNames, rules->symbolCount, std::array<uint32_t, 2>{0, 2});
    const phonrules* const ruleSets[] = {nullptr, reinterpret_cast<const phonrules*>(rules.get())};
    // Phones are taken in the order rules first, then silence, then texts, each once: the second c
    // adds nothing. A null rule set or text is skipped. Separators and brackets are stripped in
    // places, so "[c]" gives c, but "b(2)" keeps its inner bracket and "e[" its last one.
    const char* const texts[] = {"a b(2) [c] |d", nullptr, "\tc e["};
    const Owned<Names> names(::namesFromPhoneLists(ruleSets, 2, texts, 3));

    ASSERT_TRUE(isSound(*names));
    EXPECT_EQ(phoneNamesOf(*names), (Texts{"a", "b", ".pau", "b(2", "c", "d", "e[", "."}));
    EXPECT_EQ(stateNamesOf(*names), (Texts{"a", "b", ".pau", "b(2", "c", "d", "e["}));
    EXPECT_EQ(countsOf(*names), std::tuple(7, 7, 0, 0));
    // Phone 5 has state 5: phones and states run in parallel here, except for the final ".", which
    // has no state.
    EXPECT_EQ(std::tuple(names->silenceCategory, names->phones[5].centreState), std::tuple(2, 5));
    EXPECT_EQ(names->stateNamesSize, names->phoneNamesSize);
}

TEST(NamesUsage, AStateBelongsToTheFirstPhoneThatUsesIt) {
    const Owned<Names> names = makeVariedNames();
    names->phones[1].positionCount = 1;
    assignArray(names->phones[1].contextStates, names->phones[1].contextStateCount, States(16, 10));
    // State 1 is now used by phone 0 and phone 2, and the lower one must win. State 10 is found
    // through the context table given to phone 1, and state 9 is used by no phone, which gives -1.
    names->phones[2].leftStates[0] = 1;
    const std::pair<uint16_t, int> statesAndPhones[] = {{1, 0}, {7, 0}, {10, 1}, {8, 2}, {6, 3}, {9, -1}};
    for (const auto& [state, phone] : statesAndPhones)
        EXPECT_EQ(::findPhoneOfState(names.get(), state), phone) << state;
}

TEST(NamesBuilding, CombinesTwoObjects) {
    const Owned<Names> a =
        makeNames({.phones = {"c", "A"}, .threeStates = false, .minDurationMs = 25, .maxDurationMs = 300});
    const Owned<Names> b = makeVariedNames();
    // Just the first two states of b, aL and aL2, now count as real and are taken over as such.
    b->realCount = 2;
    const Owned<Names> both(::combineDescriptors(a.get(), b.get()));
    ASSERT_TRUE(isSound(*both));
    // The states of a keep their slots 0 to 2. Those of b follow, with their new slot added to the
    // name, here 3 and 4.
    EXPECT_EQ(stateNamesOf(*both), (Texts{"c", "A", ".pau", "aL:NEW3", "aL2:NEW4", "any", "nota", "aMax"}));
    EXPECT_EQ(countsOf(*both), std::tuple(8, 5, 0, 3));
    // Each of the two renamed states needs five more characters, ":NEW" and one digit.
    EXPECT_EQ(both->stateNamesSize, a->stateNamesSize + b->stateNamesSize + 2 * (4 + 1));
    EXPECT_EQ(phoneNamesOf(*both), (Texts{"c", "A", ".pau", ".garbage", ".any", ".nota", "a", "b", "C"}));
    // In a the phone c lasts 300 ms at most, so the 500 comes from b and the combined range is the
    // wider one.
    EXPECT_EQ(std::tuple(both->phones[0].minDuration, both->phones[0].maxDuration), std::tuple(25, 500));
    EXPECT_EQ(std::tuple(both->silenceCategory, both->maps[0].phone, both->phones[6].leftCount), std::tuple(2, 0, 0));

    // With no first object the result equals the second, byte for byte.
    EXPECT_EQ(storedBytes(*Owned<Names>(::combineDescriptors(nullptr, b.get()))), storedBytes(*b));

    const Owned<Names> noExtras = makeStateNames({"p"});
    // The state was in slot 3 of `both` and moves to 4 behind "p". Its old suffix is replaced, not
    // followed by a second one.
    EXPECT_EQ(stateName(*combineDescriptors(*noExtras, *both), 4), std::string("aL:NEW4"));
    // The object that was accepted as the first argument is refused as the second.
    EXPECT_FALSE(combineDescriptors(*a, *noExtras));
    // The map for C now leads back to C, which is not a phone, so the combination fails and logs
    // the name.
    b->maps[1].phone = 5;
    const LogCapture log;
    EXPECT_FALSE(combineDescriptors(*a, *b));
    EXPECT_EQ(log.text(), "Error: can't find phone 'C' mapped to 'C' in combinedNames\n");
}

TEST(LabelMapping, TranslatesLabelsAndOwnsTheirTexts) {
    Owned<WordIdMap> parser = makeRecord<WordIdMap>();
    // Label 0 leads to word 1, whose text starts at byte 3 and reads "off"; label 1 leads to word
    // 0, "on". Label 2 leads to a word 2 that does not exist, and label 3 lies past the index, so
    // both must be refused below.
    assignArray(parser->widIndex, parser->rightWordCount, States{1, 0, 2});
    assignArray(parser->widOffsets, parser->widCount, States{0, 3});
    assignArray(parser->widIds, parser->widBytes, "on\0off");
    wordGraph graph;
    graph.segments = {{3, 9, -40, 0, 5, "x"}};
    graph.totalScore = graph.spotScore = 77;
    const auto* handle = reinterpret_cast<const parserC16*>(parser.get());
    const HeapPtr<wordGraph> mapped(::wordGraphMapLabels(handle, &graph, 0));
    ASSERT_TRUE(mapped);
    for (const uint16_t unknown : {2, 3}) {
        graph.segments[0].labelId = unknown;
        EXPECT_EQ(::wordGraphMapLabels(handle, &graph, unknown), nullptr);
    }
    // The parser is destroyed before the segment is read, so a name that merely pointed into its
    // pool would be dangling by now.
    parser.reset();

    const Segment& segment = mapped->segments.at(0);
    EXPECT_EQ(std::tuple(segment.begin, segment.end, segment.score, segment.labelId, segment.stateId),
              std::tuple(3, 9, -40, 1, 0));
    EXPECT_EQ(segment.name, "off");
    // The total score is carried over, but the spot score of 77 comes back as 0.
    EXPECT_EQ(std::tuple(mapped->totalScore, mapped->spotScore), std::tuple(77, 0));
}

class NewModel : public testing::Test {
protected:
    // Runs the public function and hands all it returns to owners, on failure too, so that
    // `result` and `slots` reflect the latest call and nothing of an earlier one remains.
    int derive(int16_t deriving, const cnnC* twoLayerNet = nullptr) {
        searchfC16* newSearch = nullptr;
        Names* newNames = nullptr;
        cnnC* newTwoLayerNet = nullptr;
        dnnC* newNet = nullptr;
        int32_t* map = nullptr;
        uint32_t mapLength = 0;
        const int code = getNewModel(3, deriving, search.get(), names.get(), twoLayerNet, net.get(), &newSearch,
                                     &newNames, &newTwoLayerNet, &newNet, &map, &mapLength);
        result = {Owned<searchfC16>(newSearch), Owned<Names>(newNames), Owned<cnnC>(newTwoLayerNet),
                  Owned<dnnC>(newNet)};
        // After a failure the map is null and its length 0, which makes an empty range and leaves
        // `slots` empty.
        slots.assign(map, map + mapLength);
        zynFree(map);
        return code;
    }

    // A chain is numbered from its end, so the states have the slots 2, 7, 5, 2, 7, 2; 7 is the first filler.
    Owned<searchfC16> search = searchOver({2, 7, 2, 5, 7, 2});
    Owned<Names> names = makeVariedNames();
    // Seven outputs, one for each real state of the names; the function refuses a net with another
    // number.
    Owned<dnnC> net = randomTwoLayerNet<dnnC>(9, 6, 7);
    TaskModel result;
    std::vector<int32_t> slots;
    LogCapture log;
};

TEST_F(NewModel, GivesEveryStateItsOwnOutputWithTheSameScore) {
    ASSERT_EQ(derive(1), 0);
    // Slot 2 is used by the states 0, 3 and 5. The first keeps it and the others get the new
    // outputs 7 and 8. These push the fillers up by two, so the filler 7 becomes 9, and both
    // states that use it go on sharing it.
    EXPECT_EQ(slots, (std::vector{2, 9, 5, 7, 9, 8}));
    const auto before = scoresOf(*dnnCreate(*net), randomFeatures(8)),
               after = scoresOf(*dnnCreate(*result.multiLayerNet), randomFeatures(8));
    // The states 1 and 4 are left out because they use a filler, for which the net has no output.
    for (const uint32_t state : {0, 2, 3, 5}) {
        // A new output is a copy of the old one: state 3 now reads output 7, which must score
        // exactly as output 2 did.
        EXPECT_EQ(after.at(stateRecordOf(*result.search, state).model), before[stateRecordOf(*search, state).model]);
        EXPECT_EQ(stateRecordOf(*result.search, state).svModel, slots[state]);
    }
    // Twelve outputs are the nine of the net and three fillers. The search also has to carry the
    // checksum of the new names, not the old.
    EXPECT_EQ(std::tuple(result.search->numOutputs, result.search->namesCrcs[0]),
              std::tuple(12, namesCrc(*result.names)));

    ASSERT_TRUE(isSound(*result.names));
    EXPECT_EQ(countsOf(*result.names), std::tuple(15, 9, 2, 3));
    // The two copies stand right behind the real states, so all later slots move up by two: aR2
    // from 7 to 9 and aMax from 12 to 14. The tables of phone 0 below have to follow.
    EXPECT_EQ(stateNamesOf(*result.names), (Texts{"aL", "aL2", "a", "aR", "b", "c", "pau", "a:NEW7", "a:NEW8", "aR2",
                                                  "cL", "garbage", "any", "nota", "aMax"}));
    EXPECT_EQ(listed(result.names->phones[0].leftSpan()), (States{0, 1, kMissingState, 0, 14}));
    EXPECT_EQ(listed(result.names->phones[0].rightSpan()), (States{3, 3, 9, 3}));
    EXPECT_TRUE(log.contains("moving phone 0 = a R state from 7 by 2\n"));
    EXPECT_TRUE(log.contains("Old Names: S = 13, A = 7, T = 2, E = 3"));
    EXPECT_TRUE(log.contains("New Names: S = 15, A = 9, T = 2, E = 3"));

    search->flags |= kSearchSpeakerNets;
    for (const auto& [mode, speakerSlot] : {std::pair{-1024, 12 + 8}, {0, 12}}) {
        // State 5 has output 8. In mode -1024 its speaker slot comes to 20, the twelve outputs
        // plus 8; in mode 0 it is 12, the first number after the outputs.
        search->svMode = mode;
        ASSERT_EQ(derive(1), 0);
        EXPECT_EQ(stateRecordOf(*result.search, 5).svModel, speakerSlot);
    }
}

TEST_F(NewModel, OnlyCopiesWhenAskedTo) {
    // The index now points one past the last record, so state 1 has none. Its entry in the map is
    // -1 whether outputs are copied or not, and the other states are numbered as before.
    search->stateRecordIndex[1] = search->numStateRecords;
    ASSERT_EQ(derive(0), 0);
    EXPECT_EQ(slots, (std::vector{2, -1, 5, 2, 7, 2}));
    EXPECT_EQ(storedBytes(*result.names), storedBytes(*names));
    EXPECT_EQ(storedBytes(*result.multiLayerNet), storedBytes(*net));
    ASSERT_EQ(derive(1), 0);
    EXPECT_EQ(slots, (std::vector{2, -1, 5, 7, 9, 8}));
}

// The first argument that fails decides the code and the one line logged, at any verbosity, and nothing is copied.
TEST_F(NewModel, RefusesMissingArgumentsInTheirOrder) {
    const Owned<cnnC> twoLayerNet = randomTwoLayerNet(9, 6, 7);
    // The defaults make a valid call with the multi-layer net alone, so a case names just what it
    // changes.
    struct Given {
        bool search = true, names = true, twoLayerNet = false, multiLayerNet = true;
        bool searchOut = true, namesOut = true, twoLayerOut = true, multiLayerOut = true, mapOut = true,
             mapLengthOut = true;
    };
    // Several cases break two rules at once and expect the code of the earlier one. A missing
    // search together with a missing place for the new search, for instance, is reported as bad
    // input.
    const struct {
        Given given;
        int code;
        const char* line;
    } cases[] = {
        {{.search = false, .searchOut = false}, NEW_MODEL_BAD_INPUT, "NULL pointer(s) (1)"},
        {{.names = false, .twoLayerNet = true}, NEW_MODEL_BAD_INPUT, "NULL pointer(s) (1)"},
        {{.multiLayerNet = false, .twoLayerOut = false}, NEW_MODEL_BAD_INPUT, "NULL pointer(s) (1)"},
        {{.twoLayerNet = true, .searchOut = false}, NEW_MODEL_NO_OUTPUT, "NULL pointer(s) (2)"},
        {{.namesOut = false, .mapOut = false}, NEW_MODEL_NO_OUTPUT, "NULL pointer(s) (2)"},
        {{.twoLayerOut = false, .multiLayerOut = false}, NEW_MODEL_NO_OUTPUT, "NULL pointer(s) (2)"},
        {{.twoLayerNet = true, .twoLayerOut = false}, NEW_MODEL_TWO_NETS, "two acoustic model inputs"},
        {{.twoLayerNet = true, .multiLayerNet = false, .twoLayerOut = false},
         NEW_MODEL_NO_NET_OUTPUT,
         "NULL cnn acoustic model output"},
        {{.multiLayerOut = false, .mapOut = false}, NEW_MODEL_NO_NET_OUTPUT, "NULL dnn acoustic model output"},
        {{.mapOut = false}, NEW_MODEL_INCONSISTENT, "conflicting input for modelMap"},
        {{.mapLengthOut = false}, NEW_MODEL_INCONSISTENT, "conflicting input for modelMap"},
    };
    for (const auto& refusal : cases) {
        // The distance from the start of the array is the number of the case.
        SCOPED_TRACE(&refusal - cases);
        const Given& given = refusal.given;
        const LogCapture refusals;
        searchfC16* newSearch = nullptr;
        Names* newNames = nullptr;
        cnnC* newTwoLayerNet = nullptr;
        dnnC* newNet = nullptr;
        int32_t* map = nullptr;
        uint32_t mapLength = 0;
        EXPECT_EQ(
            getNewModel(0, 1, given.search ? search.get() : nullptr, given.names ? names.get() : nullptr,
                        given.twoLayerNet ? twoLayerNet.get() : nullptr, given.multiLayerNet ? net.get() : nullptr,
                        given.searchOut ? &newSearch : nullptr, given.namesOut ? &newNames : nullptr,
                        given.twoLayerOut ? &newTwoLayerNet : nullptr, given.multiLayerOut ? &newNet : nullptr,
                        given.mapOut ? &map : nullptr, given.mapLengthOut ? &mapLength : nullptr),
            refusal.code);
        // Comparing the whole text, not searching in it, shows that nothing else was logged.
        EXPECT_EQ(refusals.text(), std::string("called getNewModel() with ") + refusal.line);
        EXPECT_FALSE(newSearch || newNames || newTwoLayerNet || newNet || map || mapLength);
    }
}

TEST_F(NewModel, HandsNothingOutOnFailure) {
    const Owned<cnnC> twoLayerNet = randomTwoLayerNet(9, 6, 7);
    EXPECT_EQ(derive(1, twoLayerNet.get()), NEW_MODEL_TWO_NETS);
    // Eight outputs do not match the seven real states.
    net = randomTwoLayerNet<dnnC>(9, 6, 8);
    EXPECT_EQ(derive(1), NEW_MODEL_BAD_INPUT);
    net = nullptr;
    EXPECT_EQ(derive(1), NEW_MODEL_BAD_INPUT);
    // A two-layer net can be copied, but giving its states outputs of their own fails with a code.
    EXPECT_EQ(derive(0, twoLayerNet.get()), 0);
    EXPECT_EQ(derive(1, twoLayerNet.get()), NEW_MODEL_NO_NET_OUTPUT);
    // Seven net outputs and three fillers take the slots 0 to 9, so 10 is the first one outside.
    // The code differs from the call before, which shows that the slots are checked ahead of the
    // kind of net.
    search = searchOver({10});
    EXPECT_EQ(derive(1, twoLayerNet.get()), NEW_MODEL_INCONSISTENT);
    // Looks at the last call alone, since derive() replaces `result` and `slots` each time. The
    // log, in contrast, has collected the lines of all the calls.
    EXPECT_FALSE(result.search || result.names || result.twoLayerNet || !slots.empty());
    for (const char* line : {"called getNewModel() with two acoustic model inputs",
                             "ERROR: netC code not yet implemented\n", "sIdx > searchIn->S"}) {
        EXPECT_TRUE(log.contains(line)) << line;
    }
}

}  // namespace
}  // namespace zyn
