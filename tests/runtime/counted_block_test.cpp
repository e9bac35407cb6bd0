/*
 * Checks when reference-counted blocks die, how their type governs copying and creation, how a
 * stack lets go of its entries, and how invalid pointers end the process. Letter blocks append
 * their letter to one shared string when destroyed, so its text gives the order of deaths. A test
 * that reads the string must clear it first.
 */
#include "runtime/io/counted_block.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/io/counted_stack.h"

namespace zyn {
namespace {

std::string destroyed;

constexpr rcTypeDesc kLetterType = {.name = "letter",
                                    .destroy = [](void* payload) { destroyed += *static_cast<char*>(payload); }};

void* newLetter(char letter) { return new (rcAlloc(1, &kLetterType)) char(letter); }

TEST(CountedBlock, DiesWithTheReleaseThatFindsOneReferenceOrNone) {
    destroyed.clear();
    EXPECT_EQ(rcRelease(newLetter('a')), 0);
    void* block = newLetter('b');
    // A new block starts with no reference: two retains make 2, so the releases return 1 and then
    // 0, and the second destroys it.
    rcRetain(block);
    rcRetain(block);
    EXPECT_TRUE(rcIsShared(block));
    EXPECT_EQ(rcRelease(block), 1);
    EXPECT_EQ(destroyed, "a");
    EXPECT_EQ(rcRelease(block), 0);
    EXPECT_EQ(destroyed, "ab");
}

TEST(CountedBlock, IsCopiedOrRefusedAsItsTypeSays) {
    const Shared original(static_cast<char*>(rcAlloc(12)));
    original.get()[0] = 'x';
    const Shared twin(static_cast<char*>(rcCopy(original.get())));
    original.get()[0] = 'y';
    EXPECT_STREQ(twin.get(), "x");
    EXPECT_EQ(rcSize(twin.get()), 12);
    EXPECT_STREQ(rcGetType(twin.get())->name, "memory segment");

    // The letter type names no copy function, so its blocks cannot be copied.
    EXPECT_EQ(rcCopy(Shared(newLetter('a')).get()), nullptr);
    constexpr rcTypeDesc kRefusing = {.name = "refusing", .init = [](void*, int32_t) -> void* { return nullptr; }};
    EXPECT_EQ(rcAlloc(4, &kRefusing), nullptr);
}

TEST(CountedStack, ReleasesFromTheTop) {
    destroyed.clear();
    // The handle holds one reference and the stack adds a second. Destroying the stack drops only
    // its own, so "k" is missing from the deaths and the count ends at 1.
    const Shared kept(newLetter('k'));
    {
        const auto stack = rcStackCreate(0);
        EXPECT_FALSE(rcStackPop(*stack));
        rcStackPush(stack.get(), kept.get());
        for (const char letter : std::string("abcdefghij")) rcStackPush(stack.get(), newLetter(letter));
        EXPECT_TRUE(rcStackPop(*stack));
        EXPECT_EQ(destroyed, "j");
    }
    EXPECT_EQ(destroyed, "jihgfedcba");
    EXPECT_EQ(rcRefCount(kept.get()), 1);
}

TEST(CountedBlockDeathTest, InvalidBlocksEndTheProcess) {
    // The payload follows its header, so forged + 1 is a payload pointer whose header is
    // forged[0]. A zero self does not match the block and is refused.
    rcHeader forged[2] = {};
    EXPECT_DEATH(rcRetain(nullptr), "NULL reference-counted object");
    EXPECT_DEATH(rcSize(forged + 1), "does not point to a reference-counted object");
    forged[0].self = reinterpret_cast<void*>(uintptr_t{0xDECEA5ED});
    EXPECT_DEATH(rcRelease(forged + 1), "has been deleted and is no longer valid");
}

}  // namespace
}  // namespace zyn
