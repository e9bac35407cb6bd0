// The neighbours of a graph node on one side.
#pragma once

#include <algorithm>
#include <cstdint>

#include "runtime/base/heap.h"

namespace zyn {

using NodeIndex = uint32_t;

// The two boundaries are no nodes and keep their values however a graph grows or shrinks.
inline constexpr NodeIndex kGraphStart = 0xFFFFFFFF;  // among predecessors only
inline constexpr NodeIndex kGraphEnd = 0xFFFFFFFE;    // among successors only

constexpr bool isNode(NodeIndex index) { return index < kGraphEnd; }

// No entry occurs twice. A sorted list has the start first, then the nodes ascending, then the end.
using ArcList = HeapVector<NodeIndex>;

inline bool arcListContains(const ArcList& list, NodeIndex value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Appends the value unless it is there.
void arcListAppend(ArcList& list, NodeIndex value);

// These keep the order of the other entries, and do nothing when the entry is absent.
void arcListRemove(ArcList& list, NodeIndex value);
void arcListReplace(ArcList& list, NodeIndex value, NodeIndex replacement);  // only removes if the replacement is there

// Also drops repeated entries.
void arcListSort(ArcList& list);

// Inserts the value into a sorted list unless it is there.
void arcListInsertSorted(ArcList& list, NodeIndex value);

// Inserts each value of a sorted list into a sorted list unless it is there, in one pass.
void arcListMergeSorted(ArcList& list, const ArcList& values);

// In a sorted list, takes out the entry at the place and inserts the replacement unless it is there.
void arcListReplaceSorted(ArcList& list, ArcList::iterator place, NodeIndex replacement);

}  // namespace zyn
