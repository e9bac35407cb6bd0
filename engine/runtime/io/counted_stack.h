// A stack of counted blocks that holds one reference to each. It is a counted block itself.
#pragma once

#include "runtime/base/heap.h"
#include "runtime/io/counted_block.h"

namespace zyn {

struct rcStack {
    HeapVector<Shared<void>> items;
};

Shared<rcStack> rcStackCreate(int32_t capacity);

// Returns the block; null when it or the stack is null.
void* rcStackPush(rcStack* stack, void* block);

// Releases the top block. False when there is none.
bool rcStackPop(rcStack& stack);

}  // namespace zyn
