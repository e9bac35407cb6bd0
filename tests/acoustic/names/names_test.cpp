/*
 * Checks the record that numbers acoustic states and ties them to phones: its checksum, soundness
 * check, layout conversions, and the marking and scoring of states that depend on others. Most
 * cases change one thing in the same varied record of 4 phones, 2 maps and 13 states. In it states
 * 0 to 6 have scores of their own, 7 and 8 borrow one, 9 to 11 take extra scores, and 12 is
 * derived from phone 0's left states.
 */
#include "support/names.h"

#include <gtest/gtest.h>

#include "acoustic/names/derived_states.h"
#include "support/files.h"
#include "support/log_capture.h"

namespace zyn {
namespace {

using namespace test;
using States = std::vector<uint16_t>;

// Takes each word's high bit first, starting from 0 and with no final step. For the word 1,
// fifteen zero bits leave 0 and the last bit gives 0xDEADBEEF. Leading zero words therefore leave
// no trace.
uint32_t bitwiseCrc(const States& words) {
    uint32_t crc = 0;
    for (const uint16_t word : words) {
        for (int bit = 15; bit >= 0; --bit) crc = (crc << 1) ^ (((crc >> 31) ^ (word >> bit)) & 1 ? 0xDEADBEEF : 0);
    }
    return crc;
}

void setTable(Triphone& phone, uint16_t positions, const States& table) {
    phone.positionCount = positions;
    assignArray(phone.contextStates, phone.contextStateCount, table);
}

TEST(Names, ChecksumCoversTheAgreedFieldsInOrder) {
    EXPECT_EQ(namesCrc(*makeStateNames({})), 0u);
    EXPECT_EQ(namesCrc(*makeStateNames({"a"})), 0x1E2DE205u);

    const Owned<Names> names = makeVariedNames();
    assignArray(names->stateNames, names->stateNamesSize, "\xE9");
    setTable(names->phones[1], 1, {9, 8});
    const auto expected = [](uint16_t mapCount, const States& maps) {
        // The counts of phones, maps and states come first. 0xFFE9 is the name byte 0xE9 widened
        // with its sign; without it the word would be 0x00E9. In phone 1 the table entries 9 and 8
        // stand where other phones have their lists.
        States words = {4, mapCount, 13, 0xFFE9, 0};
        for (const States& part : {States{2, 20, 200, 0, 1, 0xFFFE, 0, 12, 3, 3, 7, 3}, States{4, 40, 400, 9, 8},
                                   States{5, 50, 500, 8, 8, 8, 8}, States{6, 60, 600}, maps}) {
            words.insert(words.end(), part.begin(), part.end());
        }
        return bitwiseCrc(words);
    };
    EXPECT_EQ(namesCrc(*names), expected(2, {0, 30, 90, 2, 0, 70}));
    // The second map, whose middle word is 0, drops out of both the words and the count.
    EXPECT_EQ(namesCrcTimedMaps(*names), expected(1, {0, 30, 90}));
}

TEST(Names, AreUnsoundWhenAnythingPointsOutside) {
    EXPECT_TRUE(isSound(*makeNames()));
    // A table needs the square of the phone count per position: 4 phones and two positions take 32
    // entries, so 31 is one short. State 13 and phone 4 are one past the end, and a tied target
    // must be below 7, where the tied states begin. State names of just "#" pass although the name
    // offsets stay as they were.
    const struct {
        bool sound;
        void (*change)(Names&);
    } cases[] = {
        {true, [](Names&) {}},
        {true, [](Names& names) { names.extraCount = 100; }},
        {true, [](Names& names) { assignArray(names.stateNames, names.stateNamesSize, "#"); }},
        {false, [](Names& names) { names.phones[1].nameOffset = names.phoneNamesSize; }},
        {false, [](Names& names) { names.maps[1].nameOffset = UINT32_MAX; }},
        {false, [](Names& names) { names.stateNameOffsets[12] = names.stateNamesSize; }},
        {false, [](Names& names) { names.phoneNameSpan().back() = 'x'; }},
        {false, [](Names& names) { names.stateNameSpan().back() = 'x'; }},
        {false, [](Names& names) { names.silenceCategory = 4; }},
        {false, [](Names& names) { names.maps[0].phone = 4; }},
        {false, [](Names& names) { names.phones[2].leftCount = 3; }},
        {false, [](Names& names) { names.phones[0].rightCount = 1; }},
        {false, [](Names& names) { names.phones[0].leftStates[4] = 13; }},
        {false, [](Names& names) { names.phones[3].centreState = 0xFFFD; }},
        {false, [](Names& names) { setTable(names.phones[1], 2, States(31)); }},
        {false, [](Names& names) { setTable(names.phones[1], 1, States(16, 13)); }},
        {false, [](Names& names) { names.tiedTargets[1] = 7; }},
    };
    for (const auto& c : cases) {
        const Owned<Names> names = makeVariedNames();
        c.change(*names);
        EXPECT_EQ(isSound(*names), c.sound) << "case " << &c - cases;
    }
}

TEST(Names, ConvertBetweenLayoutsUnlessInTableForm) {
    const Owned<Names> names = makeVariedNames();
    // The round trip must keep this word too, so the old layout has to carry it.
    names->phones[1].spareWord = 77;
    EXPECT_EQ(storedBytes(*descript2To3(*descript3To2(*names))), storedBytes(*names));

    setTable(names->phones[1], 1, States(16, 4));
    const LogCapture log;
    EXPECT_FALSE(descript3To2(*names));
    EXPECT_TRUE(log.contains("conversion from new states to old states"));
}

TEST(Names, TablesBecomeListsOnlyWhenNothingIsLost) {
    // Two phones give four entries per position, indexed by left phone times 2 plus right phone.
    // The first position varies with the left phone only, giving {1, 2}; the centre is constant;
    // the last varies with the right only, giving {4, 5}. Changing one entry breaks its pattern,
    // so the phone must stay a table.
    const States table = {1, 1, 2, 2, /* centre */ 3, 3, 3, 3, /* right */ 4, 5, 4, 5};
    for (int changed = -1; changed < 12; ++changed) {
        const Owned<Names> names = makeRecord<Names>();
        resizeArray(names->phones, names->phoneCount, 2);
        Triphone& phone = names->phones[1];
        setTable(phone, 3, table);
        if (changed >= 0) phone.contextStates[changed] = 9;

        ASSERT_EQ(namesTablesToLists(*names), changed < 0) << changed;
        EXPECT_EQ(phone.positionCount, changed < 0 ? 0 : 3);
        if (changed >= 0) continue;
        EXPECT_TRUE(std::ranges::equal(phone.leftSpan(), States{1, 2}));
        EXPECT_EQ(phone.centreState, 3);
        EXPECT_TRUE(std::ranges::equal(phone.rightSpan(), States{4, 5}));
        EXPECT_EQ(phone.contextStates, nullptr);
    }
}

TEST(Names, MarkingAStateMarksWhatScoresIt) {
    const Owned<Names> names = makeVariedNames();
    // Marking 12 now takes two steps: it reaches left states 0 and 8, and 8 reaches 5, whose score
    // it borrows.
    names->phones[0].leftStates[1] = 8;
    const struct {
        uint16_t state, answer;
        States marked;
    } cases[] = {{4, 4, {4}}, {7, 3, {3, 7}}, {10, 10, {10}}, {12, 12, {0, 5, 8, 12}}, {13, 13, {}}};
    for (const auto& c : cases) {
        std::vector<uint8_t> used(13), expected(13);
        for (const uint16_t state : c.marked) expected[state] = 1;
        EXPECT_EQ(::namesMarkState(c.state, names.get(), used.data()), c.answer);
        EXPECT_EQ(used, expected);
        // A state that is already marked returns itself, so 7 now gives 7 and not its target 3.
        EXPECT_EQ(::namesMarkState(c.state, names.get(), used.data()), c.state);
    }
}

TEST(Names, ScoresSpreadOverAllStates) {
    const Owned<Names> names = makeVariedNames();
    const auto expanded = [&](const uint8_t* mask, const float* extra, float fill) {
        std::vector<float> scores = {-5, -3, -1, -7, -1, -9, -1, 99, 99, 99, 99, 99, 99};
        ::namesExpandScores(scores.data(), names.get(), mask, extra, fill);
        return std::vector(scores.begin() + 7, scores.end());
    };
    const float extra[] = {1, 2, 3};
    const uint8_t mask[13] = {0, 0, 0, 0, 0, 0, 0, 0, 1};
    // States 7 and 8 copy scores 3 and 5. State 12 takes the larger of -5 and -3, from states 0
    // and 1, but no less than the fill, so a fill of -2 wins below.
    EXPECT_EQ(expanded(nullptr, extra, -1000), (std::vector<float>{-7, -9, 1, 2, 3, -3}));
    // The mask wants 8 alone, so 7 keeps its old 99, while 9 to 12 are still written with the
    // fill.
    EXPECT_EQ(expanded(mask, nullptr, -1000), (std::vector<float>{99, -9, -1000, -1000, -1000, -1000}));
    EXPECT_EQ(expanded(nullptr, extra, -2).back(), -2);
    names->phones[0].leftStates[4] = kNoState;  // as pruning leaves it
    EXPECT_EQ(expanded(nullptr, extra, -1000).back(), -1000);
}

}  // namespace
}  // namespace zyn
