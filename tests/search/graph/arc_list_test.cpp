/*
 * Runs an ArcList and a std::vector through the same 20000 random edits and compares them after
 * every step, then checks the sorted-list functions on small fixed lists. Each step draws a value
 * and one of ten cases and applies the edit to both. Places and ranges are drawn from the vector's
 * size and used on the list too, so they fit only while the two agree.
 */
#include "search/graph/arc_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zyn::test {
namespace {

using Reference = std::vector<NodeIndex>;

// A fatal assertion ends only this function, so the test runs on after a mismatch; the lowest step
// reported is the one to look at.
void expectSame(const ArcList& list, const Reference& reference, int step) {
    ASSERT_EQ(Reference(list.begin(), list.end()), reference) << "after step " << step;
    ASSERT_GE(list.capacity(), list.size());
}

// A list must behave as a vector does across the move from its inline entries to a block and back to few entries,
// whatever the order of edits, copies and moves; a vector is the judge.
TEST(ArcList, EditsAsAVectorDoes) {
    // mt19937 gives the same numbers for a seed on every platform and plain remainders keep it so,
    // hence a failing step comes back on the next run.
    std::mt19937 random(7);
    // Draws from 0 to the bound inclusive, so a size as the bound can give the end position.
    const auto below = [&](size_t bound) { return static_cast<size_t>(random() % (bound + 1)); };
    ArcList list;
    Reference reference;
    for (int step = 0; step < 20000; ++step) {
        const auto value = static_cast<NodeIndex>(random() % 50);
        switch (random() % 10) {
            case 0:
            case 1:
                list.push_back(value);
                reference.push_back(value);
                break;
            case 2: {
                const size_t place = below(reference.size());
                EXPECT_EQ(*list.insert(list.begin() + place, value), value);
                reference.insert(reference.begin() + place, value);
                break;
            }
            case 3: {
                // A range out of the list itself, which growing would free were it read afterwards.
                const size_t first = below(reference.size());
                const size_t last = first + below(reference.size() - first);
                const size_t place = below(reference.size());
                list.insert(list.begin() + place, list.begin() + first, list.begin() + last);
                // std::vector forbids inserting a range of itself, so the vector gets its entries
                // from a copy.
                const Reference range(reference.begin() + first, reference.begin() + last);
                reference.insert(reference.begin() + place, range.begin(), range.end());
                break;
            }
            case 4:
                // For an empty vector size() - 1 wraps to the largest size_t, and below would then
                // take a remainder by zero.
                if (!reference.empty()) {
                    const size_t place = below(reference.size() - 1);
                    const auto next = list.erase(list.begin() + place);
                    EXPECT_EQ(next - list.begin(), static_cast<ptrdiff_t>(place));
                    reference.erase(reference.begin() + place);
                }
                break;
            case 5: {
                const size_t first = below(reference.size());
                const size_t last = first + below(reference.size() - first);
                const auto next = list.erase(list.begin() + first, list.begin() + last);
                EXPECT_EQ(next - list.begin(), static_cast<ptrdiff_t>(first));
                reference.erase(reference.begin() + first, reference.begin() + last);
                break;
            }
            case 6: {
                // Adding on both sides avoids value - 1, which would wrap for 0. With value 5 the
                // first call erases the fives, the second the fours and sixes.
                const auto isNeighbour = [value](NodeIndex entry) { return entry == value + 1 || entry + 1 == value; };
                EXPECT_EQ(erase(list, value), std::erase(reference, value));
                EXPECT_EQ(erase_if(list, isNeighbour), std::erase_if(reference, isNeighbour));
                break;
            }
            case 7: {
                // Copies into lists that hold more and fewer entries, then moves back and forth.
                ArcList small{value};
                ArcList large;
                for (size_t count = 0; count < reference.size() + 3; ++count) large.push_back(value);
                small = list;
                large = list;
                EXPECT_TRUE(small == large);
                ArcList moved(std::move(small));
                list = std::move(large);
                // Assigns to a list that has just been moved from, which must work as with a fresh
                // one.
                large = std::move(moved);
                EXPECT_TRUE(small.empty());
                expectSame(large, reference, step);
                break;
            }
            case 8:
                list.reserve(below(2 * reference.size()));
                break;
            case 9:
                // A range insert can double the list, so this bound brings it back to few entries;
                // value 0 clears shorter lists now and then.
                if (reference.size() > 40 || value == 0) {
                    list.clear();
                    reference.clear();
                }
                break;
        }
        expectSame(list, reference, step);
    }
}

// The start sorts before every node and the end after, though their values are the largest two.
TEST(ArcList, TellsTheSortedOrderAndSearchesIt) {
    // Sorted means strictly ascending, so the equal pair 3, 3 fails.
    const struct {
        Reference list;
        bool isSorted;
    } cases[] = {
        {{}, true},
        {{4}, true},
        {{kGraphStart, 0, 3, 9, kGraphEnd}, true},
        {{3, 3}, false},
        {{3, 1}, false},
        {{1, kGraphStart}, false},
        {{kGraphEnd, 1}, false},
    };
    for (const auto& [list, isSorted] : cases) {
        EXPECT_EQ(arcListIsSorted(list), isSorted) << testing::PrintToString(list);
    }
    const Reference sorted = {kGraphStart, 0, 3, 9, kGraphEnd};
    for (const NodeIndex value : sorted) EXPECT_TRUE(arcListContainsSorted(sorted, value)) << value;
    for (const NodeIndex value : {1u, 4u, 10u}) EXPECT_FALSE(arcListContainsSorted(sorted, value)) << value;
    EXPECT_FALSE(arcListContainsSorted({}, kGraphStart));
}

}  // namespace
}  // namespace zyn::test
