/*
 * Checks how two compiled searches are joined into one, and how phones are renamed beforehand so
 * that the second search does not clash with the first. The fixture compiles two small searches
 * from names objects of their own; tests alter one or both, join them and compare the phrases,
 * slots and values of the result. In the joined search the states and words of the first keep
 * their places and those of the second follow. The renaming tests change a search and its names
 * object together, since both carry the phone names.
 */
#include "search/record/concatenation.h"

#include <gtest/gtest.h>

#include "search/compile/state_records.h"
#include "search/record/labels.h"
#include "support/log_capture.h"
#include "support/names.h"
#include "support/search_paths.h"

namespace zyn::test {
namespace {

class Concatenation : public testing::Test {
protected:
    // The prefix "p_" goes to the words of the first search only. A null result leaves its reason
    // in status.
    Owned<searchfC16> join() { return concatSearch(first.get(), second.get(), "p_", nullptr, status); }

    // Each state record's slot and speaker slot.
    std::set<std::pair<int, int>> joinedSlots() {
        // A set, because several records may have the same pair of slots and their order does not
        // matter here.
        std::set<std::pair<int, int>> slots;
        const Owned<searchfC16> joined = join();
        for (const amodel2& record : joined->stateRecordSpan()) slots.emplace(record.model, record.svModel);
        return slots;
    }

    // Slots: a b k .pau and the fillers 4-6; then b o .pau and the fillers 3-5. Neither search uses its pause.
    Owned<Names> firstNames = makeNames({.phones = {"a", "b", "k"}, .threeStates = false});
    Owned<Names> secondNames = makeNames({.phones = {"b", "o"}, .threeStates = false});
    Owned<searchfC16> first = searchOf(
        stateGraphOf("g = yes [yes] | nota#yes; paramA: $g -1;", {{"yes", "a b"}, {"nota#yes", ".nota"}}, *firstNames),
        *firstNames, {.entryOffset = 0});
    Owned<searchfC16> second = searchOf(stateGraphOf("g = no | nota#no; paramA: $g -2; paramC: $g 9;",
                                                     {{"no", "b o"}, {"nota#no", ".nota"}}, *secondNames),
                                        *secondNames, {.entryOffset = 0});
    errorStatus status;
};

TEST_F(Concatenation, AcceptsThePhrasesOfBothOverOneScoreVector) {
    // Only the second search gets state values, all 0. The join has to fill in -30000 for the
    // states of the first.
    resizeArray(second->stateValues, second->stateValueCount, second->numStates);
    const Owned<searchfC16> joined = join();
    EXPECT_EQ(pathsOf(*joined, {.slots = true, .phones = true}),
              (Paths{"0 /a/ 1 /b/ <p_yes>", "0 /a/ 1 /b/ <p_yes> 0 /a/ 1 /b/ <p_yes>", "9 /.nota/ <p_nota#yes>",
                     "4 /b/ 5 /o/ <no>", "9 /.nota/ <nota#no>"}));
    // Four slots of the first and three of the second are followed by one shared set of three
    // fillers. So b of the second moves from 0 to 4, and .nota, 6 in one search and 5 in the
    // other, becomes 9 for both.
    EXPECT_EQ(joined->numOutputs, 10);
    EXPECT_EQ(joined->namesCrcs[0], 0xDEADBEEF);

    const auto isOfSecond = [&](uint32_t state) { return state >= first->numStates; };
    for (size_t i = 0; i < joined->numEntries; ++i) {
        EXPECT_EQ(joined->entryValues[i], isOfSecond(joined->entryStates[i]) ? -2 : -1);
    }
    for (size_t i = 0; i < joined->numExits; ++i) {
        // The first grammar sets no paramC, so its exits get 0 beside the 9 of the second.
        EXPECT_EQ(joined->exitValues[i], isOfSecond(joined->exitStates[i]) ? 9 : 0);
    }
    for (uint32_t state = 0; state < joined->numStates; ++state) {
        EXPECT_EQ(joined->stateValues[state], isOfSecond(state) ? 0 : -30000);
    }
    for (uint16_t word = 0; word < joined->numWords; ++word) {
        // A word and its "nota#" partner both lead to the plain word of their own search, so the
        // map of the second search has to be shifted behind the words of the first.
        EXPECT_STREQ(labelText(*joined, joined->notaMap[word]), word < first->numWords ? "p_yes" : "no");
    }
}

TEST_F(Concatenation, GoesByOptionalArraysAndNotByTheirCounts) {
    for (searchfC16* search : {first.get(), second.get()}) {
        // Frees the array and sets its count to 0. The next lines put counts back that no longer
        // have an array behind them, and a join that trusted them would read through a null
        // pointer.
        resizeArray(search->entryValues, search->numEntryValues, 0);
        search->numEntryValues = search->numEntries;
        search->stateValueCount = search->numStates;
    }
    const Owned<searchfC16> joined = join();
    EXPECT_FALSE(joined->entryValues || joined->stateValues);
}

TEST_F(Concatenation, PutsSpeakerSlotsBehindTheScoreVector) {
    changeStatusTwoSVNets(*second, kSearchSpeakerNets, 0);
    // The second search alone has speaker nets, so its records get slot 10, right behind the ten
    // scores. Those of the first repeat their own slot. The filler 9 therefore needs two records.
    EXPECT_EQ(joinedSlots(), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {9, 9}, {4, 10}, {5, 10}, {9, 10}}));
    changeStatusTwoSVNets(*first, kSearchSpeakerNets, 0);
    // Now both need a speaker slot, and each search gets its own: 10 for the first, 11 for the
    // second.
    EXPECT_EQ(joinedSlots(), (std::set<std::pair<int, int>>{{0, 10}, {1, 10}, {9, 10}, {4, 11}, {5, 11}, {9, 11}}));
}

