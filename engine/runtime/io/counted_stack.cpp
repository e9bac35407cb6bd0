/*
 * Keeps counted blocks alive by holding a Shared reference for each entry, which popping or
 * destroying the stack gives back.
 */
#include "runtime/io/counted_stack.h"

namespace zyn {
namespace {

constexpr size_t kFirstCapacity = 8;

// Blocks are released in the reverse order of their pushing.
void destroyStack(void* payload) {
    auto& stack = *static_cast<rcStack*>(payload);
    // Popping one by one fixes the release order, which the vector's own destructor does not
    // promise.
    while (rcStackPop(stack)) {
    }
    stack.~rcStack();
}

constexpr rcTypeDesc kStackType = {.name = "rcStack", .destroy = destroyStack};

}  // namespace

Shared<rcStack> rcStackCreate(int32_t capacity) {
    auto stack = makeShared<rcStack>(kStackType);
    stack->items.reserve(static_cast<size_t>(std::max(capacity, 0)));
    return stack;
}

// The stack adds its own reference; the returned pointer carries none.
void* rcStackPush(rcStack* stack, void* block) {
    if (!stack || !block) return nullptr;
    if (stack->items.capacity() == 0) stack->items.reserve(kFirstCapacity);
    return stack->items.emplace_back(block).get();
}

bool rcStackPop(rcStack& stack) {
    if (stack.items.empty()) return false;
    stack.items.pop_back();
    return true;
}

}  // namespace zyn
