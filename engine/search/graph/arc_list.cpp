#include "search/graph/arc_list.h"

#include <iterator>

namespace zyn {
namespace {

// Adding 1 wraps the start round to 0.
constexpr auto kArcOrder = [](NodeIndex a, NodeIndex b) { return a + 1 < b + 1; };

}  // namespace

ArcList& ArcList::operator=(const ArcList& other) {
    if (this != &other) {
        clear();
        reserve(other.size());
        std::copy(other.begin(), other.end(), begin());
        size_ = other.size_;
    }
    return *this;
}

ArcList::iterator ArcList::insert(const_iterator place, NodeIndex value) {
    NodeIndex* const target = makeRoomAt(place, 1);
    *target = value;
    return target;
}

NodeIndex* ArcList::makeRoomAt(const_iterator place, size_t count) {
    const auto offset = place - begin();
    if (size_ + count > capacity_) moveToBlock(grownCapacity(size_ + count));
    NodeIndex* const target = begin() + offset;
    std::copy_backward(target, end(), end() + count);
    size_ += static_cast<uint32_t>(count);
    return target;
}

// Where fewer entries stand before the erased ones than behind them, a block moves those before and lets its gap grow.
// It never lets its room shrink to the inline entries' count, or it would pass for an inline list.
ArcList::iterator ArcList::erase(const_iterator first, const_iterator last) {
    NodeIndex* const target = begin() + (first - begin());
    const auto count = static_cast<uint32_t>(last - first);
    const bool headIsShorter = first - cbegin() < cend() - last;
    if (!isInline() && headIsShorter && capacity_ - count > kInlineCapacity) {
        std::copy_backward(begin(), target, target + count);
        frontGap() += count;
        capacity_ -= count;
        size_ -= count;
        return target + count;
    }
    std::copy(last, cend(), target);
    size_ -= count;
    return target;
}

// Only called to grow the list beyond its room, so a block always holds more than the inline entries.
void ArcList::moveToBlock(size_t count) {
    const int64_t bytes = bytesOf<NodeIndex>(count + 1);  // and the word that counts the gap
    if (isInline()) {
        auto* const block = static_cast<NodeIndex*>(heapAlloc(bytes));
        block[0] = 0;
        std::copy_n(inline_, size_, block + 1);
        block_ = block;
    } else {
        closeFrontGap();
        if (count <= capacity_) return;
        block_ = static_cast<NodeIndex*>(heapRealloc(block_, bytes));
    }
    capacity_ = static_cast<uint32_t>(count);  // the heap refuses a block whose entries a 32-bit count cannot number
}

void ArcList::closeFrontGap() {
    const uint32_t gap = frontGap();
    if (gap == 0) return;
    std::copy(begin(), end(), block_ + 1);
    frontGap() = 0;
    capacity_ += gap;
}

void arcListAppend(ArcList& list, NodeIndex value) {
    if (!arcListContains(list, value)) list.push_back(value);
}

void arcListRemove(ArcList& list, NodeIndex value) {
    const auto entry = std::find(list.begin(), list.end(), value);
    if (entry != list.end()) list.erase(entry);
}

void arcListReplace(ArcList& list, NodeIndex value, NodeIndex replacement) {
    if (value == replacement) return;
    if (arcListContains(list, replacement)) return arcListRemove(list, value);
    std::replace(list.begin(), list.end(), value, replacement);
}

bool arcListIsSorted(std::span<const NodeIndex> list) {
    const auto isOutOfOrder = [](NodeIndex a, NodeIndex b) { return !kArcOrder(a, b); };
    return std::adjacent_find(list.begin(), list.end(), isOutOfOrder) == list.end();
}

void arcListSort(ArcList& list) {
    if (list.size() < 2) return;  // most lists, and the sort's call costs more than its work
    // Many long lists are sorted already, and a sort would still take its full time over them.
    if (arcListIsSorted(list)) return;
    std::sort(list.begin(), list.end(), kArcOrder);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

bool arcListContainsSorted(std::span<const NodeIndex> list, NodeIndex value) {
    return std::binary_search(list.begin(), list.end(), value, kArcOrder);
}

void arcListInsertSorted(ArcList& list, NodeIndex value) {
    // New nodes come last, and so do most of the values inserted; a search through a long list would miss the cache.
    if (list.empty() || kArcOrder(list.back(), value)) {
        list.push_back(value);
        return;
    }
    const auto place = std::lower_bound(list.begin(), list.end(), value, kArcOrder);
    if (place == list.end() || *place != value) list.insert(place, value);
}

void arcListMergeSorted(ArcList& list, const ArcList& values) {
    if (values.empty()) return;
    ArcList merged;
    merged.reserve(list.size() + values.size());
    std::set_union(list.begin(), list.end(), values.begin(), values.end(), std::back_inserter(merged), kArcOrder);
    list = std::move(merged);
}

// The entries between the two places move by one, rather than all those behind either of them twice.
void arcListReplaceSorted(ArcList& list, ArcList::iterator place, NodeIndex replacement) {
    const auto target = std::lower_bound(list.begin(), list.end(), replacement, kArcOrder);
    if (target != list.end() && *target == replacement) {
        list.erase(place);
    } else if (target <= place) {
        std::move_backward(target, place, std::next(place));
        *target = replacement;
    } else {
        std::move(std::next(place), target, place);
        *std::prev(target) = replacement;
    }
}

}  // namespace zyn