TEST_F(Concatenation, RefusesSearchesThatScoreDifferentlyOrAreTooLarge) {
    // Each change spoils one property of the second search. With 65532 outputs the sum is 7 +
    // 65532 - 3 shared fillers = 65536, one more than fits.
    const struct {
        void (*change)(searchfC16&);
        const char* message;
    } cases[] = {
        {[](searchfC16& search) { search.flags ^= kSearchHasSpotParams; }, "Search flags do not match"},
        {[](searchfC16& search) { resizeArray(search.entryValues, search.numEntryValues, 0); },
         "Search flags do not match"},
        {[](searchfC16& search) { search.numModels = 2; }, "Hybrid nets are not supported"},
        {[](searchfC16& search) { search.numLoopStates = 1; }, "Recurrent graphs are not supported"},
        {[](searchfC16& search) { search.frameMs = 15; }, "Frame sizes do not match"},
        {[](searchfC16& search) { resizeArray(search.lmData, search.lmSize, 1); }, "Language models not supported"},
        {[](searchfC16& search) { search.numOutputs = 65532; }, "65535"},
        {[](searchfC16& search) { resizeArray(search.labelOffsets, search.numLabels, 65535); }, "65535"},
    };
    // Keeps the unchanged search aside, so that each row starts from a fresh clone and meets only
    // its own fault.
    const Owned<searchfC16> sound = std::move(second);
    for (const auto& [change, message] : cases) {
        second = cloneSearch(*sound);
        change(*second);
        EXPECT_FALSE(join()) << message;
        EXPECT_STREQ(status.message, message);
    }
    // Without a second search the join succeeds and accepts the phrases of the first alone.
    second = nullptr;
    EXPECT_EQ(pathsOf(*join()), pathsOf(*first));
}

