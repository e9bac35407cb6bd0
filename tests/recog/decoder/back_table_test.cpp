#include "recog/decoder/back_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "support/allocation_meter.h"

namespace zyn {
namespace {

BackLink addWord(BackTable& store, uint16_t label, BackLink previous) {
    return store.add({Level::kWord, label, label, 0, previous});
}

std::vector<uint16_t> labelsFrom(const BackTable& store, BackLink link) {
    std::vector<uint16_t> labels;
    for (; link != kNoLink; link = store[link].previous) labels.push_back(store[link].label);
    return labels;
}

TEST(BackTable, ReusesWhatNoLiveChainReaches) {
    BackTable store(4, LinkForm::kShort, Histories::kNone);
    const BackLink shared = addWord(store, 1, kNoLink);
    const BackLink lost = addWord(store, 2, shared);
    const BackLink left = addWord(store, 3, shared);
    const BackLink right = addWord(store, 4, shared);

    store.markAllFree();
    store.markLive(left);
    store.markLive(right);
    EXPECT_EQ(addWord(store, 5, right), lost);
    EXPECT_EQ(store.capacity(), 4u);

    EXPECT_EQ(addWord(store, 6, lost), 4u);
    EXPECT_EQ(store.capacity(), 104u);
    EXPECT_EQ(labelsFrom(store, 4), (std::vector<uint16_t>{6, 5, 4, 1}));
    EXPECT_EQ(labelsFrom(store, left), (std::vector<uint16_t>{3, 1}));
}

// Adds go on where the last one left off; a marking may have freed that very entry, which then comes first.
TEST(BackTable, ResumesOnTheEntryTakenLast) {
    BackTable store(10, LinkForm::kShort, Histories::kNone);
    for (uint16_t label = 0; label < 5; ++label) addWord(store, label, kNoLink);
    store.markAllFree();
    std::vector<BackLink> taken;
    for (int entry = 0; entry < 11; ++entry) taken.push_back(addWord(store, 0, kNoLink));
    EXPECT_EQ(taken, (std::vector<BackLink>{4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 10}));
    EXPECT_EQ(store.capacity(), 110u);
}

TEST(BackTable, WidensWhenShortLinksRunOut) {
    BackTable store(32700, LinkForm::kShort, Histories::kNone);
    BackLink chain = kNoLink;
    std::vector<uint16_t> labels;
    for (uint16_t label = 0; label < 32800; ++label) {
        ASSERT_EQ(store.linkForm(), label <= 32700 ? LinkForm::kShort : LinkForm::kLong);
        chain = addWord(store, label, chain);
        labels.push_back(32799 - label);
    }
    EXPECT_EQ(store.capacity(), 32800u);
    EXPECT_EQ(labelsFrom(store, chain), labels);
}

TEST(BackTable, WidensForPhonesWhichLeaveTheWordHistoryAlone) {
    BackTable store(3, LinkForm::kShort, Histories::kKept);
    const BackLink phone = store.add({Level::kPhone, 9, 0, 0, addWord(store, 3, kNoLink)});
    const BackLink word = addWord(store, 5, phone);

    EXPECT_EQ(store[phone].level, Level::kPhone);
    EXPECT_EQ(labelsFrom(store, word), (std::vector<uint16_t>{5, 9, 3}));
    EXPECT_EQ(store.historyAt(word), (3 + 1) * 7919 + 5 + 1);
    EXPECT_EQ(store.capacity(), 3u);
}

// Many chains marked at once, in a store that stays in the cache and in one that does not: exactly the entries that
// they reach stay, and the adds that follow take the others, in order.
TEST(BackTable, MarksWhatAnyOfManyChainsReaches) {
    for (const uint32_t size : {1000, 100000}) {
        SCOPED_TRACE(size);
        std::mt19937 random(size);
        BackTable store(size, LinkForm::kLong, Histories::kNone);
        std::vector<BackLink> previous;
        for (BackLink entry = 0; entry < size; ++entry) {
            const bool startsChain = random() % 50 == 0 || entry == 0;
            previous.push_back(startsChain ? kNoLink : entry - 1 - random() % std::min<uint32_t>(entry, 40));
            ASSERT_EQ(store.add({Level::kState, 0, 0, 0, previous.back()}), entry);
        }
        std::vector<BackLink> heads(300, kNoLink);
        for (size_t head = 0; head < heads.size(); head += 1 + random() % 2) heads[head] = random() % size;

        std::set<BackLink> reached;
        for (BackLink link : heads) {
            for (; link != kNoLink; link = previous[link]) reached.insert(link);
        }
        store.markAllFree();
        store.markLive(heads, [](BackLink head) { return head; });
        ASSERT_EQ(store.freeCount(), size - reached.size());

        // In the order of the columns, from the entry taken last on and round the end.
        std::vector<BackLink> unreached;
        for (BackLink link = size - 1; unreached.size() < size - reached.size(); link = (link + 1) % size) {
            if (!reached.count(link)) unreached.push_back(link);
        }
        std::vector<BackLink> taken;
        for (size_t entry = 0; entry < unreached.size(); ++entry) taken.push_back(addWord(store, 0, kNoLink));
        EXPECT_EQ(taken, unreached);
        EXPECT_EQ(store.capacity(), size);
        for (const BackLink link : reached) EXPECT_EQ(store[link].previous, previous[link]) << link;
    }
}

// Headroom is made with a block of a quarter more than the room asked for, not the double that a growing vector takes;
// the steps that a full store takes afterwards fit in it, and a store that has the room already takes no block at all.
TEST(BackTable, MakesHeadroomWithoutBlocksToSpareOrToGiveBack) {
    constexpr int64_t kBytesPerEntry = 3 * sizeof(uint16_t) + sizeof(uint32_t);  // label, frame, score, long link
    const test::AllocationMeter meter;
    BackTable store(1000, LinkForm::kLong, Histories::kNone);
    BackLink kept = kNoLink;
    for (uint16_t label = 0; label < 500; ++label) kept = addWord(store, label, kept);
    for (uint16_t label = 0; label < 500; ++label) addWord(store, label, kNoLink);
    store.markAllFree();
    store.markLive(kept);
    store.makeHeadroom();
    EXPECT_EQ(store.capacity(), 1500u);
    EXPECT_GE(meter.liveBytes(), (1500 + 1500 / 4) * kBytesPerEntry);
    EXPECT_LT(meter.liveBytes(), 2000 * kBytesPerEntry);  // what the columns would hold had they doubled

    const int64_t blocksBefore = meter.allocations();
    for (uint16_t label = 0; label < 1100; ++label) addWord(store, label, kNoLink);  // full, then a step beyond
    EXPECT_EQ(store.capacity(), 1600u);
    store.markAllFree();
    store.markLive(kept);
    store.makeHeadroom();
    EXPECT_EQ(store.capacity(), 1600u);
    EXPECT_EQ(meter.allocations(), blocksBefore);
    EXPECT_EQ(labelsFrom(store, kept).size(), 500u);
}

}  // namespace
}  // namespace zyn
