// Puts a rule's replacement in the place of the matched phones that it changes, or beside them.
#pragma once

#include "search/phonology/phone_editor.h"

namespace zyn {

// A matched path, and what is to become of it.
struct Rewrite {
    std::span<const NodeIndex> path;  // kGraphStart stands for either boundary
    size_t regionStart = 0;           // the region is the part of the path that changes; it may be empty
    size_t regionEnd = 0;
    std::span<const NodeFields> chain;  // the phones that replace the region
    uint32_t mark = 0;                  // for the scratch of every new node
    bool isOptional = false;
};

// The region's word labels move to the last nodes of the chain, and what the chain cannot carry moves to the phones
// before or after it. False, with no change, when the region needs neighbours beyond a boundary.
//
// The caller keeps the list that holds the grammar's values for the region's words from one rewrite to the next: a
// large graph takes hundreds of thousands of rewrites, and a block of the heap for each was a good part of their cost.
bool applyRewrite(PhoneEditor& editor, const Rewrite& rewrite, HeapVector<NodeAttributes>& wordValues);

}  // namespace zyn