TEST_F(Concatenation, RenamesThePhonesThatClash) {
    // Takes the name "b_x" in the first search. One suffix is then not enough for b, which ends up
    // as "b_x_x". The phone o clashes with nothing and keeps its name, and the shared fillers keep
    // theirs.
    appendPrefixedWord(*first, "b_x", "");
    ASSERT_EQ(appendPhonemeSuffix(first.get(), second.get(), secondNames.get(), "_x", status), 0);
    EXPECT_EQ(pathsOf(*second, {.phones = true}), (Paths{"/b_x_x/ /o/ <no>", "/.nota/ <nota#no>"}));
    EXPECT_EQ(phoneNamesOf(*secondNames),
              (std::vector<std::string>{"b_x_x", "o", ".pau", ".garbage", ".any", ".nota", "."}));

    EXPECT_EQ(appendPhonemeSuffix(first.get(), nullptr, secondNames.get(), "_x", status), -1);
    EXPECT_EQ(appendPhonemeSuffix(first.get(), second.get(), secondNames.get(), "", status), -2);
}

TEST_F(Concatenation, RenamesAMapsPhoneWithItButOnlyOnce) {
    for (const uint16_t phone : {0, 1}) {
        const Owned<searchfC16> search = cloneSearch(*second);
        const Owned<Names> names = cloneRecord(*secondNames);
        // Phone 0 is b, which clashes by itself and must not get the suffix a second time through
        // the map. Phone 1 is o, which is renamed only because the map refers to it.
        names->maps[0].phone = phone;
        // Both searches now use the map's name ".", so the map has to be renamed.
        for (searchfC16* user : {first.get(), search.get()}) appendPrefixedWord(*user, ".", "");

        ASSERT_EQ(appendPhonemeSuffix(first.get(), search.get(), names.get(), "2", status), 0);
        const std::string o = phone == 1 ? "o2" : "o";
        EXPECT_EQ(phoneNamesOf(*names), (std::vector<std::string>{"b2", o, ".pau", ".garbage", ".any", ".nota", ".2"}));
        EXPECT_EQ(pathsOf(*search, {.phones = true}), (Paths{"/b2/ /" + o + "/ <no>", "/.nota/ <nota#no>"}));
    }
}

TEST_F(Concatenation, LogsARenamingOnlyWhenAskedTo) {
    appendPrefixedWord(*first, "b_x", "");
    const LogCapture log;
    EXPECT_EQ(makeUniquePhonemeName("b", "", *first), "") << "no number of empty suffixes would do";
    EXPECT_EQ(makeUniquePhonemeName("b", "_x", *first), "b_x_x");
    EXPECT_EQ(makeUniquePhonemeName("b", "_x", *first, RenamingLog::kOn), "b_x_x");

    // One flag for each byte of the name table, found by the offset of a name.
    HeapVector<bool> modified(secondNames->phoneNamesSize);
    const auto rename = [&](const char* oldName, const char* newName) {
        return renameNamesPhoneme(*secondNames, secondNames->phones[0].nameOffset, oldName, newName, modified,
                                  RenamingLog::kOn);
    };
    const std::string offset = std::to_string(secondNames->phones[0].nameOffset);
    // The name at this offset is "b", so asking for "o" changes nothing. After the renaming to "p"
    // the offset is flagged, which stops the third call although the old name matches.
    EXPECT_FALSE(rename("o", "p"));
    EXPECT_TRUE(rename("b", "p"));
    EXPECT_FALSE(rename("p", "q"));
    // The first part comes from the one makeUniquePhonemeName() call with logging on, the rest
    // from the one renaming that took place.
    EXPECT_EQ(log.text(), " 'new' phoneme 'b_x' already exists... names object phoneme 'b'  -> 'p'\n    set modified " +
                              offset + " to 1 : 'b'\n");
}

TEST_F(Concatenation, AOneWordCloneReportsOnlyItsText) {
    const auto search = searchOf(stateGraphOf("g = a b | b a a;", {{"a", "a"}, {"b", "b"}}, *firstNames), *firstNames);
    // The words along a path vanish, and the new text comes once at its end, while the phones stay
    // as they were.
    EXPECT_EQ(pathsOf(*cloneSearchOneWord(*search, "hello"), {.phones = true}),
              (Paths{"/a/ /b/ <hello>", "/b/ /a/ /a/ <hello>"}));
}

}  // namespace
}  // namespace zyn::test
