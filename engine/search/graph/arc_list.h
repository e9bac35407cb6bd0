// The neighbours of a graph node on one side, and the list type that holds them.
//
// Nearly every node of a big graph has one or two neighbours on each side, so a list keeps that many entries in itself
// and takes a block from the engine's heap only beyond them. The list owns its block; moving a list hands it over.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <type_traits>

#include "runtime/base/heap.h"

namespace zyn {

using NodeIndex = uint32_t;

// The two boundaries are no nodes and keep their values however a graph grows or shrinks.
inline constexpr NodeIndex kGraphStart = 0xFFFFFFFF;  // among predecessors only
inline constexpr NodeIndex kGraphEnd = 0xFFFFFFFE;    // among successors only

constexpr bool isNode(NodeIndex index) { return index < kGraphEnd; }

// A vector of node indices with the interface the graph code uses. Its entries lie side by side, inline or in the
// block, so iterators are pointers; as with a vector, growing the list invalidates them.
//
// Erasing near the front of a long list moves the entries before the place, not the many behind it: the block then
// keeps a gap before its first entry. Freeing a node takes it out of the lists of all its neighbours, and in a sorted
// list an old node sits near the front.
//
// In a node's list no entry occurs twice. A sorted list has the start first, then the nodes ascending, then the end.
class ArcList {
public:
    using value_type = NodeIndex;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = NodeIndex&;
    using const_reference = const NodeIndex&;
    using pointer = NodeIndex*;
    using const_pointer = const NodeIndex*;
    using iterator = NodeIndex*;
    using const_iterator = const NodeIndex*;

    ArcList() = default;
    ArcList(std::initializer_list<NodeIndex> values) : ArcList(values.begin(), values.end()) {}
    template <std::input_iterator Iterator>
    ArcList(Iterator first, Iterator last) {
        if constexpr (std::forward_iterator<Iterator>) reserve(static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first) push_back(*first);
    }
    ArcList(const ArcList& other) { *this = other; }
    ArcList(ArcList&& other) noexcept { takeOver(other); }
    ArcList& operator=(const ArcList& other);
    ArcList& operator=(ArcList&& other) noexcept {
        if (this != &other) {
            releaseBlock();
            takeOver(other);
        }
        return *this;
    }
    ~ArcList() { releaseBlock(); }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }  // from the first entry on
    bool empty() const { return size_ == 0; }

    NodeIndex* data() { return isInline() ? inline_ : block_ + 1 + block_[0]; }
    const NodeIndex* data() const { return isInline() ? inline_ : block_ + 1 + block_[0]; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    auto rbegin() { return std::reverse_iterator(end()); }
    auto rend() { return std::reverse_iterator(begin()); }
    auto rbegin() const { return std::reverse_iterator(end()); }
    auto rend() const { return std::reverse_iterator(begin()); }

    NodeIndex& operator[](size_t place) { return data()[place]; }
    const NodeIndex& operator[](size_t place) const { return data()[place]; }
    NodeIndex& front() { return data()[0]; }
    const NodeIndex& front() const { return data()[0]; }
    NodeIndex& back() { return data()[size_ - 1]; }
    const NodeIndex& back() const { return data()[size_ - 1]; }

    void reserve(size_t count) {
        if (count > capacity_) moveToBlock(count);
    }
    void push_back(NodeIndex value) {
        if (size_ == capacity_) moveToBlock(grownCapacity(size_ + size_t{1}));
        data()[size_++] = value;
    }
    NodeIndex& emplace_back(NodeIndex value) {
        push_back(value);
        return back();
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }  // keeps the block, as a vector does

    iterator insert(const_iterator place, NodeIndex value);
    template <std::forward_iterator Iterator>
    iterator insert(const_iterator place, Iterator first, Iterator last) {
        if constexpr (std::is_pointer_v<Iterator>) {
            // Growing would free the entries that a range out of this very list points to.
            if (first != last && &*first >= begin() && &*first < end()) {
                const ArcList copy(first, last);
                return insert(place, copy.begin(), copy.end());
            }
        }
        NodeIndex* const target = makeRoomAt(place, static_cast<size_t>(std::distance(first, last)));
        std::copy(first, last, target);
        return target;
    }
    iterator erase(const_iterator place) { return erase(place, std::next(place)); }
    iterator erase(const_iterator first, const_iterator last);

    // The counterparts of std::erase and std::erase_if, found by argument lookup.
    friend size_t erase(ArcList& list, NodeIndex value) {
        return erase_if(list, [value](NodeIndex entry) { return entry == value; });
    }
    template <class Predicate>
    friend size_t erase_if(ArcList& list, Predicate predicate) {
        const auto kept = std::remove_if(list.begin(), list.end(), predicate);
        const auto count = static_cast<size_t>(list.end() - kept);
        if (count > 0) list.erase(kept, list.end());  // most calls find nothing, and erasing is no inline call
        return count;
    }

    friend bool operator==(const ArcList& a, const ArcList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Two entries take the room of the block's pointer on a 64-bit build; a 32-bit list is a word longer than a
    // vector, and still saves the block that any non-empty vector needs.
    static constexpr uint32_t kInlineCapacity = 2;

    bool isInline() const { return capacity_ == kInlineCapacity; }
    size_t grownCapacity(size_t needed) const { return std::max<size_t>(needed, size_t{2} * capacity_); }
    void moveToBlock(size_t count);
    void closeFrontGap();
    uint32_t& frontGap() { return block_[0]; }
    NodeIndex* makeRoomAt(const_iterator place, size_t count);  // the new entries are left to the caller
    void takeOver(ArcList& other) {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.isInline()) {
            std::copy_n(other.inline_, size_, inline_);
        } else {
            block_ = other.block_;
        }
        other.size_ = 0;
        other.capacity_ = kInlineCapacity;
    }
    void releaseBlock() {
        if (!isInline()) heapFree(block_);
    }

    uint32_t size_ = 0;
    // A block always has room for more than the inline entries, so this also tells the two apart.
    uint32_t capacity_ = kInlineCapacity;
    union {
        NodeIndex inline_[kInlineCapacity];
        NodeIndex* block_;  // its first word counts the free entries before the first entry
    };
};

inline bool arcListContains(std::span<const NodeIndex> list, NodeIndex value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Appends the value unless it is there.
void arcListAppend(ArcList& list, NodeIndex value);

// These keep the order of the other entries, and do nothing when the entry is absent.
void arcListRemove(ArcList& list, NodeIndex value);
void arcListReplace(ArcList& list, NodeIndex value, NodeIndex replacement);  // only removes if the replacement is there

// Also drops repeated entries.
void arcListSort(ArcList& list);

// Whether the list is in the order that arcListSort gives, without repeats.
bool arcListIsSorted(std::span<const NodeIndex> list);

// Whether a sorted list holds the value, found by halving.
bool arcListContainsSorted(std::span<const NodeIndex> list, NodeIndex value);

// Inserts the value into a sorted list unless it is there.
void arcListInsertSorted(ArcList& list, NodeIndex value);

// Inserts each value of a sorted list into a sorted list unless it is there, in one pass.
void arcListMergeSorted(ArcList& list, const ArcList& values);

// In a sorted list, takes out the entry at the place and inserts the replacement unless it is there.
void arcListReplaceSorted(ArcList& list, ArcList::iterator place, NodeIndex replacement);

}  // namespace zyn
